/*
 * Builds a full-page announcement as one column: the header, an expanded middle part with title
 * and description, then the button area. The build method resolves colours and styles from the
 * context and hands the picture options on to the header unchanged. The middle part takes whatever
 * height the other two leave, so the button area stays at the foot of the page.
 */
#include "app/lib/domains/shared/ui/views/gradient_classic_view/gradient_classic_view.hpp"

#include <utility>

#include "app/lib/domains/shared/ui/components/buttons/classic_button.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "app/lib/domains/shared/ui/views/gradient_classic_view/gradient_classic_view_header.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

// Stacks the gap, the optional widget with its own gap, and the button. The column takes its
// minimum height, which leaves the remaining height to the expanded part of the page.
tk::WidgetPtr GradientClassicView::bottomArea(tk::BuildContext& context) const {
  const auto& o = _options;
  tk::WidgetList column{tk::SizedBox({.height = o.buttonTopGap})};
  if (o.aboveButton) {
    column.push_back(o.aboveButton);
    column.push_back(tk::SizedBox({.height = 16}));
  }
  ClassicButtonOptions button{.type = ClassicButtonType::primary, .text = o.buttonText, .onPressed = o.onPressed};
  // The compact look replaces height, colours and border together; otherwise the button keeps the
  // defaults of its primary type.
  if (o.compactButton) {
    button.height = kCompactButtonHeight;
    button.backgroundColor = CustomTokens::layoutSurfaceInvert(context);
    button.textColor = CustomTokens::textNormalInvert(context);
    button.borderColor = tk::colors::transparent;
    button.borderWidth = 0;
  }
  column.push_back(ClassicButton(std::move(button)));
  return tk::Padding(tk::EdgeInsets::symmetric(o.horizontalPadding, 0),
                     tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                                 .mainAxisSize = tk::MainAxisSize::min},
                                std::move(column)));
}

tk::WidgetPtr GradientClassicView::build(tk::BuildContext& context) const {
  const auto& o = _options;
  const tk::Color textNormal = CustomTokens::textNormal(context);
  // No level is named, so the style starts from level1_regular; copyWith then replaces that
  // level's size and weight with 34 and w700.
  const tk::TextStyle titleStyle = CustomTextStyles::title({.color = textNormal, .lineHeight = 1.2})
                                       .copyWith({.fontSize = kTitleSize, .fontWeight = tk::FontWeight::w700});
  const tk::TextStyle descriptionStyle = CustomTextStyles::body(
      {.color = o.descriptionColor.value_or(textNormal), .fontSize = o.descriptionSize, .lineHeight = 1.4});

  // Title and description are centred as blocks: a paragraph aligns its lines
  // within its longest one.
  tk::WidgetList page{
      GradientClassicViewHeader({.image = o.image,
                                 .imageOffset = o.imageOffset,
                                 .headerChild = o.headerChild,
                                 .coachPicture = o.coachPicture,
                                 .coachWidth = o.coachWidth,
                                 .coachHeight = o.coachHeight}),
      tk::Expanded(tk::Padding(
          tk::EdgeInsets::only(o.horizontalPadding, o.topPadding, o.horizontalPadding, 0),
          tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::stretch},
                     {
                         tk::Center(tk::Text(o.title, titleStyle, {.textAlign = tk::TextAlign::center})),
                         tk::Spacer(),
                         tk::Center(tk::Text(o.description, descriptionStyle, {.textAlign = tk::TextAlign::center})),
                     }))),
  };
  // An empty button text also leaves out aboveButton and buttonTopGap, because both are laid out
  // inside the bottom area.
  if (!o.buttonText.empty()) page.push_back(bottomArea(context));
  // The bottom padding belongs to the page, so it remains when there is no button.
  return tk::Box({.padding = tk::EdgeInsets::only(0, 0, 0, kBottomPadding), .color = CustomTokens::layoutNormal(context)},
                 tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::stretch}, std::move(page)));
}

}  // namespace quorvel

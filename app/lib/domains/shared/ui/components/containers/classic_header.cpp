/*
 * Lays out a screen's top bar as a stack: a row holding the back button and an end box, with the
 * title centred over both. The title's side padding is worked out from the widths of these two
 * ends, to keep the text clear of them. The stack then goes into a column with the optional
 * divider, and the column into a safe area that can also enforce a minimum top space.
 */
#include "app/lib/domains/shared/ui/components/containers/classic_header.hpp"

#include <utility>

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/nav/router.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/safe_area.hpp"
#include "toolkit/ui/widgets/stack.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

double ClassicHeader::endWidth() const {
  // The width is taken from the options, not measured, so it has to match the trailing view.
  if (_options.trailing) return _options.trailingWidth;
  return _options.showBackButton ? _options.buttonSize : 0;
}

double ClassicHeader::titlePadding() const {
  // The sum of both ends goes on each side, so the title stays centred even when the ends differ
  // in width. With the default sizes and no trailing view that is 40 + 40 + 8 = 88 per side, and
  // with no back button either it is 8.
  return (_options.showBackButton ? _options.buttonSize : 0) + endWidth() + kTitleGap;
}

tk::WidgetPtr ClassicHeader::backButton(tk::BuildContext& context) const {
  const auto& o = _options;
  // An empty box still fills the row's first place, so the end box stays at the right edge.
  if (!o.showBackButton) return tk::SizedBox::shrink();
  // `onBack` is copied into the closure, but `context` is held by reference and must still be
  // alive when the tap comes.
  auto onTap = [onBack = o.onBack, &context] {
    if (onBack) {
      onBack();
      return;
    }
    // Without a router above this widget the tap does nothing.
    if (auto* router = tk::Router::maybeOf(context)) router->pop();
  };
  tk::BoxOptions box{.width = o.buttonSize, .height = o.buttonSize, .alignment = tk::Alignment::center()};
  if (o.backButtonBorderColor) {
    box.border = tk::Border::all(*o.backButtonBorderColor, 1);
    box.shape = tk::BoxShape::circle;
  }
  // Opaque hit testing makes the whole `buttonSize` box react to taps, not just the smaller icon
  // in it.
  return tk::GestureDetector(
      {.onTap = std::move(onTap), .behavior = tk::HitTestBehavior::opaque},
      tk::Box(std::move(box),
              tk::SvgPicture::asset(o.backIcon.value_or(CustomImages::iconArrowBack()),
                                    {.width = kBackIconSize,
                                     .height = kBackIconSize,
                                     .color = o.backIconColor.value_or(CustomTokens::iconNormal(context)),
                                     .fit = tk::BoxFit::scaleDown})));
}

tk::WidgetPtr ClassicHeader::build(tk::BuildContext& context) const {
  const auto& o = _options;
  tk::WidgetList layers{
      tk::Row({.mainAxisAlignment = tk::MainAxisAlignment::spaceBetween},
              {backButton(context), tk::SizedBox({.width = endWidth(), .height = o.buttonSize}, o.trailing)}),
  };
  if (o.title) {
    const double side = titlePadding();
    layers.push_back(tk::Padding(
        tk::EdgeInsets::symmetric(side, 0),
        tk::Text(*o.title,
                 CustomTextStyles::title(
                     {.color = CustomTokens::textNormal(context), .fontSize = TitleFontSizeHelper::level4_bold}),
                 {.textAlign = tk::TextAlign::center, .maxLines = 2, .overflow = tk::TextOverflow::ellipsis})));
  }
  tk::WidgetList column{tk::Padding(o.padding, tk::Stack({.alignment = tk::Alignment::center()}, std::move(layers)))};
  if (o.showDivider) {
    column.push_back(tk::SizedBox({.height = kDividerGap}));
    column.push_back(
        tk::Box({.height = 1, .color = o.dividerColor.value_or(CustomTokens::borderModerate(context))}));
  }
  return tk::SafeArea(
      {.top = o.applyTopSafeArea,
       .bottom = false,
       .minimum = o.applyTopSafeArea ? tk::EdgeInsets::only(0, kMinTopSpace) : tk::EdgeInsets{}},
      tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::stretch, .mainAxisSize = tk::MainAxisSize::min},
                 std::move(column)));
}

}  // namespace quorvel

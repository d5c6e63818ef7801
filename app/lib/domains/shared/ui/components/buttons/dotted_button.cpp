/*
 * Lays out an icon and a text in a centred row inside a dashed, rounded box, and makes the whole
 * box the tap target. The tap goes straight to `onTap`, with no haptic added here.
 */
#include "app/lib/domains/shared/ui/components/buttons/dotted_button.hpp"

#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

tk::WidgetPtr DottedButton::build(tk::BuildContext& context) const {
  const auto& o = _options;
  const tk::Color text = CustomTokens::textNormal(context);
  // A given style replaces the default as a whole, its colour included, while the icon below stays
  // in `textNormal`.
  tk::TextStyle style = o.textStyle.value_or(
      CustomTextStyles::body({.color = text, .fontSize = BodyFontSizeHelper::L_medium, .lineHeight = 1.4}));
  // The row is only as wide as its content, and the flexible text may take no more than the width
  // left beside the icon and the gap of 12, so a long text wraps instead of overflowing.
  return tk::GestureDetector(
      {.onTap = o.onTap, .behavior = tk::HitTestBehavior::opaque},
      tk::Box(
          {
              .padding = o.padding,
              .dashedOutline =
                  tk::DashedOutline{.color = CustomTokens::borderMedium(context), .dashLength = 8, .gapLength = 8},
              .borderRadius = tk::BorderRadius::circular(12),
              .alignment = tk::Alignment::center(),
          },
          tk::Row({.mainAxisSize = tk::MainAxisSize::min},
                  {
                      tk::SvgPicture::asset(o.icon, {.width = o.iconSize, .height = o.iconSize, .color = text}),
                      tk::SizedBox({.width = 12}),
                      tk::Flexible({}, tk::Text(o.text, std::move(style))),
                  })));
}

}  // namespace quorvel

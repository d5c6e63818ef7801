/*
 * Draws a menu row with an icon in a rounded box and a label beside it. One flag, isDestructive,
 * switches icon, text and box together between the theme's colours and a fixed red. A tap gives
 * haptic feedback before it runs the caller's callback.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_bottom_sheet/sheet_bottom_sheet_option_row.hpp"

#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/ui/haptic_feedback.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

tk::WidgetPtr SheetBottomSheetOptionRow::build(tk::BuildContext& context) const {
  // This red is a constant and not a theme token, so it stays the same whatever the theme returns.
  const tk::Color red{kDestructiveColor};
  const auto iconColor = _options.isDestructive ? red : CustomTokens::iconNormal(context);
  const auto textColor = _options.isDestructive ? red : CustomTokens::textNormal(context);
  // The box uses the same red at 16 % opacity, which keeps the full red icon visible on top of it.
  const auto boxColor = _options.isDestructive ? red.withOpacity(0.16) : CustomTokens::layoutSurfaceMedium(context);
  return tk::GestureDetector(
      {.onTap =
           [onTap = _options.onTap] {
             tk::HapticFeedback::mediumImpact();
             // The callback may be empty; the tap then ends after the vibration.
             if (onTap) onTap();
           },
       .behavior = tk::HitTestBehavior::opaque},
      tk::Row(
          {.crossAxisAlignment = tk::CrossAxisAlignment::center},
          {tk::Box(
               {.padding = tk::EdgeInsets::all(12), .color = boxColor, .borderRadius = tk::BorderRadius::circular(12)},
               tk::SvgPicture::asset(_options.icon,
                                     {.width = _options.iconSize, .height = _options.iconSize, .color = iconColor})),
           tk::SizedBox({.width = 12}),
           tk::Expanded(tk::Text(_options.label, CustomTextStyles::body(
                                                     {.color = textColor, .fontSize = BodyFontSizeHelper::M_bold})))}));
}

}  // namespace quorvel

/*
 * Builds a tappable card with a tinted icon above a label, from the options it was given. A tap
 * goes through a wrapper that gives haptic feedback first and then runs the caller's callback.
 * Colours come from the theme tokens of the build context, so nothing about the look is stored in
 * the card.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_bottom_sheet/sheet_bottom_sheet_action_card.hpp"

#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/ui/haptic_feedback.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

tk::WidgetPtr SheetBottomSheetActionCard::build(tk::BuildContext& context) const {
  // The callback is captured by copy, so the handler doesn't depend on this widget staying alive.
  // The label is held to one centred line, and a longer one ends in an ellipsis.
  return tk::GestureDetector(
      {.onTap =
           [onTap = _options.onTap] {
             tk::HapticFeedback::mediumImpact();
             // An empty callback is tolerated: the tap still vibrates and then does nothing.
             if (onTap) onTap();
           },
       .behavior = tk::HitTestBehavior::opaque},
      tk::Box({.padding = tk::EdgeInsets::all(16),
               .color = CustomTokens::layoutSurfaceMedium(context),
               .borderRadius = tk::BorderRadius::circular(12),
               .clip = tk::ClipBehavior::antiAlias},
              tk::Column(
                  {.crossAxisAlignment = tk::CrossAxisAlignment::center, .mainAxisSize = tk::MainAxisSize::min},
                  {tk::SvgPicture::asset(_options.icon,
                                         {.width = 20, .height = 20, .color = CustomTokens::iconNormal(context)}),
                   tk::SizedBox({.height = 8}),
                   tk::Text(
                       _options.label,
                       CustomTextStyles::body(
                           {.color = CustomTokens::textNormal(context), .fontSize = BodyFontSizeHelper::M_bold}),
                       {.textAlign = tk::TextAlign::center, .maxLines = 1, .overflow = tk::TextOverflow::ellipsis})})));
}

}  // namespace quorvel

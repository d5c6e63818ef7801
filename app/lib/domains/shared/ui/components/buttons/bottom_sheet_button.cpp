/*
 * Builds a full-width row of an icon and a label, and hands it with the callback to hapticTap. The
 * destructive flag changes the two colours and nothing else: layout, background and tap handling
 * are the same for both kinds.
 */
#include "app/lib/domains/shared/ui/components/buttons/bottom_sheet_button.hpp"

#include "app/lib/domains/shared/ui/components/buttons/detail/haptic_tap.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/ui/haptic_feedback.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

tk::WidgetPtr BottomSheetButton::build(tk::BuildContext& context) const {
  const auto& o = _options;
  // The destructive colour replaces two separate theme tokens, so icon and label then match
  // exactly; otherwise each follows its own token.
  const tk::Color icon = o.isDestructive ? kDestructiveColor : CustomTokens::iconNormal(context);
  const tk::Color text = o.isDestructive ? kDestructiveColor : CustomTokens::textNormal(context);
  // The label is flexible: a long one is held to the width left beside the icon and the 8 gap.
  return hapticTap(
      o.onTap,
      tk::Box(
          {
              .width = tk::kInfinity,
              .padding = tk::EdgeInsets::all(24),
              .color = CustomTokens::layoutSurfaceMedium(context),
              .borderRadius = tk::BorderRadius::circular(16),
          },
          tk::Row({
              tk::SvgPicture::asset(o.icon, {.color = icon}),
              tk::SizedBox({.width = 8}),
              tk::Flexible({}, tk::Text(o.text, CustomTextStyles::body(
                                                    {.color = text, .fontSize = BodyFontSizeHelper::M_bold}))),
          })));
}

}  // namespace quorvel

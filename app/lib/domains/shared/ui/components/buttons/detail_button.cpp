/*
 * Draws a square button around either an icon or a spinner and makes the whole square a haptic tap
 * target. Colours missing from the options are taken from the theme on each build.
 */
#include "app/lib/domains/shared/ui/components/buttons/detail_button.hpp"

#include "app/lib/domains/shared/ui/components/buttons/detail/haptic_tap.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "toolkit/ui/haptic_feedback.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/progress.hpp"

namespace quorvel {

tk::WidgetPtr DetailButton::build(tk::BuildContext& context) const {
  const auto& o = _options;
  // The spinner is 16 wide whatever `iconSize` says; only the icon follows that option.
  tk::WidgetPtr content =
      o.isLoading
          ? tk::WidgetPtr(tk::SizedBox::square(
                16, tk::CircularProgressIndicator(
                        {.strokeWidth = 2, .color = o.loaderColor.value_or(CustomTokens::textNormal(context))})))
          : tk::WidgetPtr(tk::SvgPicture::asset(
                o.icon, {.width = o.iconSize,
                         .height = o.iconSize,
                         .color = o.iconColor.value_or(CustomTokens::iconNormal(context))}));
  // The outer box has a fixed size, so switching between icon and spinner does not move its
  // neighbours. `onTap` is passed on without looking at `isLoading`.
  return hapticTap(
      o.onTap,
      tk::Box(
          {
              .width = o.size,
              .height = o.size,
              .color = o.backgroundColor.value_or(CustomTokens::layoutSurfaceNormal(context)),
              .borderRadius = tk::BorderRadius::circular(8),
              .alignment = tk::Alignment::center(),
          },
          std::move(content)));
}

}  // namespace quorvel

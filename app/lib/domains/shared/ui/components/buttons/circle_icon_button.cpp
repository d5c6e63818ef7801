/*
 * Draws a fixed-size disc with a centred icon and guards the tap inside the handler, so the
 * detector stays in place when the button is disabled.
 */
#include "app/lib/domains/shared/ui/components/buttons/circle_icon_button.hpp"

#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/pointer.hpp"

namespace quorvel {

tk::WidgetPtr CircleIconButton::build(tk::BuildContext&) const {
  const auto& o = _options;
  // The handler holds copies of the flag and the callback, so it does not depend on this widget
  // still existing when a tap comes.
  return tk::GestureDetector(
      {.onTap =
           [enabled = o.isEnabled, onTap = o.onTap] {
             if (enabled && onTap) onTap();
           },
       .behavior = tk::HitTestBehavior::opaque},
      tk::Box(
          {
              .width = kSize,
              .height = kSize,
              .color = o.backgroundColor,
              .borderRadius = tk::BorderRadius::circular(kSize / 2),
              .alignment = tk::Alignment::center(),
          },
          tk::SvgPicture::asset(o.icon, {.width = o.iconSize, .height = o.iconSize, .color = o.iconColor})));
}

}  // namespace quorvel

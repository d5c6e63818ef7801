/*
 * Draws an icon centred in an outlined disc that is one tap target. The build context is unused:
 * colours come from the options alone, so the caller picks ones that suit the theme.
 */
#include "app/lib/domains/shared/ui/components/buttons/rounded_little_icon_button.hpp"

#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/pointer.hpp"

namespace quorvel {

tk::WidgetPtr RoundedLittleIconButton::build(tk::BuildContext&) const {
  const auto& o = _options;
  // A radius of 40 / 2 = 20 turns the square into a circle. `scaleDown` shrinks a large drawing to
  // fit but never enlarges a small one.
  return tk::GestureDetector(
      {.onTap = o.onTap, .behavior = tk::HitTestBehavior::opaque},
      tk::Box(
          {
              .width = kSize,
              .height = kSize,
              .color = o.backgroundColor,
              .border = tk::Border::all(o.borderColor, 1),
              .borderRadius = tk::BorderRadius::circular(kSize / 2),
              .alignment = tk::Alignment::center(),
          },
          tk::SvgPicture::asset(o.icon, {.width = kIconSize,
                                         .height = kIconSize,
                                         .color = o.iconColor,
                                         .fit = tk::BoxFit::scaleDown})));
}

}  // namespace quorvel

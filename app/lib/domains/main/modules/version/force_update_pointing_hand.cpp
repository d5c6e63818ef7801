/*
 * Paints the hand image in a square of kSize, rotated by kTurn, which is pi in radians, and
 * centres the result in its parent.
 */
#include "app/lib/domains/main/modules/version/force_update_pointing_hand.hpp"

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/image.hpp"

namespace quorvel {

tk::WidgetPtr ForceUpdatePointingHand::build(tk::BuildContext&) const {
  return tk::Center(tk::Transform::rotate(
      kTurn, tk::Image::asset(CustomImages::backhandIndexPointingDown(), {.width = kSize, .height = kSize})));
}

}  // namespace quorvel

/*
 * Draws the button as two nested boxes, an outer square that carries the shadow and an inner disc
 * that carries the fill and the icon. The tap callback goes through hapticTap, which wraps the
 * whole square, so the corners outside the disc belong to the wrapped area too.
 */
#include "app/lib/domains/shared/ui/components/buttons/add_button.hpp"

#include "app/lib/domains/shared/ui/components/buttons/detail/haptic_tap.hpp"
#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "toolkit/ui/haptic_feedback.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/pointer.hpp"

namespace quorvel {

// The inner box sets no size of its own; the 56 comes from the outer one. The 24 icon centred in
// it leaves 16 on each side.
tk::WidgetPtr AddButton::build(tk::BuildContext& context) const {
  // The shadow belongs to the square around the circle, as the design draws it.
  return hapticTap(
      _onTap,
      tk::Box({.width = kDiameter,
               .height = kDiameter,
               .shadows = {tk::BoxShadow{
                   .color = CustomTokens::shadowVeryIntense(context), .offset = {0, 12}, .blurRadius = 24}}},
              tk::Box(
                  {
                      .color = CustomTokens::layoutSurfaceInvertUnaffected(context),
                      .shape = tk::BoxShape::circle,
                      .alignment = tk::Alignment::center(),
                  },
                  tk::SvgPicture::asset(CustomImages::iconPlus(),
                                        {.width = 24,
                                         .height = 24,
                                         .color = CustomTokens::layoutSurfaceLowUnaffected(context)}))));
}

}  // namespace quorvel

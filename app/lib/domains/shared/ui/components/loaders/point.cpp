/*
 * Draws a dot as a small box whose fill follows the active flag, leaving the container to animate
 * the fill when a rebuild flips it.
 */
#include "app/lib/domains/shared/ui/components/loaders/point.hpp"

#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "toolkit/ui/animation/curves.hpp"
#include "toolkit/ui/widgets/implicit_animations.hpp"

namespace quorvel {

tk::WidgetPtr Point::build(tk::BuildContext& context) const {
  // The radius of 20 is past half the side (4), so the box shows as a circle.
  return tk::AnimatedContainer(
      {
          .width = kSize,
          .height = kSize,
          .color =
              _isActive ? CustomTokens::layoutSurfaceImportant(context) : CustomTokens::layoutSurfaceMedium(context),
          .borderRadius = tk::BorderRadius::circular(20),
      },
      {.duration = kColorDuration, .curve = tk::Curves::easeOut});
}

}  // namespace quorvel

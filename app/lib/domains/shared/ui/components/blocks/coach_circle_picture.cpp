/*
 * Draws an asset image as a circle and, when a gradient is given, nests it in a gradient-filled
 * circle whose padding shows as the ring.
 */
#include "app/lib/domains/shared/ui/components/blocks/coach_circle_picture.hpp"

#include <algorithm>

#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/image.hpp"

namespace quorvel {

tk::WidgetPtr CoachCirclePicture::build(tk::BuildContext&) const {
  const auto& o = _options;
  // Without a gradient, ringWidth is ignored and the picture takes the full size.
  if (!o.gradient) {
    return tk::Box({.width = o.size,
                    .height = o.size,
                    .color = o.backgroundColor,
                    .image = tk::DecorationImage{.asset = o.image, .fit = tk::BoxFit::cover},
                    .shape = tk::BoxShape::circle});
  }
  // The ring takes its width on both sides: size 80 with ringWidth 4 leaves 72. Size 6 would give
  // -2, so the result stops at 0.
  const double inner = std::max(0.0, o.size - 2 * o.ringWidth);
  return tk::Box({.width = o.size,
                  .height = o.size,
                  .padding = tk::EdgeInsets::all(o.ringWidth),
                  .gradient = o.gradient,
                  .shape = tk::BoxShape::circle},
                 tk::Box({.width = inner,
                          .height = inner,
                          .color = o.backgroundColor,
                          .image = tk::DecorationImage{.asset = o.image, .fit = tk::BoxFit::cover},
                          .shape = tk::BoxShape::circle}));
}

}  // namespace quorvel

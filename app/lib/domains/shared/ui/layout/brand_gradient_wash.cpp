/*
 * Paints a box with a five-colour gradient and lays a vertical fade over it as a mask; its size is
 * worked out at layout time from the width available.
 */
#include "app/lib/domains/shared/ui/layout/brand_gradient_wash.hpp"

#include <algorithm>

#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/gradient_mask.hpp"
#include "toolkit/ui/widgets/layout_builder.hpp"
#include "toolkit/ui/widgets/media_query.hpp"

namespace quorvel {

// A width of 414 gives 236; from about 807 on, the cap of 460 holds.
double BrandGradientWash::heightFor(double width) { return std::min(width * 0.5700483091787439, 460.0); }

tk::WidgetPtr BrandGradientWash::build(tk::BuildContext& /*context*/) const {
  return tk::LayoutBuilder([](tk::BuildContext& context, const tk::BoxConstraints& constraints) -> tk::WidgetPtr {
    // An unbounded parent offers no usable width, so the screen's is taken.
    const double width =
        constraints.hasBoundedWidth() ? constraints.maxWidth : tk::MediaQuery::sizeOf(context).width;
    const tk::LinearGradient brand{
        .colors = {0xFFBAADF5, 0xFF97D0BD, 0xFF93E296, 0xFFE0DF7C, 0xFFF4DD77},
        .stops = {0.05, 0.3, 0.5, 0.7, 0.95},
    };
    // The mask is white throughout and just its alpha falls, from 0xD0 at the top to 0 at 0.9 of
    // the height, so even the top edge is not at full strength.
    const tk::LinearGradient fade{
        .begin = tk::Alignment::topCenter(),
        .end = tk::Alignment::bottomCenter(),
        .colors = {0xD0FFFFFF, 0x99FFFFFF, 0x5AFFFFFF, 0x1EFFFFFF, 0x00FFFFFF},
        .stops = {0, 0.3, 0.5, 0.7, 0.9},
    };
    return tk::GradientMask({fade}, tk::Box({.width = width, .height = heightFor(width), .gradient = brand}));
  });
}

}  // namespace quorvel

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

namespace platform::pdf {

// Draws an SVG document into a transparent PNG of `width` × `height` logical
// units at `pixelRatio` pixels each (librsvg).
tl::expected<std::vector<std::uint8_t>, std::string> renderSvgToPng(std::string_view svg, double width, double height,
                                                                     double pixelRatio);

}  // namespace platform::pdf

#pragma once

#include <optional>
#include <string>

#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/widget.hpp"
#include "toolkit/ui/widgets/image.hpp"

namespace quorvel::detail {

// An asset shown at a fixed size, drawn as vector art or as a raster image by
// its file's kind.
inline tk::WidgetPtr assetPicture(const std::string& path, double width, double height,
                                  tk::BoxFit fit = tk::BoxFit::contain, std::optional<tk::Color> tint = std::nullopt) {
  if (path.ends_with(".svg")) {
    return tk::SvgPicture::asset(path, {.width = width, .height = height, .color = tint, .fit = fit});
  }
  return tk::Image::asset(path, {.width = width, .height = height, .fit = fit, .color = tint});
}

}  // namespace quorvel::detail

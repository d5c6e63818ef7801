/*
 * Works out image sizes with plain arithmetic: one function fits an image to a column, the other
 * turns a size into a ratio and falls back for extreme shapes.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_image_display_dimensions.hpp"

#include <algorithm>

namespace quorvel {

SheetContentImageDisplayDimensions sheetContentImageResolveDisplayDimensions(std::optional<double> knownHeight,
                                                                            std::optional<double> knownWidth,
                                                                            double maximumWidth) {
  constexpr double kMinimumWidth = 80;
  const double upper = std::max(0.0, maximumWidth);
  // The upper limit is applied last so that the column wins over the minimum of 80; std::clamp
  // would be undefined with a maximum below 80. A 1000 × 500 image in a 320 column becomes 320 ×
  // 160.
  const double width = std::min(std::max(knownWidth.value_or(280), kMinimumWidth), upper);
  if (knownWidth && *knownWidth > 0 && knownHeight && *knownHeight > 0) {
    return {width, width * *knownHeight / *knownWidth};
  }
  return {width, width * 0.75};
}

double sheetContentMarkdownImageAspectRatio(const SheetContentImageDisplayDimensions& d) {
  constexpr double kDefault = 4.0 / 3.0;
  if (d.width <= 0 || d.height <= 0) return kDefault;
  // A 300 × 900 image gets 4/3, since 900 is above both 720 and 840.
  if (d.width <= 420 && d.height > 720 && d.height > 2.8 * d.width) return kDefault;
  return d.width / d.height;
}

}  // namespace quorvel

#pragma once

#include <optional>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_markdown_image_reference.hpp"

namespace quorvel {

// The size a content image is drawn at, in logical pixels.
struct SheetContentImageDisplayDimensions {
  double width = 0;
  double height = 0;
  friend bool operator==(const SheetContentImageDisplayDimensions&, const SheetContentImageDisplayDimensions&) = default;
};

// The known width (280 when absent) kept between 80 and the maximum width
// (the maximum alone when the column is narrower than 80); the height keeps
// the known ratio, else 3/4 of the width.
SheetContentImageDisplayDimensions sheetContentImageResolveDisplayDimensions(std::optional<double> knownHeight,
                                                                            std::optional<double> knownWidth,
                                                                            double maximumWidth);

// Width over height of a read-view image: 4/3 when either side is not
// positive, or for a very tall narrow image (width at most 420, height above
// 720 and more than 2.8 times the width).
double sheetContentMarkdownImageAspectRatio(const SheetContentImageDisplayDimensions& dimensions);

}  // namespace quorvel

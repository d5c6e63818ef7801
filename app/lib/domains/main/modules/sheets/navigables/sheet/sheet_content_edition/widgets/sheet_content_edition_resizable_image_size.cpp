/*
 * Keeps a width and a ratio for an image block and turns them into drawn dimensions. apply() takes
 * these from the node's size, and displayDimensions() passes them with the column's free width to
 * the shared resolver.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_resizable_image_size.hpp"

namespace quorvel {

void SheetContentEditionResizableImageSize::apply(const tk::editor::ImageNode::Size& expected) {
  _width = expected.width ? static_cast<double>(*expected.width) : kDefaultWidth;
  if (expected.width && expected.height && *expected.width > 0 && *expected.height > 0) {
    _aspectRatio = static_cast<double>(*expected.width) / *expected.height;
  }
}

SheetContentImageDisplayDimensions SheetContentEditionResizableImageSize::displayDimensions(
    double columnWidth, const tk::editor::ImageNode::Size& expected) const {
  const double available = columnWidth - kColumnMargin;
  // A known ratio sets the height, whatever height `expected` carries: after 400 × 200 the ratio
  // is 2, so a later size of width 300 alone gives height 150.
  if (_aspectRatio && *_aspectRatio > 0) {
    return sheetContentImageResolveDisplayDimensions(_width / *_aspectRatio, _width, available);
  }
  std::optional<double> height;
  if (expected.height) height = static_cast<double>(*expected.height);
  return sheetContentImageResolveDisplayDimensions(height, _width, available);
}

double SheetContentEditionResizableImageSize::placeholderRatio(const SheetContentImageDisplayDimensions& display) {
  // The read view's rule: 4/3 for unknown sides and very tall narrow pictures.
  return sheetContentMarkdownImageAspectRatio(display);
}

}  // namespace quorvel

#pragma once

#include <optional>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_image_display_dimensions.hpp"
#include "toolkit/editor/image_node.hpp"

namespace quorvel {

// The width and proportions of an editor image block, following its node's
// expected size: 280 wide without one; a size with a missing or zero side
// keeps the proportions known before.
class SheetContentEditionResizableImageSize {
 public:
  static constexpr double kDefaultWidth = 280;
  static constexpr double kColumnMargin = 48;

  explicit SheetContentEditionResizableImageSize(const tk::editor::ImageNode::Size& expected = {}) { apply(expected); }

  void apply(const tk::editor::ImageNode::Size& expected);
  double width() const noexcept { return _width; }
  std::optional<double> aspectRatio() const noexcept { return _aspectRatio; }

  // The size the block is drawn at in a page column `columnWidth` wide.
  SheetContentImageDisplayDimensions displayDimensions(double columnWidth,
                                                       const tk::editor::ImageNode::Size& expected) const;

  // Width over height of the loading placeholder for a drawn size.
  static double placeholderRatio(const SheetContentImageDisplayDimensions& display);

 private:
  double _width = kDefaultWidth;
  std::optional<double> _aspectRatio;
};

}  // namespace quorvel

/*
 * Works out, without keeping any state, where a picture lies in the crop area and how the crop
 * rectangle may change there. The display rectangle comes first and serves as the bounds for the
 * initial, moved and resized rectangles. Moves and resizes both end in clampCropRect, which puts
 * them back inside. mapCropRectToImage then turns area pixels into picture pixels.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/bottom_sheets/sheet_content_edition_image_crop_layout.hpp"

#include <algorithm>

namespace quorvel {

using Corner = SheetContentEditionImageCropCorner;
using CropRect = SheetContentEditionImageCropRect;

CropRect SheetContentEditionImageCropLayout::computeDisplayRect(tk::Size image, tk::Size area) {
  // Also keeps the ratios below from dividing by zero.
  if (image.width <= 0 || image.height <= 0 || area.width <= 0 || area.height <= 0) return {};
  const double imageRatio = image.width / image.height;
  double width = area.width;
  double height = area.height;
  // A picture wider in proportion than the area is limited by its width: 400 × 200 in 300 × 300
  // gives height 150 and top 75, so {0, 75, 300, 225}.
  if (imageRatio > area.width / area.height) {
    height = area.width / imageRatio;
  } else {
    width = area.height * imageRatio;
  }
  const double left = (area.width - width) / 2;
  const double top = (area.height - height) / 2;
  return {left, top, left + width, top + height};
}

CropRect SheetContentEditionImageCropLayout::initialCropRect(const CropRect& display) {
  if (display.isEmpty()) return {};
  // A display 400 wide gets 32 off each side, leaving 336.
  const double dx = display.width() * kInitialInset;
  const double dy = display.height() * kInitialInset;
  return {display.left + dx, display.top + dy, display.right - dx, display.bottom - dy};
}

CropRect SheetContentEditionImageCropLayout::clampCropRect(const CropRect& bounds, const CropRect& rect) {
  if (bounds.isEmpty()) return {};
  // The bounds are applied last and win over the minimum: in bounds 30 wide the result is 30 wide,
  // not 48. The shift below therefore cannot push left out past bounds.left.
  const double width = std::min(std::max(kMinCropSide, rect.width()), bounds.width());
  const double height = std::min(std::max(kMinCropSide, rect.height()), bounds.height());
  double left = std::max(bounds.left, rect.left);
  double top = std::max(bounds.top, rect.top);
  // In bounds 0 to 300, a rectangle from 250 to 350 keeps its width of 100 and moves to 200.
  if (left + width > bounds.right) left = bounds.right - width;
  if (top + height > bounds.bottom) top = bounds.bottom - height;
  return {left, top, left + width, top + height};
}

CropRect SheetContentEditionImageCropLayout::resizeCropRectFromCorner(const CropRect& bounds, Corner corner,
                                                                      const CropRect& rect, tk::Offset delta) {
  const bool movesLeft = corner == Corner::topLeft || corner == Corner::bottomLeft;
  const bool movesTop = corner == Corner::topLeft || corner == Corner::topRight;
  CropRect next = rect;
  (movesLeft ? next.left : next.right) += delta.dx;
  (movesTop ? next.top : next.bottom) += delta.dy;
  // The edge being dragged stops 48 from the opposite one, which stays put.
  if (next.width() < kMinCropSide) {
    // With left 100 and right 200, a drag of 80 leaves a width of 20, so left goes back to 152.
    if (movesLeft) {
      next.left = next.right - kMinCropSide;
    } else {
      next.right = next.left + kMinCropSide;
    }
  }
  if (next.height() < kMinCropSide) {
    if (movesTop) {
      next.top = next.bottom - kMinCropSide;
    } else {
      next.bottom = next.top + kMinCropSide;
    }
  }
  return clampCropRect(bounds, next);
}

CropRect SheetContentEditionImageCropLayout::moveCropRect(const CropRect& bounds, const CropRect& rect,
                                                          tk::Offset delta) {
  return clampCropRect(bounds,
                       {rect.left + delta.dx, rect.top + delta.dy, rect.right + delta.dx, rect.bottom + delta.dy});
}

CropRect SheetContentEditionImageCropLayout::mapCropRectToImage(const CropRect& crop, const CropRect& display,
                                                                tk::Size image) {
  if (display.width() <= 0 || display.height() <= 0) return {0, 0, image.width, image.height};
  // A picture 4000 wide drawn 400 wide has a scale of 10; with display.left at 20, a crop edge at
  // 60 maps to 400.
  const double sx = image.width / display.width();
  const double sy = image.height / display.height();
  // std::clamp would be undefined for a picture under one pixel; max/min give the lower bound the last word.
  const auto clampTo = [](double value, double low, double high) { return std::max(low, std::min(value, high)); };
  const double left = clampTo((crop.left - display.left) * sx, 0, image.width - 1);
  const double top = clampTo((crop.top - display.top) * sy, 0, image.height - 1);
  // Left stops one pixel short of the picture's width, which leaves room for right to be at least
  // left + 1.
  const double right = clampTo((crop.right - display.left) * sx, left + 1, image.width);
  const double bottom = clampTo((crop.bottom - display.top) * sy, top + 1, image.height);
  return {left, top, right, bottom};
}

}  // namespace quorvel

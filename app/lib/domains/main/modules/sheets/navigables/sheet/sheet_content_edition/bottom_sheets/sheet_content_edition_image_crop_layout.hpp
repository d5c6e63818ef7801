#pragma once

#include "toolkit/ui/painting/geometry.hpp"

namespace quorvel {

// A rectangle by its four edges; empty when it has no width or no height.
struct SheetContentEditionImageCropRect {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;

  double width() const { return right - left; }
  double height() const { return bottom - top; }
  bool isEmpty() const { return left >= right || top >= bottom; }
  tk::Rect toRect() const { return tk::Rect::fromLTWH(left, top, right - left, bottom - top); }
  friend bool operator==(const SheetContentEditionImageCropRect&, const SheetContentEditionImageCropRect&) = default;
};

enum class SheetContentEditionImageCropCorner { topLeft, topRight, bottomLeft, bottomRight };

// The crop's geometry in the crop area's logical pixels, and its mapping to the
// picture's pixels. Every operation is pure.
class SheetContentEditionImageCropLayout {
 public:
  using CropRect = SheetContentEditionImageCropRect;

  // The smallest side the user can make the crop rectangle.
  static constexpr double kMinCropSide = 48;
  // The initial rectangle's inset on each side, as a share of the picture's side.
  static constexpr double kInitialInset = 0.08;

  SheetContentEditionImageCropLayout() = delete;

  // Where a picture of `image` pixels is drawn, fitted whole and centred, in an
  // area of `area`; the zero rectangle when a side is not positive.
  static CropRect computeDisplayRect(tk::Size image, tk::Size area);
  static CropRect initialCropRect(const CropRect& display);
  // At least 48 a side (unless `bounds` is smaller), shifted, never cut, into `bounds`.
  static CropRect clampCropRect(const CropRect& bounds, const CropRect& rect);
  static CropRect resizeCropRectFromCorner(const CropRect& bounds, SheetContentEditionImageCropCorner corner,
                                           const CropRect& rect, tk::Offset delta);
  static CropRect moveCropRect(const CropRect& bounds, const CropRect& rect, tk::Offset delta);
  // `crop` in picture pixels, given where the picture is drawn; at least one pixel a side.
  static CropRect mapCropRectToImage(const CropRect& crop, const CropRect& display, tk::Size image);
};

}  // namespace quorvel

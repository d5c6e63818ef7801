#pragma once

#include <optional>

#include "platform/uikit/cg_image.hpp"

namespace ios {

class UIView;

// Draws a view and everything below it, as the screen shows them, into a
// bitmap of its bounds' size times `scale` (rounded up): backgrounds, alpha,
// clipping, text (secure entries as dots), images and the toolkit's surface.
// The fourth byte of each pixel holds premultiplied alpha, 255 throughout an
// opaque image (whose undrawn parts are black), so the bitmap reads as BGRX.
// Main thread.
class ViewRasterizer {
 public:
  static constexpr double kDefaultFontSize = 17;

  ViewRasterizer() = delete;
  // None for an empty or hidden view, a scale <= 0, or a bitmap cairo cannot make.
  static std::optional<CGImage> render(UIView& view, double scale, bool opaque);
};

}  // namespace ios

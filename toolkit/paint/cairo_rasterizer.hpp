#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "toolkit/paint/display_list.hpp"
#include "toolkit/paint/raster_image.hpp"

// cairo itself stays in the rasterizer's source; a text painter only passes the context on.
typedef struct _cairo cairo_t;  // NOLINT(modernize-use-using): cairo's own declaration

namespace tk {

// Draws one text run on the rasterizer's context, in the list's coordinates at
// that point (the text engine's drawTextRun, bound to its fonts).
using TextPainter = std::function<void(cairo_t*, const TextRun&)>;

// Draws display lists with cairo into premultiplied ARGB pixels. Keeps its
// scratch buffers (blur masks) and parsed SVG documents between frames, so a view
// keeps one. Without a text painter, text runs are left out.
class CairoRasterizer {
 public:
  explicit CairoRasterizer(TextPainter textPainter = {});
  ~CairoRasterizer();
  CairoRasterizer(CairoRasterizer&&) noexcept;
  CairoRasterizer& operator=(CairoRasterizer&&) noexcept;

  // The pixel size of `list` at `scale` (the list's devicePixelRatio when not given).
  static std::pair<int, int> pixelSize(const DisplayList& list, std::optional<double> scale = std::nullopt);

  // A new frame of list.size × scale device pixels.
  RasterImage rasterize(const DisplayList& list, std::optional<double> scale = std::nullopt);
  // Repaints only the list's damage rectangles (rounded out to whole pixels) over
  // the previous frame in `image`; an image of another size is drawn whole.
  void rasterizeInto(RasterImage& image, const DisplayList& list, std::optional<double> scale = std::nullopt);

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

// One-off frames with a rasterizer of their own.
RasterImage rasterize(const DisplayList& list, std::optional<double> scale = std::nullopt,
                      TextPainter textPainter = {});
void rasterizeInto(RasterImage& image, const DisplayList& list, std::optional<double> scale = std::nullopt,
                   TextPainter textPainter = {});

}  // namespace tk

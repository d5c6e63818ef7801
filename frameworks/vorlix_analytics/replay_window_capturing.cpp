/*
 * Turns the live windows, or a pixel buffer handed over by a bridged runtime, into frames whose
 * pixels are composed later. Capturing first picks the window that sets the output size, then
 * gathers pictures and mask rectangles from the views, already moved into output pixels for the
 * window route. Each returned frame carries a closure that owns its inputs, so rendering needs no
 * view or window. Both render functions work on the same kind of bitmap: a source is drawn
 * stretched through cairo, then the masks are painted straight into the bytes, which is why
 * flushing and marking dirty must surround that step.
 */
#include "frameworks/vorlix_analytics/replay_window_capturing.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "frameworks/vorlix_analytics/replay_masker.hpp"
#include "platform/uikit/ui_application.hpp"
#include "platform/uikit/ui_window_scene.hpp"
#include "platform/uikit/view_rasterizer.hpp"
#include "toolkit/async/event_loop.hpp"

namespace vorlix::native {

namespace replay_window_capturing_detail {

// Both users compare with a strict greater-than, so an alpha of exactly 0.01 already counts as
// invisible.
constexpr double kInvisibleAlpha = 0.01;

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Matches on a part of the class name. Such windows are left out of the picture and also do not
// count as covering a bridged surface.
bool isSystemOverlay(const ios::UIView& window) {
  const auto name = window.className();
  return contains(name, "Keyboard") || contains(name, "TextEffects");
}

// Looks at the view's own state only; a hidden or transparent ancestor does not make it invisible
// here.
bool isVisible(const ios::UIView& view) {
  return !view.isHidden() && view.alpha() > kInvisibleAlpha && !view.bounds().isEmpty();
}

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// An RGB24 bitmap of the output size and a surface drawing into it.
struct Output {
  // The surface draws straight into these bytes, so the vector must not be resized while the
  // surface is in use. Declared first, it is destroyed after the surface.
  ios::CGImage image;
  Surface surface;

  static std::optional<Output> make(int width, int height) {
    // The image has no stride of its own: rows are packed at four bytes a pixel, so 100 pixels
    // must give 400 bytes. Cairo answers -1 for a width it cannot handle, which fails this test
    // too.
    if (width <= 0 || height <= 0 || cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width) != width * 4) {
      return std::nullopt;
    }
    // The bytes start at zero, so parts that no layer covers stay black.
    Output out{{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)}, nullptr};
    out.surface.reset(cairo_image_surface_create_for_data(out.image.bgrx.data(), CAIRO_FORMAT_RGB24, width, height,
                                                          width * 4));
    // Cairo reports a failed creation through the surface's status, not through a null pointer.
    if (cairo_surface_status(out.surface.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    return out;
  }

  // Paints `source` (ARGB32, premultiplied) stretched into `rect`. cairo's y
  // already grows downwards, so the top row stays on top without a flip.
  bool draw(cairo_surface_t* source, int sourceWidth, int sourceHeight, const ios::CGRect& rect) {
    std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(surface.get()));
    // Translating before scaling keeps the offset in output pixels. A source 100 wide drawn into a
    // rect 200 wide at x 40 is doubled and starts at 40, not at 80.
    cairo_translate(cr.get(), rect.minX(), rect.minY());
    cairo_scale(cr.get(), rect.width() / sourceWidth, rect.height() / sourceHeight);
    cairo_set_source_surface(cr.get(), source, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_GOOD);
    // Filtering samples beyond the source's edge; repeating the edge pixels keeps transparency
    // from bleeding into the border.
    cairo_pattern_set_extend(cairo_get_source(cr.get()), CAIRO_EXTEND_PAD);
    cairo_rectangle(cr.get(), 0, 0, sourceWidth, sourceHeight);
    cairo_fill(cr.get());
    const bool drawn = cairo_status(cr.get()) == CAIRO_STATUS_SUCCESS;
    // Pending drawing must reach the bytes before the masks are written into them directly.
    cairo_surface_flush(surface.get());
    return drawn;
  }

  void paintMasks(const std::vector<ios::CGRect>& masks, double scale) {
    ReplayMasker::paintMasks(masks, image, scale);
    // The bytes changed without cairo's knowledge; this makes it take them afresh before the next
    // layer is drawn.
    cairo_surface_mark_dirty(surface.get());
  }
};

// A source over bytes the caller keeps alive and unchanged; cairo only reads them.
Surface sourceOver(const std::vector<std::uint8_t>& argb, int width, int height) {
  return Surface(cairo_image_surface_create_for_data(const_cast<unsigned char*>(argb.data()), CAIRO_FORMAT_ARGB32,
                                                     width, height, width * 4));
}

}  // namespace replay_window_capturing_detail

namespace rwc = replay_window_capturing_detail;

std::shared_ptr<ios::UIWindow> ReplayWindowCapturing::captureWindow() {
  const auto scene = ios::UIApplication::shared().activeWindowScene();
  if (!scene) return nullptr;
  if (auto key = scene->keyWindow()) return key;
  return scene->windows().empty() ? nullptr : scene->windows().front();
}

std::optional<ReplayWindowCapturing::Geometry> ReplayWindowCapturing::outputGeometry(const ios::UIWindow& window) {
  const auto bounds = window.bounds();
  const double scale = std::min(window.screenScale(), kMaxScale);
  const double pixelWidth = std::floor(bounds.width() * scale);
  const double pixelHeight = std::floor(bounds.height() * scale);
  // The negated comparisons also reject NaN, and the upper limit keeps the casts to int in range.
  if (!(pixelWidth >= 2) || !(pixelHeight >= 2) || pixelWidth > 1e6 || pixelHeight > 1e6) return std::nullopt;
  Geometry geometry;
  // The integer division drops an odd pixel, since the encoder refuses odd sizes. A window 187.5
  // points wide at scale 2 gives 375, then 374.
  geometry.width = static_cast<int>(pixelWidth) / 2 * 2;
  geometry.height = static_cast<int>(pixelHeight) / 2 * 2;
  // Derived from the rounded size, so the bounds fill the output exactly: 374 / 187.5 is about
  // 1.995, not 2. The two axes can differ slightly.
  geometry.sx = geometry.width / bounds.width();
  geometry.sy = geometry.height / bounds.height();
  return geometry;
}

std::optional<ReplayCapture::Frame> ReplayWindowCapturing::captureWindows(bool maskAllText, bool maskAllImages) {
  const auto capture = captureWindow();
  if (!capture) return std::nullopt;
  const auto geometry = outputGeometry(*capture);
  if (!geometry) return std::nullopt;
  std::vector<std::shared_ptr<ios::UIWindow>> windows;
  for (const auto& window : capture->windowScene()->windows()) {
    if (!window->isHidden() && window->alpha() > rwc::kInvisibleAlpha && !rwc::isSystemOverlay(*window)) {
      windows.push_back(window);
    }
  }
  // Lowest level first, as later layers are drawn over earlier ones. The stable sort keeps the
  // scene's order among windows of equal level.
  std::stable_sort(windows.begin(), windows.end(),
                   [](const auto& a, const auto& b) { return a->windowLevel() < b->windowLevel(); });

  // One time for the whole pass, so every window's masks are judged against the same moment.
  const auto now = tk::EventLoop::current().clock().now();
  const double sx = geometry->sx;
  const double sy = geometry->sy;
  std::vector<ReplayCapture::Layer> layers;
  for (const auto& window : windows) {
    auto image = ios::ViewRasterizer::render(*window, sx, window == windows.front());
    if (!image) continue;
    // Offsets are relative to the capture window, whose own origin lands at 0,0. A window 20
    // points to its right at sx 2 starts at pixel 40.
    const double dx = sx * (window->frame().minX() - capture->frame().minX());
    const double dy = sy * (window->frame().minY() - capture->frame().minY());
    auto masks = ReplayMasker::collectMasks(*window, maskAllText, maskAllImages, now);
    // The bridged masks are added to the capture window alone, and go through the same conversion
    // to pixels as its own.
    if (window == capture) {
      if (auto bridged = ReplayMasker::freshBridgedMasks(now)) masks.insert(masks.end(), bridged->begin(), bridged->end());
    }
    std::vector<ios::CGRect> pixels;
    pixels.reserve(masks.size());
    for (const auto& m : masks) {
      // Rounding to whole pixels goes outwards, so partly covered pixels are masked too: an edge
      // span from 20.6 to 60.8 becomes 20 to 61.
      pixels.push_back(
          ios::CGRect::make(dx + sx * m.minX(), dy + sy * m.minY(), sx * m.width(), sy * m.height()).integral());
    }
    const auto bounds = window->bounds();
    layers.push_back({std::make_shared<const ios::CGImage>(std::move(*image)),
                      ios::CGRect::make(dx, dy, sx * bounds.width(), sy * bounds.height()), std::move(pixels)});
  }
  if (layers.empty()) return std::nullopt;
  // The closure and the frame share these constant inputs, which stay alive until the last of them
  // is gone.
  auto inputs = std::make_shared<const ReplayCapture::RenderInputs>(
      ReplayCapture::RenderInputs{std::move(layers), geometry->width, geometry->height, sx});
  return ReplayCapture::Frame{geometry->width, geometry->height,
                              [inputs] { return renderLayers(inputs->layers, inputs->width, inputs->height,
                                                             inputs->scale); },
                              inputs};
}

bool ReplayWindowCapturing::isUsableBridgedBuffer(std::size_t bytes, int width, int height) {
  if (width <= 0 || height <= 0 || width > kMaxBridgedSide || height > kMaxBridgedSide) return false;
  // Multiplied in 64 bits to rule out overflow. A longer buffer passes, and its surplus bytes are
  // ignored when rendering.
  return static_cast<std::uint64_t>(bytes) >= static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4;
}

std::optional<ReplayCapture::Frame> ReplayWindowCapturing::captureBridgedFrame(
    const ReplayCapture::BridgedFrame& frame) {
  const auto capture = captureWindow();
  if (!capture) return std::nullopt;
  const auto geometry = outputGeometry(*capture);
  if (!geometry || !isUsableBridgedBuffer(frame.rgba.size(), frame.width, frame.height)) return std::nullopt;
  // The closure takes its own copies of pixels and masks, so the caller's frame need not outlive
  // this call. There are no layers on this route, hence the null inputs.
  return ReplayCapture::Frame{geometry->width, geometry->height,
                              [rgba = frame.rgba, w = frame.width, h = frame.height, masks = frame.masks,
                               g = *geometry] { return renderBridgedFrame(rgba, w, h, masks, g.width, g.height, g.sx); },
                              nullptr};
}

// Answers true only if the surface fills the capture window and no visible view or window that
// counts could lie over it. It does not test whether the others really overlap, so a small visible
// sibling above is enough for false.
bool ReplayWindowCapturing::isBridgedSurfaceUnobstructed(const ios::UIView& surface) {
  const auto capture = captureWindow();
  auto& mutableSurface = const_cast<ios::UIView&>(surface);  // window() is not const
  if (!capture || mutableSurface.window() != capture.get() || !rwc::isVisible(surface)) return false;
  // Growing the rect by one point on each side tolerates rounding: a surface half a point short of
  // an edge still counts as filling the window.
  const auto covered = surface.convertRect(surface.bounds(), capture.get()).insetBy(-1, -1);
  if (!covered.contains(capture->bounds())) return false;
  for (const auto& sub : surface.subviews()) {
    if (rwc::isVisible(*sub) && !rwc::contains(sub->className(), "TextInput")) return false;
  }
  // Levels are not compared, so a visible window below the capture window also gives false.
  for (const auto& window : capture->windowScene()->windows()) {
    if (window == capture || !rwc::isVisible(*window)) continue;
    if (!rwc::isSystemOverlay(*window)) return false;
  }
  // Climbs to the root, checking at each step the siblings later in the list, which are drawn
  // above. With A, surface, B in one parent, a visible B gives false while A is not looked at.
  const ios::UIView* current = &surface;
  while (const auto* parent = current->superview()) {
    const auto& siblings = parent->subviews();
    const auto at = std::find_if(siblings.begin(), siblings.end(), [&](const auto& v) { return v.get() == current; });
    if (at == siblings.end()) return false;
    for (auto above = std::next(at); above != siblings.end(); ++above) {
      if (rwc::isVisible(**above)) return false;
    }
    current = parent;
  }
  return true;
}

std::optional<ios::CGImage> ReplayWindowCapturing::renderLayers(const std::vector<ReplayCapture::Layer>& layers,
                                                                int width, int height, double scale) {
  auto out = rwc::Output::make(width, height);
  if (!out) return std::nullopt;
  for (const auto& layer : layers) {
    if (!layer.image || !layer.image->isValid()) continue;
    const auto& image = *layer.image;
    if (cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, image.width) != image.width * 4) continue;
    auto source = rwc::sourceOver(image.bgrx, image.width, image.height);
    // One failed draw gives up the whole frame instead of returning it with a layer missing.
    if (!out->draw(source.get(), image.width, image.height, layer.rect)) return std::nullopt;
    out->paintMasks(layer.masks, scale);
  }
  return std::move(out->image);
}

std::optional<ios::CGImage> ReplayWindowCapturing::renderBridgedFrame(const std::vector<std::uint8_t>& rgba, int width,
                                                                      int height,
                                                                      const std::vector<ios::CGRect>& masks,
                                                                      int outputWidth, int outputHeight,
                                                                      double scale) {
  if (!isUsableBridgedBuffer(rgba.size(), width, height)) return std::nullopt;
  // cairo's ARGB32 is a native-endian word: blue, green, red, alpha in memory.
  std::vector<std::uint8_t> argb(static_cast<std::size_t>(width) * height * 4);
  // Swaps red and blue and keeps the alpha: 10, 20, 30, 255 becomes 30, 20, 10, 255. The source
  // surface refers to this copy, so it must live until drawing is over.
  for (std::size_t i = 0; i < argb.size(); i += 4) {
    argb[i] = rgba[i + 2];
    argb[i + 1] = rgba[i + 1];
    argb[i + 2] = rgba[i];
    argb[i + 3] = rgba[i + 3];
  }
  auto out = rwc::Output::make(outputWidth, outputHeight);
  if (!out) return std::nullopt;
  auto source = rwc::sourceOver(argb, width, height);
  if (!out->draw(source.get(), width, height, ios::CGRect::make(0, 0, outputWidth, outputHeight))) return std::nullopt;
  std::vector<ios::CGRect> pixels;
  pixels.reserve(masks.size());
  for (const auto& m : masks) {
    pixels.push_back(ios::CGRect::make(m.minX() * scale, m.minY() * scale, m.width() * scale, m.height() * scale)
                         .integral());
  }
  out->paintMasks(pixels, scale);
  return std::move(out->image);
}

}  // namespace vorlix::native

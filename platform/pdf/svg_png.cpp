/*
 * Parses an SVG with librsvg, draws it onto a cairo image surface and returns that surface encoded
 * as PNG bytes. Failures come back as an error text instead of bytes.
 */
#include "platform/pdf/svg_png.hpp"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <memory>

namespace platform::pdf {

namespace svg_png_detail {

cairo_status_t appendPng(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace svg_png_detail

tl::expected<std::vector<std::uint8_t>, std::string> renderSvgToPng(std::string_view svg, double width, double height,
                                                                     double pixelRatio) {
  // Written as negated comparisons so that NaN, which compares false with everything, is refused
  // too.
  if (!(width > 0) || !(height > 0) || !(pixelRatio > 0)) return tl::make_unexpected(std::string("empty drawing"));
  // Rounds up so a fractional edge keeps its pixel: 10 units at 1.75 make 17.5, hence 18 pixels.
  const int pw = static_cast<int>(std::ceil(width * pixelRatio));
  const int ph = static_cast<int>(std::ceil(height * pixelRatio));
  // The limit holds for each side, before the surface is allocated; exactly 8192 still passes.
  if (pw > 8192 || ph > 8192) return tl::make_unexpected(std::string("drawing too large"));
  GError* error = nullptr;
  std::unique_ptr<RsvgHandle, void (*)(gpointer)> handle(
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error), g_object_unref);
  if (!handle) {
    std::string message = error ? error->message : "unreadable SVG";
    if (error) g_error_free(error);
    return tl::make_unexpected(message);
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
  cairo_t* cr = cairo_create(surface);
  // With the scale set here, the viewport below stays in logical units.
  cairo_scale(cr, pixelRatio, pixelRatio);
  const RsvgRectangle viewport{0, 0, width, height};
  const bool drawn = rsvg_handle_render_document(handle.get(), cr, &viewport, nullptr);
  cairo_destroy(cr);
  std::vector<std::uint8_t> png;
  // After a failed drawing `png` stays empty, which the check below turns into the error.
  if (drawn) cairo_surface_write_to_png_stream(surface, svg_png_detail::appendPng, &png);
  cairo_surface_destroy(surface);
  if (png.empty()) return tl::make_unexpected(std::string("SVG could not be drawn"));
  return png;
}

}  // namespace platform::pdf

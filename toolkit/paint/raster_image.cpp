/*
 * Converts premultiplied pixel buffers to and from PNG through cairo, in memory or in files. The
 * file functions wrap the in-memory ones, and cairo moves the encoded bytes through two callbacks
 * that get their state from a closure pointer. encodePng reports failure as an empty vector, while
 * the others return a message.
 */
#include "toolkit/paint/raster_image.hpp"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include <cairo.h>

namespace tk {

namespace {

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using PngSurface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// Read cursor over borrowed bytes. at never passes bytes.size(), so the subtraction in
// readPngChunk cannot wrap.
struct PngReader {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
};

cairo_status_t readPngChunk(void* closure, unsigned char* data, unsigned int length) {
  auto* reader = static_cast<PngReader*>(closure);
  // A chunk is delivered whole or not at all, so truncated input becomes a read error.
  if (reader->bytes.size() - reader->at < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, reader->bytes.data() + reader->at, length);
  reader->at += length;
  return CAIRO_STATUS_SUCCESS;
}

cairo_status_t writePngChunk(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

Color RasterImage::pixel(int x, int y) const {
  const std::uint32_t p = premultiplied(x, y);
  const std::uint32_t a = p >> 24;
  // Full transparency holds no colour to recover, and dividing by a would fail.
  if (a == 0) return Color(0);
  // Adding a / 2 rounds to nearest: c 64 at alpha 128 gives (16320 + 64) / 128 = 128. The cap
  // handles a channel larger than its alpha, which would otherwise spill into the next one.
  auto un = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
  return Color((a << 24) | (un((p >> 16) & 0xff) << 16) | (un((p >> 8) & 0xff) << 8) | un(p & 0xff));
}

std::vector<std::uint8_t> encodePng(const RasterImage& image) {
  std::vector<std::uint8_t> out;
  if (image.empty()) return out;
  // cairo only reads the pixels it is given here.
  PngSurface surface(cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(image.argb.data())), CAIRO_FORMAT_ARGB32, image.width,
      image.height, image.width * 4));
  // Bytes already collected are dropped on failure, so callers never see a partial PNG.
  if (cairo_surface_write_to_png_stream(surface.get(), writePngChunk, &out) != CAIRO_STATUS_SUCCESS) out.clear();
  return out;
}

tl::expected<RasterImage, std::string> decodePng(std::span<const std::uint8_t> bytes) {
  PngReader reader{bytes};
  PngSurface decoded(cairo_image_surface_create_from_png_stream(readPngChunk, &reader));
  if (const cairo_status_t status = cairo_surface_status(decoded.get()); status != CAIRO_STATUS_SUCCESS) {
    return tl::make_unexpected(std::string("cannot decode PNG: ") + cairo_status_to_string(status));
  }
  RasterImage image(cairo_image_surface_get_width(decoded.get()), cairo_image_surface_get_height(decoded.get()));
  if (image.empty()) return image;
  // Whatever format cairo chose (RGB24 for opaque files), copy it into ARGB32.
  PngSurface target(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(image.argb.data()),
                                                        CAIRO_FORMAT_ARGB32, image.width, image.height,
                                                        image.width * 4));
  cairo_t* cr = cairo_create(target.get());
  // SOURCE replaces the target pixels, alpha included, instead of blending over them.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, decoded.get(), 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  // target draws straight into image.argb, so pending drawing must be finished before the buffer
  // is handed back.
  cairo_surface_flush(target.get());
  return image;
}

tl::expected<void, std::string> writePng(const RasterImage& image, const std::filesystem::path& path) {
  const std::vector<std::uint8_t> bytes = encodePng(image);
  if (bytes.empty()) return tl::make_unexpected("cannot encode an empty image: " + path.string());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing before the test flushes buffered bytes, so a late write error shows in the stream
  // state. A failed open is caught by the same test.
  out.close();
  if (!out) return tl::make_unexpected("cannot write " + path.string());
  return {};
}

tl::expected<RasterImage, std::string> readPng(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return tl::make_unexpected("cannot open " + path.string());
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto image = decodePng(bytes);
  // decodePng knows nothing of the file, so the path is added to its message here.
  if (!image) return tl::make_unexpected(path.string() + ": " + image.error());
  return image;
}

}  // namespace tk

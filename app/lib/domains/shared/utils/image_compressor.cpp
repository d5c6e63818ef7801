/*
 * Re-encodes pictures as smaller upright JPEGs and checks whether bytes look like a supported
 * picture, both through libvips. Compressing reads the size from the header, derives a target box,
 * and lets libvips shrink and encode; the worker variants run the same function away from the
 * calling thread. Both entry points start libvips first, and a failed start throws from either.
 */
#include "app/lib/domains/shared/utils/image_compressor.hpp"

#include <vips/vips8>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "toolkit/async/run_on_worker.hpp"
#include "toolkit/image/vips_startup.hpp"

namespace quorvel {

namespace {

// One start-up for the whole process: the toolkit's image decoder starts it too.
void ensureVipsStarted() {
  if (!tk::startVips()) throw std::runtime_error("libvips could not start");
}

struct BlobUnref {
  void operator()(VipsBlob* blob) const { vips_area_unref(VIPS_AREA(blob)); }
};

}  // namespace

// The input is not copied, so the bytes must stay alive and unchanged until this returns. Failures
// inside libvips leave as std::runtime_error.
std::vector<std::uint8_t> ImageCompressor::compress(std::span<const std::uint8_t> bytes, Settings settings) {
  ensureVipsStarted();
  try {
    // The header alone (lazy) gives the size the page will have once upright.
    auto header = vips::VImage::new_from_buffer(bytes.data(), bytes.size(), "");
    double width = header.width();
    double height = header.height();
    // Orientations 5 to 8 include a quarter turn, so the stored width is the upright height. The
    // field is looked up first because reading a missing one throws.
    if (header.get_typeof("orientation") != 0 && header.get_int("orientation") >= 5) std::swap(width, height);
    // The larger ratio keeps both sides at or above their minimum, and the cap at 1 prevents
    // enlarging. For 4000 x 2000 with minimums of 1000 x 1000, the ratios 0.25 and 0.5 give 0.5,
    // hence 2000 x 1000.
    const double scale = std::min(1.0, std::max(settings.minWidth / width, settings.minHeight / height));
    // Shrinks while decoding and turns the page upright from its EXIF orientation.
    VipsBlob* blob = vips_blob_new(nullptr, bytes.data(), bytes.size());
    std::unique_ptr<VipsBlob, BlobUnref> blobOwner(blob);
    auto image = vips::VImage::thumbnail_buffer(
        blob, static_cast<int>(std::ceil(width * scale)),
        vips::VImage::option()->set("height", static_cast<int>(std::ceil(height * scale)))->set("size", VIPS_SIZE_DOWN));
    void* out = nullptr;
    std::size_t size = 0;
    // Stripping metadata removes the orientation tag too, which loses nothing because the pixels
    // are already upright.
    image.write_to_buffer(".jpg", &out, &size,
                          vips::VImage::option()->set("Q", settings.quality)->set("strip", true)->set("optimize_coding", true));
    // libvips allocates the output with GLib, so g_free must release it; the result is a copy.
    std::unique_ptr<void, decltype(&g_free)> owned(out, &g_free);
    const auto* data = static_cast<const std::uint8_t*>(owned.get());
    return std::vector<std::uint8_t>(data, data + size);
  } catch (const vips::VError& e) {
    // The libvips error buffer accumulates, so it is emptied to keep this text out of a later
    // failure's message.
    vips_error_clear();
    throw std::runtime_error(std::string("image could not be re-encoded: ") + e.what());
  }
}

tk::Future<std::vector<std::uint8_t>> ImageCompressor::compressOnWorker(std::vector<std::uint8_t> bytes) {
  return compressWithOnWorker(std::move(bytes), Settings{});
}

tk::Future<std::vector<std::uint8_t>> ImageCompressor::compressWithOnWorker(std::vector<std::uint8_t> bytes,
                                                                            Settings settings) {
  // The closure owns the bytes, which keeps the span taken by compress valid while the worker
  // runs.
  return tk::runOnWorker([bytes = std::move(bytes), settings] { return compress(bytes, settings); });
}

bool ImageCompressor::isDecodableImage(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return false;
  ensureVipsStarted();
  // Picks a loader from the content of the bytes and returns its class name, in which the format
  // names below are searched, ignoring case.
  const char* loader = vips_foreign_find_load_buffer(bytes.data(), bytes.size());
  if (loader == nullptr) {
    vips_error_clear();
    return false;
  }
  std::string name(loader);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // Other formats libvips may load, such as SVG or PDF, are turned down even though a loader
  // exists.
  constexpr std::string_view kRaster[] = {"jpeg", "png", "webp", "gif", "heif", "tiff"};
  if (std::none_of(std::begin(kRaster), std::end(kRaster),
                   [&](std::string_view kind) { return name.find(kind) != std::string_view::npos; })) {
    return false;
  }
  try {
    // A known signature is not enough: the header must also open and give a size above zero.
    // Opening is lazy, so the pixels are not decoded here.
    auto header = vips::VImage::new_from_buffer(bytes.data(), bytes.size(), "");
    return header.width() > 0 && header.height() > 0;
  } catch (const vips::VError&) {
    vips_error_clear();
    return false;
  }
}

}  // namespace quorvel

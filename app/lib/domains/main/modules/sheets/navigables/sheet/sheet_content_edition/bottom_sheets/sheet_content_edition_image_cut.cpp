#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/bottom_sheets/sheet_content_edition_image_cut.hpp"

#include <vips/vips8>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "app/lib/domains/shared/utils/image_compressor.hpp"
#include "toolkit/image/vips_startup.hpp"

namespace quorvel {

namespace sheet_content_edition_image_cut_detail {

constexpr int kQuality = 85;
constexpr int kMaxUncompressedWidth = 1080;

// Pictures taken sideways carry their orientation in EXIF; the sheet shows them
// upright, so sizes and cuts are of the upright picture.
int orientationOf(const vips::VImage& image) {
  if (image.get_typeof(VIPS_META_ORIENTATION) == 0) return 1;
  const int orientation = image.get_int(VIPS_META_ORIENTATION);
  return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

bool isSideways(const vips::VImage& image) { return orientationOf(image) >= 5; }

struct Box {
  int x, y, width, height;
};

// The stored pixels that show as `upright` once the orientation is applied;
// `width` and `height` are the stored picture's. Cutting there first and
// turning only the cut keeps a whole turned copy of a photo out of memory.
Box storedBoxOf(const Box& upright, int orientation, int width, int height) {
  const int u0 = upright.x;
  const int v0 = upright.y;
  const int u1 = upright.x + upright.width;
  const int v1 = upright.y + upright.height;
  switch (orientation) {
    case 2: return {width - u1, v0, upright.width, upright.height};
    case 3: return {width - u1, height - v1, upright.width, upright.height};
    case 4: return {u0, height - v1, upright.width, upright.height};
    case 5: return {v0, u0, upright.height, upright.width};
    case 6: return {v0, height - u1, upright.height, upright.width};
    case 7: return {width - v1, height - u1, upright.height, upright.width};
    case 8: return {width - v1, u0, upright.height, upright.width};
    default: return upright;
  }
}

std::vector<std::uint8_t> toJpeg(const vips::VImage& image) {
  void* out = nullptr;
  std::size_t size = 0;
  image.write_to_buffer(".jpg", &out, &size, vips::VImage::option()->set("Q", kQuality)->set("strip", true));
  std::unique_ptr<void, decltype(&g_free)> owned(out, &g_free);
  const auto* data = static_cast<const std::uint8_t*>(owned.get());
  return {data, data + size};
}

}  // namespace sheet_content_edition_image_cut_detail

std::optional<tk::Size> sheetContentEditionImagePixelSize(std::span<const std::uint8_t> bytes) {
  namespace detail = sheet_content_edition_image_cut_detail;
  if (bytes.empty() || !tk::startVips()) return std::nullopt;
  try {
    const auto header = vips::VImage::new_from_buffer(bytes.data(), bytes.size(), "");
    tk::Size size{static_cast<double>(header.width()), static_cast<double>(header.height())};
    if (detail::isSideways(header)) std::swap(size.width, size.height);
    if (size.width <= 0 || size.height <= 0) return std::nullopt;
    return size;
  } catch (const vips::VError&) {
    vips_error_clear();
    return std::nullopt;
  }
}

tl::expected<std::vector<std::uint8_t>, std::string> sheetContentEditionCompressBytes(
    std::span<const std::uint8_t> jpeg) {
  try {
    return ImageCompressor::compress(
        jpeg, {.quality = sheet_content_edition_image_cut_detail::kQuality, .minWidth = 1080, .minHeight = 1080});
  } catch (const std::exception& e) {
    return tl::unexpected(std::string(e.what()));
  }
}

tl::expected<SheetContentEditionImageCut, std::string> sheetContentEditionCutImage(
    const SheetContentEditionImageCropRect& rect, std::span<const std::uint8_t> bytes) {
  namespace detail = sheet_content_edition_image_cut_detail;
  if (bytes.empty() || !tk::startVips()) return tl::unexpected(std::string(kSheetContentEditionImageCutDecodeError));
  SheetContentEditionImageCut cut;
  try {
    // Read top to bottom once: only the cut is kept, and turned upright alone.
    auto image = vips::VImage::new_from_buffer(bytes.data(), bytes.size(), "",
                                               vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL));
    const int orientation = detail::orientationOf(image);
    const bool sideways = orientation >= 5;
    const int width = sideways ? image.height() : image.width();
    const int height = sideways ? image.width() : image.height();
    const auto rounded = [](double value) { return static_cast<int>(std::lround(value)); };
    const int x = std::clamp(rounded(rect.left), 0, width - 1);
    const int y = std::clamp(rounded(rect.top), 0, height - 1);
    const int w = std::clamp(rounded(rect.right - rect.left), 1, width - x);
    const int h = std::clamp(rounded(rect.bottom - rect.top), 1, height - y);
    const auto stored = detail::storedBoxOf({x, y, w, h}, orientation, image.width(), image.height());
    auto box = image.extract_area(stored.x, stored.y, stored.width, stored.height);
    // Turning needs the cut's rows in any order: it is held in memory first.
    if (orientation != 1) box = box.copy_memory().autorot();
    cut.bytes = detail::toJpeg(box);
    cut.pixelWidth = w;
    cut.pixelHeight = h;
  } catch (const vips::VError&) {
    // Any failure before the JPEG exists means the picture did not decode.
    vips_error_clear();
    return tl::unexpected(std::string(kSheetContentEditionImageCutDecodeError));
  }
  if (cut.pixelWidth > detail::kMaxUncompressedWidth) {
    auto compressed = sheetContentEditionCompressBytes(cut.bytes);
    if (!compressed) return tl::unexpected(compressed.error());
    cut.bytes = std::move(*compressed);
    cut.recompressed = true;
    if (auto size = sheetContentEditionImagePixelSize(cut.bytes)) {
      cut.pixelWidth = static_cast<int>(size->width);
      cut.pixelHeight = static_cast<int>(size->height);
    }
  }
  return cut;
}

}  // namespace quorvel

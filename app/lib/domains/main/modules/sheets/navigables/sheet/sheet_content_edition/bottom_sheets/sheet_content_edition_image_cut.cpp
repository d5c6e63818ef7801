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
bool isSideways(const vips::VImage& image) {
  return image.get_typeof(VIPS_META_ORIENTATION) != 0 && image.get_int(VIPS_META_ORIENTATION) >= 5;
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
    auto image = vips::VImage::new_from_buffer(bytes.data(), bytes.size(), "").autorot();
    const int width = image.width();
    const int height = image.height();
    const auto rounded = [](double value) { return static_cast<int>(std::lround(value)); };
    const int x = std::clamp(rounded(rect.left), 0, width - 1);
    const int y = std::clamp(rounded(rect.top), 0, height - 1);
    const int w = std::clamp(rounded(rect.right - rect.left), 1, width - x);
    const int h = std::clamp(rounded(rect.bottom - rect.top), 1, height - y);
    cut.bytes = detail::toJpeg(image.extract_area(x, y, w, h));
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

#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/bottom_sheets/sheet_content_edition_image_crop_layout.hpp"

namespace quorvel {

// A cut picture as JPEG, with its pixel size.
struct SheetContentEditionImageCut {
  std::vector<std::uint8_t> bytes;
  int pixelWidth = 0;
  int pixelHeight = 0;
  bool recompressed = false;  // went through the upload compressor (wider than 1080 after the cut)
};

// The error of a cut whose bytes are not a picture.
inline constexpr const char* kSheetContentEditionImageCutDecodeError = "Unable to decode image for cropping.";

// Cuts `rect` (picture pixels of the upright picture, rounded and kept inside
// it) out of `bytes` and encodes it as JPEG Q85 without metadata; a cut wider
// than 1080 then goes through `sheetContentEditionCompressBytes`. Blocking:
// call it on a worker.
tl::expected<SheetContentEditionImageCut, std::string> sheetContentEditionCutImage(
    const SheetContentEditionImageCropRect& rect, std::span<const std::uint8_t> bytes);

// JPEG bytes re-encoded to the upload form: Q85, scaled down only as far as
// keeps 1080 × 1080, upright, metadata dropped. Blocking.
tl::expected<std::vector<std::uint8_t>, std::string> sheetContentEditionCompressBytes(
    std::span<const std::uint8_t> jpeg);

// The upright pixel size of the first frame, read from the header alone; none
// when the bytes are not a picture. Blocking.
std::optional<tk::Size> sheetContentEditionImagePixelSize(std::span<const std::uint8_t> bytes);

}  // namespace quorvel

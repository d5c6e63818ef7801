#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/bottom_sheets/sheet_content_edition_image_crop_layout.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_markdown_image_reference.hpp"
#include "toolkit/async/future.hpp"

namespace quorvel {

// A confirmed crop: the cut picture as JPEG and the size a new image block
// shows it at (280 wide, the cut's proportions).
struct SheetContentEditionImageCropResult {
  std::vector<std::uint8_t> bytes;
  SheetContentImageExpectedSize expectedSize;
};

// Cuts `rect` (picture pixels) out of `bytes` on a worker; fails with
// "Unable to decode image for cropping." when the bytes are not a picture.
tk::Future<tl::expected<SheetContentEditionImageCropResult, std::string>> sheetContentEditionCropImageBytes(
    SheetContentEditionImageCropRect rect, std::vector<std::uint8_t> bytes);

// The upright pixel size of the picture's first frame, read on a worker; none
// when the bytes are not a picture.
tk::Future<std::optional<tk::Size>> sheetContentEditionReadImagePixelSize(std::vector<std::uint8_t> bytes);

}  // namespace quorvel

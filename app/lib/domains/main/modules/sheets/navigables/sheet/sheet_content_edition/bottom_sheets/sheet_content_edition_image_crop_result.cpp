/*
 * Moves the blocking work of cutting a picture and reading its size onto a worker and returns
 * futures.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/bottom_sheets/sheet_content_edition_image_crop_result.hpp"

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/bottom_sheets/sheet_content_edition_image_cut.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_image_size.hpp"
#include "toolkit/async/run_on_worker.hpp"

namespace quorvel {

tk::Future<tl::expected<SheetContentEditionImageCropResult, std::string>> sheetContentEditionCropImageBytes(
    SheetContentEditionImageCropRect rect, std::vector<std::uint8_t> bytes) {
  // The task owns the bytes, so they outlive the caller's stack frame while the worker reads them.
  return tk::runOnWorker(
      [rect, bytes = std::move(bytes)]() -> tl::expected<SheetContentEditionImageCropResult, std::string> {
        auto cut = sheetContentEditionCutImage(rect, bytes);
        if (!cut) return tl::unexpected(cut.error());
        // Taken from the cut's final pixel size, which recompression may have made smaller than
        // the requested rectangle.
        const auto expected = sheetContentImageDisplayExpectedSize({cut->pixelWidth, cut->pixelHeight});
        return SheetContentEditionImageCropResult{std::move(cut->bytes), expected};
      });
}

tk::Future<std::optional<tk::Size>> sheetContentEditionReadImagePixelSize(std::vector<std::uint8_t> bytes) {
  // The size reader only views the bytes, so the closure has to hold them until it returns.
  return tk::runOnWorker([bytes = std::move(bytes)] { return sheetContentEditionImagePixelSize(bytes); });
}

}  // namespace quorvel

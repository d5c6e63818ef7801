#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/bottom_sheets/sheet_content_edition_image_crop_result.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_markdown_image_reference.hpp"
#include "toolkit/async/future.hpp"

namespace quorvel {

// What the editor screen hears of a picture import.
struct SheetContentEditionImageImportCallbacks {
  std::function<void()> onFlowStarted;
  std::function<void()> onCancelled;
  std::function<void()> onImportStarted;
  std::function<void(const std::string& storagePath, const SheetContentImageExpectedSize& size)> onImageReady;
  std::function<void()> onImportFinished;
};

// The outside world of an import, given by the insert menu (and by tests).
struct SheetContentEditionImageImportSteps {
  std::function<bool()> screenShown;
  std::function<bool()> menuShown;
  std::function<void()> popMenu;
  std::function<tk::Future<std::optional<std::string>>()> pickImage;
  std::function<tk::Future<std::optional<SheetContentEditionImageCropResult>>(std::vector<std::uint8_t>)> crop;
  std::function<tk::Future<std::optional<std::string>>(std::filesystem::path)> upload;
  std::function<void()> showErrorBanner;
  std::filesystem::path temporaryDirectory;
};

// How long the insert menu takes to close before the picker opens.
inline constexpr std::chrono::milliseconds kSheetContentEditionInsertMenuCloseDelay{320};

// Picks, crops and uploads one new picture, then hands its storage path and
// display size to the editor. Each step first checks the screen is still
// shown; a screen gone mid-way ends the import without a callback. The
// temporary JPEG is removed once its upload has answered.
tk::Future<void> sheetContentEditionImportImage(SheetContentEditionImageImportSteps steps,
                                                SheetContentEditionImageImportCallbacks callbacks);

// The temporary file a cut picture is written to before upload:
// `<directory>/<prefix><ms>.jpg`.
std::filesystem::path sheetContentEditionTemporaryImagePath(const std::filesystem::path& directory,
                                                            std::string_view prefix, std::int64_t millisSinceEpoch);

}  // namespace quorvel

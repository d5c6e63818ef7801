/*
 * Carries one picture from the chooser through cropping and a temporary file to the upload, then
 * hands its storage path to the editor. The steps run in sequence in one coroutine, which checks
 * after each wait that the screen is still shown. Stopping at the picking, reading or cropping
 * stage reports a cancellation; later failures show the error banner and finish the import.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_image_import.hpp"

#include <chrono>
#include <fstream>
#include <iterator>
#include <system_error>

#include <fmt/format.h>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_sheet_image_storage.hpp"
#include "toolkit/async/delay.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/atomic_file.hpp"

namespace quorvel {

namespace sheet_content_edition_image_import_detail {

// Only a file that cannot be opened gives nullopt; an empty file gives an empty vector.
std::optional<std::vector<std::uint8_t>> readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The atomic write returns an error text, so an empty result means success.
bool writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  return tk::writeFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))
      .empty();
}

std::int64_t nowMillis() {
  const auto now = tk::EventLoop::current().clock().now();
  return std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
}

void call(const std::function<void()>& f) {
  if (f) f();
}

}  // namespace sheet_content_edition_image_import_detail

std::filesystem::path sheetContentEditionTemporaryImagePath(const std::filesystem::path& directory,
                                                            std::string_view prefix, std::int64_t millisSinceEpoch) {
  // The prefix "sheet_content_" with 1700000000000 gives "sheet_content_1700000000000.jpg"; the
  // same prefix and millisecond give the same path.
  return directory / fmt::format("{}{}.jpg", prefix, millisSinceEpoch);
}

// Both parameters are taken by value so that they live in the coroutine frame across every
// suspension. The pick, crop and upload steps are called unchecked and must be set; the callbacks
// may be empty.
tk::Future<void> sheetContentEditionImportImage(SheetContentEditionImageImportSteps steps,
                                                SheetContentEditionImageImportCallbacks callbacks) {
  namespace detail = sheet_content_edition_image_import_detail;
  // Without a screenShown function the screen counts as shown.
  const auto shown = [&steps] { return !steps.screenShown || steps.screenShown(); };

  detail::call(callbacks.onFlowStarted);
  if (steps.menuShown && steps.menuShown()) {
    detail::call(steps.popMenu);
    co_await tk::delay(kSheetContentEditionInsertMenuCloseDelay);
  }
  if (!shown()) co_return;

  std::optional<std::string> picked;
  try {
    picked = co_await steps.pickImage();
  } catch (...) {
    picked.reset();  // a chooser that could not open reads as no picture
  }
  if (!picked || !shown()) {
    detail::call(callbacks.onCancelled);
    co_return;
  }
  auto bytes = detail::readBytes(*picked);
  if (!bytes || !shown()) {
    detail::call(callbacks.onCancelled);
    co_return;
  }
  auto cropped = co_await steps.crop(std::move(*bytes));
  if (!cropped || !shown()) {
    detail::call(callbacks.onCancelled);
    co_return;
  }

  // From here the outcome is reported through onImportFinished, no longer onCancelled, and not at
  // all once the screen has gone.
  detail::call(callbacks.onImportStarted);
  const auto fail = [&] {
    if (!shown()) return;
    detail::call(steps.showErrorBanner);
    detail::call(callbacks.onImportFinished);
  };
  const auto file =
      sheetContentEditionTemporaryImagePath(steps.temporaryDirectory, "sheet_content_", detail::nowMillis());
  // A failed write still tries to remove the file; the error_code overload keeps a missing file
  // from throwing.
  if (!detail::writeBytes(file, cropped->bytes)) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    fail();
    co_return;
  }
  if (!shown()) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    co_return;
  }
  std::optional<std::string> path;
  // The exception is only noted here, so the temporary file is removed on success and failure
  // alike before the result is judged.
  bool failed = false;
  try {
    path = co_await steps.upload(file);
  } catch (...) {
    failed = true;
  }
  {
    // The upload has answered: the local copy is of no more use.
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
  }
  if (!shown()) co_return;
  if (failed || !path) {
    fail();
    co_return;
  }
  // The image is delivered before the import is declared finished, with its path normalized and
  // the size that came from the crop.
  if (callbacks.onImageReady)
    callbacks.onImageReady(SheetContentSheetImageStorage::normalizeStoragePath(*path), cropped->expectedSize);
  detail::call(callbacks.onImportFinished);
}

}  // namespace quorvel

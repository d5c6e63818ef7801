/*
 * Turns the stored paths of a sheet's files into entries the attachments view can draw. resolve
 * signs the paths, then tests each picture by decoding it and each document by drawing its first
 * page; both tests fetch through download. Decoding and drawing run on a worker, and their
 * failures become an empty or false answer, so one bad file just drops out of the list.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_attachments/sheet_source_file_display.hpp"

#include <exception>
#include <span>

#include "app/lib/domains/shared/managers/review_sheets_manager.hpp"
#include "app/lib/domains/shared/utils/image_compressor.hpp"
#include "platform/http/http_client.hpp"
#include "platform/pdf/pdf_rasterizer.hpp"
#include "toolkit/async/run_on_worker.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/base/logger.hpp"

namespace quorvel {

tk::Future<std::optional<std::vector<std::uint8_t>>> SheetSourceFileDisplay::download(
    std::shared_ptr<platform::HttpClient> http, std::string address) {
  // A missing client or an empty address ends here, before a request is made.
  if (!http || address.empty()) co_return std::nullopt;
  try {
    auto response = co_await http->send({.method = "GET", .url = address});
    // Only 200 counts: another success status, such as 204 or 206, is treated as a failure too.
    if (response.status != 200 || response.body.empty()) co_return std::nullopt;
    co_return std::vector<std::uint8_t>(response.body.begin(), response.body.end());
  } catch (const std::exception& error) {
    tk::Log::debug("[SheetAttachments] download failed: {}", error.what());
    co_return std::nullopt;
  }
}

tk::Future<bool> SheetSourceFileDisplay::isDisplayableSourceImage(std::shared_ptr<platform::HttpClient> http,
                                                                  std::string address) {
  auto bytes = co_await download(std::move(http), std::move(address));
  if (!bytes) co_return false;
  try {
    // The bytes are moved into the worker's closure, which owns them while the check runs off the
    // calling thread.
    co_return co_await tk::runOnWorker([bytes = std::move(*bytes)] {
      return ImageCompressor::isDecodableImage(std::span<const std::uint8_t>(bytes));
    });
  } catch (const std::exception&) {
    co_return false;
  }
}

tk::Future<std::optional<std::vector<std::uint8_t>>> SheetSourceFileDisplay::pdfFirstPagePreview(
    std::shared_ptr<platform::HttpClient> http, std::string address) {
  auto bytes = co_await download(std::move(http), std::move(address));
  if (!bytes) co_return std::nullopt;
  try {
    // Only the first page is drawn.
    co_return co_await tk::runOnWorker(
        [bytes = std::move(*bytes)]() mutable -> std::optional<std::vector<std::uint8_t>> {
          // load takes the bytes over, which is why the lambda is mutable.
          auto pdf = platform::pdf::PdfRasterizer::load(std::move(bytes));
          if (!pdf || pdf->pageCount() < 1) return std::nullopt;
          auto png = pdf->renderPagePng(0, kPreviewDpi);
          if (!png) return std::nullopt;
          return std::move(*png);
        });
  } catch (const std::exception& error) {
    tk::Log::debug("[SheetAttachments] first page failed: {}", error.what());
    co_return std::nullopt;
  }
}

std::string SheetSourceFileDisplay::pngDataAddress(const std::vector<std::uint8_t>& png) {
  return "data:image/png;base64," + tk::base64Encode(std::span<const std::uint8_t>(png));
}

tk::Future<std::vector<SheetSourceFileDisplay>> SheetSourceFileDisplay::resolve(
    std::shared_ptr<ReviewSheetsManager> sheets, std::shared_ptr<platform::HttpClient> http,
    std::vector<std::string> imagePaths, std::vector<std::string> documentPaths) {
  std::vector<SheetSourceFileDisplay> displays;
  // Two passes over the same steps, pictures first, fix the order of the result whatever the
  // download times are.
  for (const bool asDocument : {false, true}) {
    auto& paths = asDocument ? documentPaths : imagePaths;
    if (paths.empty()) continue;
    const auto addresses = co_await sheets->getSignedUrls(paths);
    for (std::size_t i = 0; i < paths.size(); ++i) {
      // Addresses match paths by index, and a short list or an empty entry skips that path. With
      // three paths and the answers {"a", ""}, only the first is tried.
      if (i >= addresses.size() || addresses[i].empty()) continue;
      const auto& address = addresses[i];
      if (asDocument) {
        if (auto png = co_await pdfFirstPagePreview(http, address)) {
          displays.push_back({address, pngDataAddress(*png), true});
        }
      } else if (co_await isDisplayableSourceImage(http, address)) {
        displays.push_back({address, address, false});
      }
    }
  }
  co_return displays;
}

}  // namespace quorvel

/*
 * Turns a chapter's PDF into page images and appends them to the list the preview reads. Each page
 * goes from the loaded file to a PNG, then to a decoded image stored with its pixel size, and the
 * caller is notified before the next page starts. The cap flag outlives a call: once set, later
 * calls return at once until `clear` resets it along with the pages.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_pdf_export/sheet_pdf_export_preview_pages.hpp"

#include <fstream>
#include <iterator>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_pdf_chapter_generator.hpp"
#include "platform/pdf/pdf_rasterizer.hpp"
#include "toolkit/async/delay.hpp"
#include "toolkit/image/image_decoder.hpp"
#include "toolkit/image/vips_startup.hpp"

namespace quorvel {

tk::Future<void> SheetPdfExportPreviewPages::appendFile(std::filesystem::path file, std::function<bool()> alive,
                                                       std::function<void()> changed) {
  auto notify = [&changed] {
    if (changed) changed();
  };
  std::error_code error;
  // With the error code overload, a failed lookup counts as a missing file instead of throwing.
  if (_capped || !std::filesystem::exists(file, error)) co_return;
  _appending = true;
  notify();
  std::ifstream in(file, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto pdf = platform::pdf::PdfRasterizer::load(std::move(bytes));
  if (!pdf) {
    sheetPdfLogFailure("SheetPdfExportIncrementalPreview append: ", pdf.error());
  } else {
    tk::startVips();
    for (int i = 0; i < pdf->pageCount(); ++i) {
      if (alive && !alive()) co_return;
      // The flag is set only when a page too many turns up: with 38 held and a file of 5, pages 0
      // and 1 are added and i = 2 sets it.
      if (_pages.size() >= kMaxPages) {
        _capped = true;
        break;
      }
      auto png = pdf->renderPagePng(i, 72);
      if (!png) {
        sheetPdfLogFailure("SheetPdfExportIncrementalPreview append: ", png.error());
        break;
      }
      auto image = tk::ImageDecoder().decode(file.filename().string() + "#" + std::to_string(i), *png);
      if (!image) {
        sheetPdfLogFailure("SheetPdfExportIncrementalPreview append: ", image.error());
        break;
      }
      _pages.push_back(Page{*image, (*image)->pixelWidth, (*image)->pixelHeight});
      notify();
      // One page at a time: the loop draws between pages.
      co_await tk::delay(std::chrono::milliseconds{0});
    }
  }
  if (alive && !alive()) co_return;
  _appending = false;
  notify();
}

void SheetPdfExportPreviewPages::clear() {
  _pages.clear();
  _capped = false;
}

}  // namespace quorvel

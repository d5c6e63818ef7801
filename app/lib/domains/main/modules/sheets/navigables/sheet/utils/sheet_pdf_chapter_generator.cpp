/*
 * Turns one slice into the bytes of a PDF, in at most two passes. generateSlicePdf awaits a pass
 * with drawn formulas and, on an error, one without them; both run generateOnce, which builds the
 * blocks, renders the formulas that layout asked for, builds the blocks again and writes them. The
 * bundle and the renderer are only referenced, so they and the generator must outlive the returned
 * future.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_pdf_chapter_generator.hpp"

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_pdf_latex.hpp"
#include "toolkit/base/logger.hpp"
#include "toolkit/base/stack_trace.hpp"

namespace quorvel {

void sheetPdfLogFailure(std::string_view prefix, std::string_view error) {
  tk::Log::debug(std::string(prefix) + std::string(error) + "\n" + tk::StackTrace::current(1).toString());
}

tk::Future<tl::expected<std::vector<std::uint8_t>, std::string>> SheetPdfChapterGenerator::generateOnce(
    bool withLatex, const SheetPdfChapterSlice& slice, SheetPdfImageSource images) {
  using Result = tl::expected<std::vector<std::uint8_t>, std::string>;
  // The cache lives in this coroutine's frame and images is this call's own copy, so the pointer
  // to it never reaches the caller or the next pass.
  SheetPdfLatexCache cache;
  images.latex = nullptr;
  if (withLatex && _renderer && SheetPdfLatexCache::needsCache(slice.markdown)) images.latex = &cache;
  auto blocks = buildSheetPdfWidgetsForChapterSlice(slice, _bundle, images);
  if (blocks && images.latex && cache.hasWanted()) {
    // The first layout named the formulas to draw; the second places them.
    auto drawn = co_await cache.renderWanted(*_renderer);
    if (!drawn) {
      cache.dispose();
      co_return Result(tl::unexpect, drawn.error());
    }
    cache.startLayout();
    blocks = buildSheetPdfWidgetsForChapterSlice(slice, _bundle, images);
  }
  if (!blocks) {
    cache.dispose();
    co_return Result(tl::unexpect, blocks.error());
  }
  // A lone blank gives the writer something to lay out when the slice made no blocks.
  if (blocks->empty()) {
    platform::pdf::PdfTextStyle style;
    if (_bundle.tagStyles.paragraph) _bundle.tagStyles.paragraph->applyTo(style);
    blocks->push_back(platform::pdf::PdfBlock::text({{" ", style}}));
  }
  auto bytes = sheetPdfSaveWidgetsToBytes(*blocks, _bundle.theme.pageColor, _bundle.fonts.get());
  cache.dispose();
  co_return bytes;
}

tk::Future<tl::expected<std::vector<std::uint8_t>, std::string>> SheetPdfChapterGenerator::generateSlicePdf(
    SheetPdfChapterSlice slice, SheetPdfImageSource images) {
  // images is copied because the retry needs it again; slice lives in this frame, so generateOnce
  // can hold a reference to it while suspended.
  auto first = co_await generateOnce(true, slice, images);
  if (first) co_return first;
  // An error of any kind brings the retry, and only the retry's own error reaches the caller.
  sheetPdfLogFailure("SheetPdfChapterGenerator latex pass failed: ", first.error());
  co_return co_await generateOnce(false, slice, std::move(images));
}

}  // namespace quorvel

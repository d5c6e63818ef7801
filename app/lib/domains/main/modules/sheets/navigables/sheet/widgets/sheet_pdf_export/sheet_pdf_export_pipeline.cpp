/*
 * Runs one export from sheet text to a merged PDF, then hands that PDF to the print, share or save
 * service. `start` leads to `run`, which slices the text, makes each chapter in turn through
 * `generate` and `commit`, and joins the files in `mergeAll`. The flags and chapter states are
 * what a view shows, and `changed` tells it to read them again. `dispose` may come during any
 * await, so the coroutines test `_disposed` or the store after waiting. `_isBusy` lets one
 * document action run at a time.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_pdf_export/sheet_pdf_export_pipeline.hpp"

#include <algorithm>
#include <exception>
#include <fstream>
#include <iterator>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_chapter.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_pdf_chapter_generator.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_pdf_file_name.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_pdf_latex.hpp"
#include "toolkit/async/delay.hpp"
#include "toolkit/base/exception_text.hpp"

namespace quorvel {

namespace sheet_pdf_export_pipeline_detail {

// One blank A4 page with the page background: what a failed chapter leaves.
tl::expected<std::vector<std::uint8_t>, std::string> pipelineFailurePage(const SheetPdfBuildBundle& bundle) {
  platform::pdf::PdfBlock box = platform::pdf::PdfBlock::box({});
  box.fill = bundle.theme.pageColor;
  box.minHeight = 1;
  return sheetPdfSaveWidgetsToBytes({box}, bundle.theme.pageColor, bundle.fonts.get());
}

// Once the export is closed, the formulas still wanted are not sent to the
// app's typesetter: the pass ends at the next one.
class StoppableTexRenderer final : public SheetPdfTexRenderer {
 public:
  // Both arguments are held by reference. `generate` keeps the renderer in its frame, and the flag
  // is the pipeline's own `_disposed`, so a later `dispose` is seen at the next formula.
  StoppableTexRenderer(SheetPdfTexRenderer& inner, const bool& stopped) : _inner(inner), _stopped(stopped) {}
  tk::Future<tl::expected<std::optional<SheetPdfLatexRaster>, std::string>> render(std::string tex, bool display,
                                                                                   double pixelRatio) override {
    using Result = tl::expected<std::optional<SheetPdfLatexRaster>, std::string>;
    if (_stopped) return tk::Future<Result>::value(Result(tl::unexpect, "export closed"));
    return _inner.render(std::move(tex), display, pixelRatio);
  }

 private:
  SheetPdfTexRenderer& _inner;
  const bool& _stopped;
};

}  // namespace sheet_pdf_export_pipeline_detail

using namespace sheet_pdf_export_pipeline_detail;

void SheetPdfExportPipeline::changed() {
  // Silent after `dispose`, so work that is still unwinding cannot call into a view that has
  // closed.
  if (!_disposed && onChanged) onChanged();
}

void SheetPdfExportPipeline::setStatus(std::size_t index, SheetPdfExportChapterStatus status) {
  if (index < _chapters.size()) _chapters[index].status = status;
  changed();
}

tk::Future<void> SheetPdfExportPipeline::start(std::string content) {
  // One run per pipeline: the flag is not reset, and a second call gets a finished future at once
  // instead of waiting for the first run.
  if (_started) return tk::Future<void>::value();
  _started = true;
  return run(std::move(content));
}

tk::Future<void> SheetPdfExportPipeline::run(std::string content) {
  // Keeps the pipeline alive across the awaits below, even if its owner lets go of it meanwhile.
  auto self = shared_from_this();
  auto store = SheetPdfExportFileStore::create(_dependencies.temporaryRoot,
                                               _dependencies.nowMillis ? _dependencies.nowMillis() : 0);
  if (!store) {
    sheetPdfLogFailure("SheetPdfExport init: ", store.error());
    // Both flags are set, so a view can tell a failed start from one still under way.
    _initFailed = true;
    _generationDone = true;
    changed();
    co_return;
  }
  // The store is not yet in `_store`, so `dispose` could not have deleted this directory; it is
  // removed here.
  if (_disposed) {
    store->deleteAll();
    co_return;
  }
  const auto parsed = sheetContentParseChapters(content);
  _store = std::move(*store);
  // All slices are listed as waiting before the first one starts, so the total is known from the
  // first notification.
  for (auto& slice : sheetPdfChapterSlicesFromParsed(parsed, content)) {
    _chapters.push_back(SheetPdfExportChapterState{std::move(slice)});
  }
  changed();
  for (std::size_t i = 0; i < _chapters.size(); ++i) {
    if (_disposed) co_return;
    co_await generate(i);
    if (_disposed) co_return;
    // Lets what is queued (repaints, taps) run between chapters.
    co_await tk::delay(std::chrono::milliseconds{0});
  }
  if (_disposed) co_return;
  mergeAll();
  std::error_code error;
  // Readiness depends on the file and not on the chapter states: a document with a blank page for
  // a failed chapter can still be sent. If no chapter file was written there is no document, and
  // generation ends without being ready.
  _isReady = _store && std::filesystem::exists(_store->mergedFile(), error);
  _generationDone = true;
  changed();
}

tk::Future<void> SheetPdfExportPipeline::generate(std::size_t index) {
  setStatus(index, SheetPdfExportChapterStatus::loading);
  // A copy, so the awaits below do not depend on a reference into `_chapters`.
  const SheetPdfChapterSlice slice = _chapters[index].slice;
  SheetPdfImageSource images;
  if (_dependencies.signUrls && _dependencies.http) {
    try {
      images = co_await sheetPdfLoadImageCache(_dependencies.signUrls, *_dependencies.http, slice.markdown);
    } catch (...) {
      sheetPdfLogFailure("SheetPdfExport image cache: ", tk::describeException(std::current_exception()));
      images = {};
    }
  }
  if (_disposed) co_return;
  // Kept by this frame: a formula being drawn when the export closes still
  // answers into the renderer.
  const auto renderer = _dependencies.renderer;
  // Empty without a renderer, and the generator then gets null. It is declared before the
  // generator, so it is destroyed after it.
  std::optional<StoppableTexRenderer> stoppable;
  if (renderer) stoppable.emplace(*renderer, _disposed);
  SheetPdfChapterGenerator generator(_bundle, stoppable ? &*stoppable : nullptr);
  auto bytes = co_await generator.generateSlicePdf(slice, std::move(images));
  if (_disposed || !_store) co_return;
  if (bytes) {
    co_await commit(index, std::move(*bytes), false);
    co_return;
  }
  sheetPdfLogFailure("SheetPdfExport chapter " + std::to_string(index) + ": ", bytes.error());
  // The blank page holds the failed chapter's place in the preview and the document, while the
  // `true` passed to `commit` still marks the chapter as failed.
  auto blank = pipelineFailurePage(_bundle);
  if (!blank) {
    sheetPdfLogFailure("SheetPdfExport empty chapter " + std::to_string(index) + ": ", blank.error());
    setStatus(index, SheetPdfExportChapterStatus::error);
    co_return;
  }
  co_await commit(index, std::move(*blank), true);
}

tk::Future<void> SheetPdfExportPipeline::commit(std::size_t index, std::vector<std::uint8_t> bytes, bool isError) {
  auto self = shared_from_this();
  if (_disposed || !_store) co_return;
  const int i = static_cast<int>(index);
  if (auto written = _store->writeChapter(i, bytes); !written) {
    sheetPdfLogFailure("SheetPdfExport chapter " + std::to_string(index) + ": ", written.error());
    setStatus(index, SheetPdfExportChapterStatus::error);
    co_return;
  }
  // The preview reads the chapter's own file, which stays on disk until `mergeAll`. If drawing
  // fails, it is logged and the chapter keeps its result, since the file itself was written.
  if (appendPreview) {
    try {
      co_await appendPreview(_store->chapterFile(i));
    } catch (...) {
      sheetPdfLogFailure("SheetPdfExport preview chapter " + std::to_string(index) + ": ",
                         tk::describeException(std::current_exception()));
    }
  }
  if (_disposed) co_return;
  setStatus(index, isError ? SheetPdfExportChapterStatus::error : SheetPdfExportChapterStatus::ready);
}

void SheetPdfExportPipeline::mergeAll() {
  if (_disposed || !_store) return;
  _isMerging = true;
  changed();
  // Every chapter file once, in order: merging them one by one would rewrite
  // the whole document per chapter.
  std::vector<int> indices(_chapters.size());
  for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<int>(i);
  auto merged = _store->mergeChaptersIntoDocument(indices);
  std::vector<int> notMerged;
  if (merged) {
    notMerged = std::move(*merged);
  } else {
    sheetPdfLogFailure("SheetPdfExport merge: ", merged.error());
    // When the whole merge fails, every chapter counts as not merged: all are marked as failed and
    // their files stay.
    notMerged = indices;
  }
  for (const int i : indices) {
    const bool failed = std::find(notMerged.begin(), notMerged.end(), i) != notMerged.end();
    if (!failed) {
      // A chapter whose write failed has no file and is not in `notMerged` after a merge that
      // succeeded; deleting it does nothing and its error status stays.
      if (auto deleted = _store->deleteChapterFile(i); !deleted) {
        sheetPdfLogFailure("SheetPdfExport merge chapter " + std::to_string(i) + ": ", deleted.error());
      }
      continue;
    }
    // Logged per chapter only if the merge itself worked; otherwise its one error is already in
    // the log.
    if (merged) sheetPdfLogFailure("SheetPdfExport merge chapter " + std::to_string(i) + ": ", "cannot read it");
    // The chapter is not in the document: it is named as failed.
    _chapters[static_cast<std::size_t>(i)].status = SheetPdfExportChapterStatus::error;
  }
  _isMerging = false;
  changed();
}

std::optional<std::vector<std::uint8_t>> SheetPdfExportPipeline::readMergedPdfBytes() const {
  if (!_store) return std::nullopt;
  std::error_code error;
  // Checked first so that a document not made yet is an empty answer, like a failed read or a
  // closed store.
  if (!std::filesystem::exists(_store->mergedFile(), error)) return std::nullopt;
  auto bytes = _store->readMergedDocument();
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

tk::Future<SheetPdfExportActionOutcome> SheetPdfExportPipeline::sendDocument(std::string what, DocumentSender send) {
  auto self = shared_from_this();
  // A second request during a running one is dropped, and answers done so that the caller has no
  // failure to report.
  if (_isBusy) co_return SheetPdfExportActionOutcome::done;
  _isBusy = true;
  changed();
  // Stays unavailable when there is no document, when the sender returns an error and when it
  // throws; only a clean answer turns it into done.
  auto outcome = SheetPdfExportActionOutcome::unavailable;
  if (auto bytes = readMergedPdfBytes()) {
    std::optional<std::string> failure;
    try {
      failure = co_await send(std::move(*bytes));
    } catch (...) {
      failure = tk::describeException(std::current_exception());
    }
    if (failure) {
      sheetPdfLogFailure("SheetPdfExport " + what + ": ", *failure);
    } else {
      outcome = SheetPdfExportActionOutcome::done;
    }
  }
  // Reached on every path above, because exceptions from the sender are caught; otherwise the
  // actions would stay blocked.
  _isBusy = false;
  changed();
  co_return outcome;
}

// The senders below are coroutine lambdas: `sendDocument` keeps each one in
// its own frame until it has answered, so their captures stay alive.
tk::Future<SheetPdfExportActionOutcome> SheetPdfExportPipeline::print(platform::plugins::PrintService& service,
                                                                      std::string sheetName) {
  return sendDocument("print", [&service, name = sheetPdfSanitizeBaseName(sheetName)](
                                   std::vector<std::uint8_t> bytes) -> tk::Future<std::optional<std::string>> {
    auto printed = co_await service.printPdf(std::move(bytes), name);
    if (!printed) co_return printed.error();
    co_return std::nullopt;
  });
}

tk::Future<SheetPdfExportActionOutcome> SheetPdfExportPipeline::share(platform::plugins::ShareSheet& sheet,
                                                                      std::string sheetName,
                                                                      platform::plugins::ShareOrigin origin) {
  return sendDocument("share", [&sheet, name = sheetPdfFileName(sheetName), origin](
                                   std::vector<std::uint8_t> bytes) -> tk::Future<std::optional<std::string>> {
    // The answer is not examined, so only an exception makes a share count as failed.
    co_await sheet.shareFile(std::move(bytes), name, origin);
    co_return std::nullopt;
  });
}

tk::Future<SheetPdfExportActionOutcome> SheetPdfExportPipeline::save(platform::plugins::SaveDialog& dialog,
                                                                     std::string sheetName) {
  auto self = shared_from_this();
  if (_isBusy) co_return SheetPdfExportActionOutcome::done;
  std::error_code fileError;
  // Tested before the flags are set and the preview is released, so a save with no document
  // changes nothing on the screen.
  if (!_store || !std::filesystem::exists(_store->mergedFile(), fileError)) {
    co_return SheetPdfExportActionOutcome::unavailable;
  }
  _isBusy = true;
  _isDownloading = true;
  changed();
  // The whole document is about to be held in memory: the page images go.
  if (releasePreview) releasePreview();
  auto outcome = SheetPdfExportActionOutcome::done;
  bool saved = false;
  if (auto bytes = readMergedPdfBytes()) {
    try {
      // Three answers are possible: an error gives unavailable, a location gives saved, and
      // success without a location leaves the outcome at done, with nothing saved.
      auto location = co_await dialog.saveFile({sheetPdfFileName(sheetName), "custom", {"pdf"}, std::move(*bytes)});
      if (!location) {
        sheetPdfLogFailure("SheetPdfExport download: ", location.error());
        outcome = SheetPdfExportActionOutcome::unavailable;
      } else if (*location) {
        saved = true;
        outcome = SheetPdfExportActionOutcome::saved;
      }
    } catch (...) {
      sheetPdfLogFailure("SheetPdfExport download: ", tk::describeException(std::current_exception()));
      outcome = SheetPdfExportActionOutcome::unavailable;
    }
  } else {
    outcome = SheetPdfExportActionOutcome::unavailable;
  }
  // Not saved: the screen stays, so its preview is drawn again.
  if (!saved && !_disposed && appendPreview && _store) {
    try {
      // Drawn from the merged document, since the files of merged chapters were deleted. `_isBusy`
      // stays set until this ends, so no other action starts meanwhile.
      co_await appendPreview(_store->mergedFile());
    } catch (...) {
      sheetPdfLogFailure("SheetPdfExport preview: ", tk::describeException(std::current_exception()));
    }
  }
  _isBusy = false;
  _isDownloading = false;
  changed();
  co_return outcome;
}

void SheetPdfExportPipeline::dispose() {
  // The flag comes first, so running coroutines stop at their next check. If `run` has not stored
  // its directory yet, it sees the flag and deletes the directory itself.
  _disposed = true;
  if (_store) _store->deleteAll();
}

}  // namespace quorvel

#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_pdf_build_bundle.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_pdf_images.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_pdf_export/sheet_pdf_export_chapter_state.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_pdf_export/sheet_pdf_export_file_store.hpp"
#include "platform/plugins/print_service.hpp"
#include "platform/plugins/save_dialog.hpp"
#include "platform/plugins/share_sheet.hpp"
#include "toolkit/async/future.hpp"

namespace quorvel {

class SheetPdfTexRenderer;

// What an export reaches outside itself.
struct SheetPdfExportDependencies {
  std::filesystem::path temporaryRoot;
  std::function<std::int64_t()> nowMillis;
  SheetPdfSignUrls signUrls;              // none: stored images are left out
  platform::HttpClient* http = nullptr;   // none: no image is fetched
  // None: formulas as readable text. Shared, since a formula being drawn
  // when the screen closes still answers into it.
  std::shared_ptr<SheetPdfTexRenderer> renderer;
};

// How an action ended, for the screen: nothing to show, the "unavailable"
// snack bar, or (save) the success banner and closing.
enum class SheetPdfExportActionOutcome { done, unavailable, saved };

// The export of one sheet, without its views: slices generated one after
// another, each written to its chapter file and shown by the preview; the
// chapter files are then merged into the document at once and deleted; then
// print, share or save. After
// `dispose` nothing more is written and the directory is gone.
class SheetPdfExportPipeline : public std::enable_shared_from_this<SheetPdfExportPipeline> {
 public:
  SheetPdfExportPipeline(SheetPdfBuildBundle bundle, SheetPdfExportDependencies dependencies)
      : _bundle(std::move(bundle)), _dependencies(std::move(dependencies)) {}

  // Runs the export of `content` (once; later calls do nothing).
  tk::Future<void> start(std::string content);

  // A state change to show.
  std::function<void()> onChanged;
  // Rasters a chapter file into the preview (also the whole document again
  // after a save that did not happen).
  std::function<tk::Future<void>(std::filesystem::path)> appendPreview;
  // Empties the preview before a save reads the whole document.
  std::function<void()> releasePreview;

  const std::vector<SheetPdfExportChapterState>& chapters() const { return _chapters; }
  bool started() const { return _started; }
  bool initFailed() const { return _initFailed; }
  bool generationDone() const { return _generationDone; }
  bool isReady() const { return _isReady; }
  bool isMerging() const { return _isMerging; }
  bool isBusy() const { return _isBusy; }
  bool isDownloading() const { return _isDownloading; }
  const SheetPdfBuildBundle& bundle() const { return _bundle; }
  const std::optional<SheetPdfExportFileStore>& store() const { return _store; }
  std::optional<std::vector<std::uint8_t>> readMergedPdfBytes() const;

  tk::Future<SheetPdfExportActionOutcome> print(platform::plugins::PrintService& service, std::string sheetName);
  tk::Future<SheetPdfExportActionOutcome> share(platform::plugins::ShareSheet& sheet, std::string sheetName,
                                                platform::plugins::ShareOrigin origin);
  tk::Future<SheetPdfExportActionOutcome> save(platform::plugins::SaveDialog& dialog, std::string sheetName);

  void dispose();
  bool disposed() const { return _disposed; }

 private:
  // Print and share: busy while `send` takes the whole document; its failure
  // (a text or an exception) is logged and shown as unavailable.
  using DocumentSender = std::function<tk::Future<std::optional<std::string>>(std::vector<std::uint8_t>)>;
  tk::Future<SheetPdfExportActionOutcome> sendDocument(std::string what, DocumentSender send);
  tk::Future<void> run(std::string content);
  tk::Future<void> generate(std::size_t index);
  tk::Future<void> commit(std::size_t index, std::vector<std::uint8_t> bytes, bool isError);
  void mergeAll();
  void changed();
  void setStatus(std::size_t index, SheetPdfExportChapterStatus status);

  SheetPdfBuildBundle _bundle;
  SheetPdfExportDependencies _dependencies;
  std::optional<SheetPdfExportFileStore> _store;
  std::vector<SheetPdfExportChapterState> _chapters;
  bool _started = false;
  bool _initFailed = false;
  bool _generationDone = false;
  bool _isReady = false;
  bool _isMerging = false;
  bool _isBusy = false;
  bool _isDownloading = false;
  bool _disposed = false;
};

}  // namespace quorvel

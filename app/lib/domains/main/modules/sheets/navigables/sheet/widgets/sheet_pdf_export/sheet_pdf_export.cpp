/*
 * Connects the export pipeline to the widget tree. The state gathers services, folder colour and
 * fonts once, builds the pipeline, sets its callbacks and starts it. From then on the pipeline
 * reports changes and chapter files back, and each `build` copies its flags and the preview's
 * pages into the layout's data. Print, share and save go the other way, from the layout's
 * callbacks into the pipeline, and their outcome comes back through `act`.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_pdf_export/sheet_pdf_export.hpp"

#include <chrono>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_pdf_chapter_generator.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_pdf_latex.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_pdf_export/sheet_pdf_export_layout.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_pdf_export/sheet_pdf_export_pipeline.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_pdf_export/sheet_pdf_export_services.hpp"
#include "app/lib/domains/shared/managers/banner_manager.hpp"
#include "app/lib/domains/shared/managers/review_sheet_folders_manager.hpp"
#include "app/lib/domains/shared/managers/review_sheets_manager.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/async/spawn.hpp"
#include "toolkit/ui/build_context.hpp"
#include "toolkit/ui/state.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"

namespace quorvel {

namespace sheet_pdf_export_detail {

class SheetPdfExportState final : public tk::State<SheetPdfExport> {
 protected:
  void didChangeDependencies() override {
    // The pipeline starts once, whatever further notifications arrive.
    if (_pipeline) return;
    auto& context = this->context();
    // Every provider is optional here: without services the defaults stand, and without a folders
    // manager the empty list leads to the fallback colour.
    auto* provided = context.maybeRead<SheetPdfExportServices>();
    _services = provided ? *provided : SheetPdfExportServices{};
    std::vector<ReviewSheetFolder> folders;
    if (auto* manager = context.maybeRead<ReviewSheetFoldersManager>()) folders = manager->folders();
    _folderColor = SheetPdfExport::folderColorForSheet(widget().sheet(), folders);
    SheetPdfExportDependencies dependencies;
    dependencies.temporaryRoot = _services.temporaryRoot;
    // File names carry the loop's wall time, as every other time of the app.
    dependencies.nowMillis = [] {
      return std::chrono::duration_cast<std::chrono::milliseconds>(
                 tk::EventLoop::current().clock().now().time_since_epoch())
          .count();
    };
    // The pipeline gets a bare pointer, while the owning pointer stays in `_services`. That member
    // must therefore not be reset while the pipeline can still fetch.
    dependencies.http = _services.http.get();
    if (_services.typesetter) {
      dependencies.renderer = std::make_shared<SheetPdfTypesetterTexRenderer>(*_services.typesetter);
    }
    // Without a manager `signUrls` stays empty, which the pipeline takes as leaving stored images
    // out.
    if (auto* sheets = context.maybeRead<ReviewSheetsManager>()) {
      dependencies.signUrls = [sheets](std::vector<std::string> paths) { return sheets->getSignedUrls(std::move(paths)); };
    }
    auto bundle = SheetPdfBuildBundle::forFolder(_folderColor);
    if (!_services.fontFiles.empty()) {
      // Without the app's files the export goes on in the system's fonts.
      if (auto fonts = platform::pdf::PdfFontMap::withFiles(_services.fontFiles)) {
        bundle.fonts = std::move(*fonts);
      } else {
        // A font failure is logged and not passed on, and the bundle keeps the fonts `forFolder`
        // gave it.
        sheetPdfLogFailure("SheetPdfExport fonts: ", fonts.error());
      }
    }
    _pipeline = std::make_shared<SheetPdfExportPipeline>(std::move(bundle), std::move(dependencies));
    std::weak_ptr<tk::StateBase> weak = weak_from_this();
    // The pipeline is shared and its work is asynchronous, so a callback can arrive after this
    // state has gone. Each one holds the state weakly and locks it before using `this`; a strong
    // pointer would form a cycle, since the state owns the pipeline.
    _pipeline->onChanged = [weak, this] {
      if (auto self = weak.lock(); self && mounted()) setState();
    };
    _pipeline->appendPreview = [weak, this](std::filesystem::path file) -> tk::Future<void> {
      auto self = weak.lock();
      // A finished future lets the pipeline's sequence go on when there is no screen left to draw
      // into.
      if (!self || !mounted()) return tk::Future<void>::value();
      return _preview.appendFile(
          std::move(file), [weak, this] { return !weak.expired() && mounted(); },
          [weak, this] {
            if (auto s = weak.lock(); s && mounted()) setState();
          });
    };
    _pipeline->releasePreview = [weak, this] {
      if (auto self = weak.lock()) _preview.clear();
    };
    // Started last, because the run reports through the callbacks set above. A sheet without
    // content is exported as an empty text.
    tk::spawn(_pipeline->start(widget().sheet().content().value_or("")));
  }

  void dispose() override {
    // The pipeline is null if the state goes before its dependencies were resolved.
    if (_pipeline) _pipeline->dispose();
  }

  tk::WidgetPtr build(tk::BuildContext&) override {
    SheetPdfExportLayoutData data;
    // Relies on `didChangeDependencies` having run before the first build, as nothing here checks
    // for null.
    const auto& p = *_pipeline;
    data.initFailed = p.initFailed();
    // Generation being done also counts as loaded, so the flag holds even when there is no store.
    data.bundleLoaded = p.store().has_value() || p.generationDone();
    data.chapters = p.chapters();
    data.isMerging = p.isMerging();
    data.isDownloading = p.isDownloading();
    data.generationDone = p.generationDone();
    data.isReady = p.isReady();
    data.isBusy = p.isBusy();
    data.previewBackground = SheetPdfExport::previewBackground(_folderColor);
    data.pageColor = p.bundle().theme.pageColor;
    data.pages = _preview.pages();
    data.isAppending = _preview.isAppending();
    data.onBack = widget().onClose();
    // Until the document is ready the three actions stay empty functions, which is how the layout
    // knows they cannot be offered.
    if (p.isReady()) {
      std::weak_ptr<tk::StateBase> weak = weak_from_this();
      data.onPrint = [weak, this] {
        // The service is looked up at the tap. A missing one shows the error banner, while an
        // unmounted screen does nothing; share and save follow the same pattern.
        if (auto self = weak.lock(); self && mounted() && _services.print) {
          act(_pipeline->print(*_services.print, widget().sheet().name()));
        } else if (self && mounted()) {
          unavailable();
        }
      };
      data.onShare = [weak, this] {
        if (auto self = weak.lock(); self && mounted() && _services.share) {
          act(_pipeline->share(*_services.share, widget().sheet().name(), {}));
        } else if (self && mounted()) {
          unavailable();
        }
      };
      data.onSave = [weak, this] {
        if (auto self = weak.lock(); self && mounted() && _services.saveDialog) {
          act(_pipeline->save(*_services.saveDialog, widget().sheet().name()));
        } else if (self && mounted()) {
          unavailable();
        }
      };
    }
    return SheetPdfExportLayout(std::move(data));
  }

 private:
  void unavailable() { BannerManager::show(context(), tk::tr(context(), "sheet_pdf_export_save_error"), BannerType::error); }

  // Turns an action's outcome into what the user sees. The callback keeps its own copy of the
  // future to read the result from, and an action that ended in an error shows nothing here.
  void act(tk::Future<SheetPdfExportActionOutcome> action) {
    std::weak_ptr<tk::StateBase> weak = weak_from_this();
    action.onComplete([weak, this, action] {
      auto self = weak.lock();
      if (!self || !mounted() || action.hasError()) return;
      switch (action.get()) {
        case SheetPdfExportActionOutcome::done: return;
        case SheetPdfExportActionOutcome::unavailable: return unavailable();
        case SheetPdfExportActionOutcome::saved: {
          // The banner comes before closing, since `onClose` may take this screen out of the tree
          // and its context with it.
          BannerManager::show(context(), tk::tr(context(), "sheet_pdf_export_save_success"), BannerType::success);
          if (widget().onClose()) widget().onClose()();
          return;
        }
      }
    });
  }

  SheetPdfExportServices _services;
  // Holds the fallback until the dependencies are read; afterwards it drives both the bundle's
  // theme and the preview's background.
  FolderColor _folderColor = FolderColor::lavanda;
  std::shared_ptr<SheetPdfExportPipeline> _pipeline;
  SheetPdfExportPreviewPages _preview;
};

}  // namespace sheet_pdf_export_detail

std::shared_ptr<tk::StateBase> SheetPdfExport::createState() const {
  return std::make_shared<sheet_pdf_export_detail::SheetPdfExportState>();
}

// Two different gaps end in lavanda: a folder without colour information, through `value_or`, and
// a lookup that throws, through the catch. The export therefore goes on whatever the folder list
// holds.
FolderColor SheetPdfExport::folderColorForSheet(const ReviewSheet& sheet, const std::vector<ReviewSheetFolder>& folders) {
  try {
    return sheet.getFolder(folders).colorInfo().value_or(FolderColor::lavanda);
  } catch (...) {
    return FolderColor::lavanda;
  }
}

tk::Color SheetPdfExport::previewBackground(FolderColor color) {
  switch (color) {
    case FolderColor::lavanda: return tk::Color(0xFFCBB4FF);
    case FolderColor::cucumber: return tk::Color(0xFF96ECAA);
    case FolderColor::mimosa: return tk::Color(0xFFFBCD75);
    case FolderColor::evian: return tk::Color(0xFFB9D5FF);
    case FolderColor::pinky: return tk::Color(0xFFFEBDFF);
    case FolderColor::mandarin: return tk::Color(0xFFFFB077);
  }
  // Reached just for a value outside the listed colours, which gets lavanda's background. With no
  // default label, compilers can warn when a new colour lacks a case.
  return tk::Color(0xFFCBB4FF);
}

}  // namespace quorvel

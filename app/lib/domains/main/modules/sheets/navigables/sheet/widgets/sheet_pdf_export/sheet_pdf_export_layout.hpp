#pragma once

#include <functional>
#include <vector>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_pdf_export/sheet_pdf_export_chapter_state.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_pdf_export/sheet_pdf_export_preview_pages.hpp"
#include "toolkit/ui/stateless_widget.hpp"
#include "toolkit/ui/painting/color.hpp"

namespace quorvel {

// What the export screen shows, as values.
struct SheetPdfExportLayoutData {
  bool initFailed = false;
  bool bundleLoaded = false;
  std::vector<SheetPdfExportChapterState> chapters;
  bool isMerging = false;
  bool isDownloading = false;
  bool generationDone = false;
  bool isReady = false;
  bool isBusy = false;
  tk::Color previewBackground = tk::Color(0xFFCBB4FF);
  tk::Color pageColor = tk::Color(0xFFFBFAF8);
  std::vector<SheetPdfExportPreviewPages::Page> pages;
  bool isAppending = false;
  std::function<void()> onBack;
  // Present only while the document is ready.
  std::function<void()> onShare;
  std::function<void()> onPrint;
  std::function<void()> onSave;
};

// The export screen's look: the header (back, progress banner, actions),
// the line naming failed chapters and the page preview, or the error text.
class SheetPdfExportLayout final : public tk::StatelessWidget {
 public:
  explicit SheetPdfExportLayout(SheetPdfExportLayoutData data) : _data(std::move(data)) {}
  tk::WidgetPtr build(tk::BuildContext& context) const override;
  const SheetPdfExportLayoutData& data() const { return _data; }

 private:
  SheetPdfExportLayoutData _data;
};

// The share, print and save rows in a bottom sheet; a tap closes the sheet,
// then runs the row's action.
void showSheetPdfExportActionsBottomSheet(tk::BuildContext& context, std::function<void()> onDownload,
                                          std::function<void()> onPrint, std::function<void()> onShare);

}  // namespace quorvel

#pragma once

#include "toolkit/ui/stateful_widget.hpp"

namespace quorvel {

// The screen of the sheets manager's selected sheet (route "/sheets/sheet",
// name "sheetsSheet"). After its first frame it completes a pending creation,
// offers the folder prompt, refreshes the sheet, records when it was opened
// and follows the generation through the realtime manager; it shows the
// loader or the content under the header and its tabs, the generation status
// panel and sheet, the feedback panel, the chapter navigation and the
// scroll-to-top button, and switches to the PDF export.
//
// Everything comes from providers: ReviewSheetsManager (required), and when
// present SheetRealtimeManager, ScanManager, ReviewSheetFoldersManager,
// UserManager, ConnectivityStatus, tk::PreferencesStore,
// SheetFeedbackRepository and the neighbours' contracts (StudyModeViews,
// SheetPdfExportBuilder, CoachHelpButtonBuilder, SheetsLibraryPrompts) and
// SheetViewParts; an absent neighbour leaves its place empty.
class SheetView final : public tk::StatefulWidget {
 public:
  static constexpr const char* kRouteName = "sheetsSheet";
  static constexpr const char* kThumbsUpIdsKey = "sheetsFeedbackThumbsUpIds";
  static constexpr auto kFeedbackPanelDelay = std::chrono::seconds(2);
  static constexpr double kChapterNavigationOffset = 120;
  static constexpr double kScrollToTopOffset = 400;

  SheetView() = default;
  std::shared_ptr<tk::StateBase> createState() const override;
};

}  // namespace quorvel

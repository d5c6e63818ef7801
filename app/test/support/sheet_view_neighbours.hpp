/*
 * Stands in for the neighbours of the sheet screen, so that the screen can be tested without them.
 * Those that build widgets return short texts a test can look for, and the others record the calls
 * or keep the values they receive. Tests read the public fields afterwards, or set them beforehand
 * to choose a behaviour.
 */
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/shared/contracts/coach_help_button_builder.hpp"
#include "app/lib/domains/shared/contracts/connectivity_status.hpp"
#include "app/lib/domains/shared/contracts/sheet_pdf_export_builder.hpp"
#include "app/lib/domains/shared/contracts/sheets_library_prompts.hpp"
#include "app/lib/domains/shared/contracts/study_mode_views.hpp"
#include "app/lib/domains/shared/contracts/url_sharer.hpp"
#include "app/lib/domains/shared/contracts/web_connect_sheet_launcher.hpp"
#include "app/lib/domains/shared/managers/review_sheets_manager.hpp"
#include "app/lib/domains/shared/models/review_sheet.hpp"
#include "toolkit/async/clock.hpp"
#include "toolkit/async/delay.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/text.hpp"

// Recording stand-ins for what the sheet screen uses of its neighbours.
namespace quorvel::testing {

struct RecordingStudyModeViews final : StudyModeViews {
  int clearedTracks = 0;
  std::vector<std::int64_t> podcastSheets;
  tk::WidgetPtr sheetCards() override { return tk::Text("memo cards tab"); }
  // Records at build time, so a rebuild adds the same id again; the list counts builds, not
  // distinct sheets.
  tk::WidgetPtr sheetPodcast(const ReviewSheet& sheet) override {
    podcastSheets.push_back(sheet.id());
    return tk::Text("podcast tab");
  }
  void clearTrack() override { ++clearedTracks; }
};

struct RecordingPdfExport final : SheetPdfExportBuilder {
  // Empty until the export view is built, then the callback of the latest build. A test calls it
  // to play the user going back.
  std::function<void()> onBack;
  tk::WidgetPtr sheetPdfExport(std::function<void()> back) override {
    onBack = std::move(back);
    return tk::Text("pdf export");
  }
};

struct RecordingCoachButton final : CoachHelpButtonBuilder {
  std::vector<Coach> coaches;
  tk::WidgetPtr coachHelpBtn(Coach coach, FolderGradient, std::function<void()> onTap) override {
    coaches.push_back(coach);
    // The screen's own callback is attached, so a tap on the "coach" text runs the real action.
    return tk::GestureDetector({.onTap = std::move(onTap)}, tk::Text("coach"));
  }
};

// The sheets library's prompts with their least behaviour: the folder prompt
// takes the manager's request and, when it was set, waits 1500 ms before it
// "opens"; the review prompt is counted.
struct RecordingSheetsLibraryPrompts final : SheetsLibraryPrompts {
  // While this is null the folder prompt ends at once and records nothing, so tests of that prompt
  // must set it.
  std::shared_ptr<ReviewSheetsManager> sheets;
  int reviewPrompts = 0;
  std::vector<std::int64_t> folderPromptSheets;
  std::vector<tk::Clock::Monotonic> folderPromptOpenedAt;

  void openReviewPopUpIfNeeded(tk::BuildContext&) override { ++reviewPrompts; }
  // The sheet is taken by value because the coroutine uses it after the delay, when a reference to
  // the caller's sheet might be dangling.
  tk::Future<void> promptSheetFolderAssignmentIfNeeded(tk::BuildContext&, ReviewSheet sheet) override {
    if (!sheets || !sheets->takeAssignFolderAfterCreation()) co_return;
    co_await tk::delay(std::chrono::milliseconds(1500));
    folderPromptSheets.push_back(sheet.id());
    // Read after the delay: a request taken at 2000 ms is recorded at 3500 ms or later. Entries
    // match `folderPromptSheets` by index.
    folderPromptOpenedAt.push_back(tk::EventLoop::current().clock().monotonic());
  }
};

struct RecordingUrlSharer final : UrlSharer {
  std::vector<std::string> urls;
  void shareUrl(tk::BuildContext&, std::string url) override { urls.push_back(std::move(url)); }
};

struct RecordingWebConnectSheet final : WebConnectSheetLauncher {
  int shown = 0;
  void show(tk::BuildContext&) override { ++shown; }
};

// Changing `offline` tells nobody; a test that wants listeners to react must also fire `notifier`.
// A probe finishes at once and leaves the state as it is.
struct FixedConnectivity final : ConnectivityStatus {
  bool offline = false;
  tk::ChangeNotifier notifier;
  bool isOffline() const override { return offline; }
  tk::Future<void> probeConnectivity() override { return tk::Future<void>::value(); }
  tk::ChangeNotifier& changes() override { return notifier; }
};

}  // namespace quorvel::testing

/*
 * Builds the screen that shows the selected review sheet, with its tabs, generation status,
 * chapter navigation, PDF export and feedback panel. After the first frame a load sequence fetches
 * the shared managers, finishes a pending creation, asks for a folder, refreshes the sheet,
 * records the opening time and starts realtime listening. From then on the sheets manager drives
 * the screen: each notification rebuilds the body and goes through checks that may open the status
 * sheet or the review pop-up. Work that build discovers but may not do itself is put off until
 * after the frame. Callbacks and coroutines can outlive the screen, so they hold the state weakly
 * or retain it, and test mounted() before touching the context.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_view.hpp"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_view_parts.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_view_state.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_chapter.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_chapter_navigation_button.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_chapter_picker.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_main.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_header.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_loader.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_scroll_to_top_button.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_status_cta.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_status_sheet.hpp"
#include "app/lib/domains/shared/contracts/coach_help_button_builder.hpp"
#include "app/lib/domains/shared/contracts/connectivity_status.hpp"
#include "app/lib/domains/shared/contracts/sheet_pdf_export_builder.hpp"
#include "app/lib/domains/shared/contracts/sheets_library_prompts.hpp"
#include "app/lib/domains/shared/contracts/study_mode_views.hpp"
#include "app/lib/domains/shared/enums/creation_status.hpp"
#include "app/lib/domains/shared/enums/review_sheet_global_status.hpp"
#include "app/lib/domains/shared/enums/review_sheet_status_part.hpp"
#include "app/lib/domains/shared/managers/analytics_manager.hpp"
#include "app/lib/domains/shared/managers/banner_manager.hpp"
#include "app/lib/domains/shared/managers/realtime/sheet_realtime_manager.hpp"
#include "app/lib/domains/shared/managers/review_sheet_folders_manager.hpp"
#include "app/lib/domains/shared/managers/review_sheets_manager.hpp"
#include "app/lib/domains/shared/managers/scan_manager.hpp"
#include "app/lib/domains/shared/managers/user_manager.hpp"
#include "app/lib/domains/shared/models/review_sheet_folder.hpp"
#include "app/lib/domains/shared/network/repositories/feedback/feedback_repositories.hpp"
#include "app/lib/domains/shared/utils/clock_util.hpp"
#include "toolkit/async/delay.hpp"
#include "toolkit/async/spawn.hpp"
#include "toolkit/async/timer.hpp"
#include "toolkit/base/exception_text.hpp"
#include "toolkit/base/json.hpp"
#include "toolkit/base/logger.hpp"
#include "toolkit/base/preferences_store.hpp"
#include "toolkit/nav/modal_routes.hpp"
#include "toolkit/nav/navigator.hpp"
#include "toolkit/nav/router.hpp"
#include "toolkit/ui/animation/curves.hpp"
#include "toolkit/ui/app_lifecycle.hpp"
#include "toolkit/ui/build_context.hpp"
#include "toolkit/ui/scroll/scroll_controller.hpp"
#include "toolkit/ui/scroll/scrollable.hpp"
#include "toolkit/ui/state.hpp"
#include "toolkit/ui/widgets/animated_switcher.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/builders.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"
#include "toolkit/ui/widgets/scroll_view.hpp"
#include "toolkit/ui/widgets/stack.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace quorvel {

namespace sheet_view_detail {

using ReviewSheetsManagerPtr = std::shared_ptr<ReviewSheetsManager>;

// Looks at the global status only. build picks content or loader from the content part instead, so
// a sheet can be readable before it counts as done.
bool isDone(const ReviewSheet& sheet) { return sheet.globalStatus() == ReviewSheetGlobalStatus::done; }

// Callbacks handed to widgets or timers capture a weak pointer beside the raw this: the lock keeps
// the object alive for the call and mounted() tells whether its context may still be used.
// Coroutines that suspend do the same with retain(this).
class SheetViewScreenState final : public tk::State<SheetView>, public tk::WidgetsBindingObserver {
 public:
  // Opens the generation status sheet over the screen, once at a time, when
  // the screen is on top and its sheet is still generating (never for a
  // sheet written from scratch).
  void openStatusSheetIfNeeded() {
    // These tests are made again after the deferral, because several callers can pass here before
    // the first one has raised _isStatusSheetOpen.
    if (!mounted() || !_sheetsManager || !isRouteCurrent() || _isStatusSheetOpen) return;
    const auto sheet = _sheetsManager->selectedSheet();
    if (isDone(sheet) || sheet.isFromScratch()) return;
    tk::spawn(openStatusSheetAfterDeferral());
  }

  // Starts the refresh and returns at once, so the co_await in loadSequence does not wait for the
  // network and the opening time is updated without delay.
  tk::Future<void> fetchSheetIfNeeded() {
    tk::spawn(refreshSelectedSheetIfOnline());
    co_return;
  }

  // Skipped while a creation is pending or when the id is zero or below. The request names
  // last_opened_at alone, and updatedAt is handed over with its present value, so opening a sheet
  // is not presented as an edit.
  tk::Future<void> updateLastOpenedAt() {
    if (!_sheetsManager || _sheetsManager->pendingSheetCreation()) co_return;
    const auto id = _sheetsManager->selectedSheetId();
    if (!id || *id <= 0) co_return;
    const auto sheet = _sheetsManager->selectedSheet();
    co_await _sheetsManager->updateSheet(
        {"last_opened_at"}, sheet.copyWith(sheet.category(), {.lastOpenedAt = ClockUtil::nowLocal(),
                                                              .updatedAt = sheet.updatedAt()}));
  }

 protected:
  // Loading waits for the end of the first frame, so the sequence may open modals and read
  // providers outside the build phase. The screen can be gone by then, hence the weak pointer.
  void initState() override {
    _binding = &context().binding();
    _binding->addObserver(*this);
    _scrollListener = _scrollController.addListener([this] { onScroll(); });
    std::weak_ptr<tk::StateBase> weak = weak_from_this();
    _binding->addPostFrameCallback([weak, this](tk::Duration) {
      if (auto self = weak.lock(); self && mounted()) tk::spawn(loadSequence());
    });
  }

  // Undoes what initState and the load sequence registered. The manager fields stay null if the
  // sequence never ran or found no provider, so each release tests its own field first.
  void dispose() override {
    // The listener captures a raw this, so it must be removed before the state is destroyed.
    if (_sheetsManager && _sheetsManagerListener) _sheetsManager->removeListener(*_sheetsManagerListener);
    if (_realtimeSheetId && _realtimeManager) _realtimeManager->stopListeningSheetStatus(*_realtimeSheetId);
    if (_binding != nullptr) _binding->removeObserver(*this);
    // Leaving the screen stops any podcast playback.
    if (_studyModes) _studyModes->clearTrack();
    _feedbackPanelTimer.reset();
    _scrollController.removeListener(_scrollListener);
  }

  // Only the return to the foreground matters: the sheet is fetched again, as it may have changed
  // while the app was away. Before the load sequence has set the manager this ends without a
  // request.
  void didChangeAppLifecycleState(tk::AppLifecycleState state) override {
    if (state == tk::AppLifecycleState::resumed) tk::spawn(refreshSelectedSheetIfOnline());
  }

  // The order of the steps matters: PDF mode and a missing manager return early, then the
  // per-sheet state is synchronised, and only then are the widgets built from it. Anything that
  // would call setState or open a route goes through afterFrame, since neither may happen during a
  // build.
  tk::WidgetPtr build(tk::BuildContext& context) override {
    if (_viewState == SheetViewState::PDF) {
      auto* pdf = context.maybeRead<SheetPdfExportBuilder>();
      std::weak_ptr<tk::StateBase> weak = weak_from_this();
      auto onBack = [weak, this] {
        // The way back from the export view. _currentTab is left untouched, so the user returns to
        // the tab the export was opened from.
        if (auto self = weak.lock(); self && mounted()) setState([this] { _viewState = SheetViewState::sheet; });
      };
      // The provider may be absent or may give no view; both cases end in an empty box.
      if (pdf != nullptr) {
        if (auto view = pdf->sheetPdfExport(onBack)) return view;
      }
      return tk::SizedBox::shrink();
    }
    // Without a sheets manager (a shell without its data layer) there is nothing to show.
    if (context.maybeRead<ReviewSheetsManager>() == nullptr) return tk::SizedBox::shrink();
    // The body follows every notification of the sheets manager.
    auto& sheets = context.watch<ReviewSheetsManager>();
    const auto selectedId = sheets.selectedSheetId();
    const auto sheet = sheets.selectedSheet();
    const bool creationPending = sheets.pendingSheetCreation().has_value();
    std::weak_ptr<tk::StateBase> weak = weak_from_this();
    // The first test is needed because two empty optionals compare equal: with nothing pending and
    // nothing selected, the comparison alone would be true.
    if (sheets.pendingStatusSheetId() && sheets.pendingStatusSheetId() == selectedId) {
      afterFrame([this] { tryOpenPendingStatusSheetAfterReturn(); });
    }
    if (creationPending) afterFrame([this] { openStatusSheetIfNeeded(); });
    // Both syncs write fields directly, without setState, because they run inside the build that
    // uses the result. They must stay ahead of currentView, which reads _showFeedbackPanel and
    // _chapterKeys.
    syncFeedbackUiWithSelectedSheet(selectedId);
    syncChapterNavigationWithSelectedSheet(sheet);

    // Catches a sheet that becomes done while it is on screen. Once the panel has been shown for
    // this id, _feedbackShownSheetId stops later rebuilds from asking again.
    if (selectedId && _currentTab == SheetTabState::reviewSheet && !sheet.isFromScratch() && isDone(sheet) &&
        !_hasThumbsUp && !_showFeedbackPanel && _feedbackShownSheetId != selectedId) {
      afterFrame([this, selectedId] {
        // The selection can change between the build and the end of the frame; the panel must not
        // then appear for another sheet.
        if (currentSelectedId() == selectedId) showFeedbackPanelOnceForSheet();
      });
    }
    // Placed after the syncs, so that losing the selection still clears the feedback and chapter
    // state of the previous sheet.
    if (!selectedId && !creationPending) return tk::SizedBox::shrink();

    // A sheet whose content part is done while its global status is still in progress shows its
    // text here, with the status button below instead of the quiz one.
    const bool showContent = sheet.status().content() == CreationStatus::done || sheet.isFromScratch();
    // The two keys differ so that AnimatedSwitcher sees a new child and animates when the loader
    // gives way to the content. The tabs share the "content" key, so changing tab is not treated
    // as such a switch.
    tk::WidgetPtr contentArea =
        showContent ? tk::keyed(tk::ValueKey(std::string("content")), currentView(context, sheet))
                    : tk::keyed(tk::ValueKey(std::string("loader")), tk::WidgetPtr(SheetLoader()));
    auto list = tk::RefreshIndicator(
        {.onRefresh = [weak, this]() -> tk::Future<void> {
          // Pulling to refresh skips the connectivity test that the automatic refreshes make, so
          // the request is tried even when the app believes it is offline.
          if (auto self = weak.lock(); self && mounted()) return refreshSelectedSheet();
          return tk::Future<void>::value();
        }},
        tk::SingleChildScrollView(
            {.controller = &_scrollController},
            tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::stretch, .mainAxisSize = tk::MainAxisSize::min},
                       {SheetHeader(
                            sheet,
                            [weak, this](SheetTabState tab) {
                              if (auto self = weak.lock(); self && mounted()) onTabChanged(tab);
                            },
                            [weak, this] {
                              if (auto self = weak.lock(); self && mounted()) openPdfExport();
                            },
                            _currentTab),
                        tk::AnimatedSwitcher({.duration = std::chrono::milliseconds(300)}, contentArea)})));

    tk::WidgetList bottom;
    // The chapter, scroll-to-top and coach buttons belong to the text of the sheet, so the other
    // tabs leave the row out. The button below it is added on every tab.
    if (_currentTab == SheetTabState::reviewSheet) {
      bottom.push_back(tk::Padding(
          tk::EdgeInsets::all(14),
          tk::Row({}, {SheetContentChapterNavigationButton(_showChapterNavigation,
                                                           [weak, this] {
                                                             if (auto self = weak.lock(); self && mounted()) {
                                                               openChapterPicker();
                                                             }
                                                           }),
                       tk::SizedBox({.width = 8}),
                       SheetScrollToTopButton(_showScrollToTop,
                                              [weak, this] {
                                                if (auto self = weak.lock(); self && mounted()) scrollToTop();
                                              }),
                       tk::Spacer(), coachButton(context, sheet)})));
    }
    // A sheet written from scratch has no generation to follow, so it is treated like a finished
    // one and never gets the status button.
    if (isDone(sheet) || sheet.isFromScratch()) {
      const auto parts = SheetViewParts::of(context);
      if (parts.quizCta) {
        if (auto cta = parts.quizCta(sheet)) bottom.push_back(cta);
      }
    } else {
      bottom.push_back(SheetStatusCta([weak, this] {
        if (auto self = weak.lock(); self && mounted()) openStatusSheetIfNeeded();
      }));
    }
    return tk::Stack({.fit = tk::StackFit::expand},
                     {list, tk::Positioned({.left = 0, .right = 0, .bottom = 0},
                                           tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                                                       .mainAxisSize = tk::MainAxisSize::min},
                                                      std::move(bottom)))});
  }

 private:
  // Runs `fn` after this frame while the screen is still shown.
  void afterFrame(std::function<void()> fn) {
    // The lock and the mounted() test made here cover `fn` as well, which is why callers may pass
    // lambdas that capture a bare this.
    std::weak_ptr<tk::StateBase> weak = weak_from_this();
    _binding->addPostFrameCallback([weak, this, fn = std::move(fn)](tk::Duration) {
      if (auto self = weak.lock(); self && mounted()) fn();
    });
  }

  // A screen that is not inside a modal route has nothing that could cover it, so it counts as
  // current.
  bool isRouteCurrent() {
    auto* route = tk::ModalRoute::of(context());
    return route == nullptr || route->isCurrent();
  }

  // Empty until loadSequence has set the manager. Callers that find an id here may therefore use
  // _sheetsManager without testing it.
  std::optional<std::int64_t> currentSelectedId() const {
    return _sheetsManager ? _sheetsManager->selectedSheetId() : std::nullopt;
  }

  // Without a folders manager the lookup runs on an empty list, and callers then fall back to a
  // default colour if the result has none.
  ReviewSheetFolder folderOf(const ReviewSheet& sheet) {
    auto* folders = context().maybeRead<ReviewSheetFoldersManager>();
    return sheet.getFolder(folders != nullptr ? folders->folders() : std::vector<ReviewSheetFolder>{});
  }

  // Load sequence -----------------------------------------------------------

  tk::Future<void> loadSequence() {
    // Keeps the object alive across the suspensions below, but not mounted: the screen can close
    // during any wait, so mounted() is tested again after each one.
    auto self = retain(this);
    _sheetsManager = context().maybeReadShared<ReviewSheetsManager>();
    if (!_sheetsManager) co_return;
    _realtimeManager = context().maybeReadShared<SheetRealtimeManager>();
    _studyModes = context().maybeReadShared<StudyModeViews>();
    // Registered before the first wait, so that notifications sent while the creation is running
    // are already handled.
    _sheetsManagerListener = _sheetsManager->addListener([this] {
      if (mounted()) onSheetsManagerUpdate();
    });
    // Opened before waiting for the creation below, so that the status sheet can be on screen
    // while that work runs.
    if (_sheetsManager->pendingSheetCreation()) openStatusSheetIfNeeded();
    // The creation comes first because the refresh, the opening time and the realtime listening
    // all do nothing while one is pending.
    if (!co_await completePendingSheetCreationIfNeeded() || !mounted()) co_return;
    co_await promptFolderAssignmentIfNeeded();
    if (!mounted()) co_return;
    co_await fetchSheetIfNeeded();
    if (!mounted()) co_return;
    co_await updateLastOpenedAt();
    if (!mounted()) co_return;
    startSheetStatusRealtimeIfNeeded();
    openStatusSheetIfNeeded();
  }

  // False when the creation failed and the screen is leaving.
  tk::Future<bool> completePendingSheetCreationIfNeeded() {
    if (!_sheetsManager->pendingSheetCreation()) co_return true;
    // A local copy of the shared pointer keeps the manager alive across the wait, whatever happens
    // to the screen.
    auto manager = _sheetsManager;
    std::optional<ReviewSheet> created;
    try {
      created = co_await manager->completePendingSheetCreation(context().maybeReadShared<ScanManager>(),
                                                               tk::tr(context(), "common_untitled"));
    } catch (...) {
      // A completion that throws ends like one that gave no sheet.
      tk::Log::console("[SheetView] completePendingSheetCreation failed: {}",
                       tk::describeException(std::current_exception()));
      created.reset();
    }
    // Also false when the screen was closed during the wait, because the steps after this one need
    // its context.
    if (!mounted()) co_return false;
    if (!created) {
      // The banner needs the context of a mounted screen, so it is shown before leaving.
      manager->cancelPendingSheetCreation();
      BannerManager::show(context(), ReviewSheetsManager::kCreationErrorText, BannerType::error);
      leaveScreen();
      co_return false;
    }
    // Listens to the new id before the creation is finalised. startSheetStatusRealtimeIfNeeded
    // cannot do it at this point, since it returns early while a creation is pending.
    if (_realtimeManager) {
      _realtimeManager->listenSheetStatus(
          created->id(), {ReviewSheetStatusPart::metadata, ReviewSheetStatusPart::content, ReviewSheetStatusPart::training});
    }
    manager->finalizePendingSheetCreation(*created);
    if (auto* prompts = context().maybeRead<SheetsLibraryPrompts>()) {
      co_await prompts->promptSheetFolderAssignmentIfNeeded(context(), *created);
    }
    co_return true;
  }

  // Pops this screen together with whatever it shows above it (the status sheet).
  void leaveScreen() {
    // The route and navigator are looked up before anything is popped. With the status sheet open,
    // popUntil removes it and stops at this route, found by its address, and the last pop removes
    // the screen itself. With nothing above, popUntil removes nothing.
    auto* route = tk::ModalRoute::of(context());
    auto* navigator = tk::Navigator::maybeOf(context());
    if (navigator == nullptr) return;
    if (route != nullptr) navigator->popUntil([route](const tk::Route& r) { return &r == route; });
    navigator->pop();
  }

  tk::Future<void> promptFolderAssignmentIfNeeded() {
    if (_sheetsManager->pendingSheetCreation() || !_sheetsManager->selectedSheetId()) co_return;
    auto* prompts = context().maybeRead<SheetsLibraryPrompts>();
    if (prompts == nullptr) co_return;
    // The request is left for the prompt to consume; without one it does nothing.
    co_await prompts->promptSheetFolderAssignmentIfNeeded(context(), _sheetsManager->selectedSheet());
  }

  tk::Future<void> refreshSelectedSheetIfOnline() {
    // Tested before the context is read, because this coroutine is spawned from places that do not
    // wait for it.
    if (!mounted()) co_return;
    auto self = retain(this);
    auto* connectivity = context().maybeRead<ConnectivityStatus>();
    // Without a connectivity provider the app is taken to be online.
    if (connectivity != nullptr && connectivity->isOffline()) co_return;
    co_await refreshSelectedSheet();
  }

  tk::Future<void> refreshSelectedSheet() {
    auto manager = _sheetsManager;
    // The manager is null until the load sequence has run, and a sheet still being created is not
    // fetched.
    if (!manager || manager->pendingSheetCreation()) co_return;
    const auto id = manager->selectedSheetId();
    if (!id) co_return;
    co_await manager->getSheetByIdAndReplace(*id);
  }

  // Generation follow-up ----------------------------------------------------

  void startSheetStatusRealtimeIfNeeded() {
    // Runs on every manager notification, so it must be harmless to repeat. It tracks one sheet at
    // a time: with 5 tracked and 8 selected while generating, it stops 5 and listens to 8; once 8
    // is done, it stops 8 and clears the id.
    if (!mounted() || !_sheetsManager || !_realtimeManager || _sheetsManager->pendingSheetCreation()) return;
    const auto id = _sheetsManager->selectedSheetId();
    if (!id) return;
    const auto sheet = _sheetsManager->selectedSheet();
    if (sheet.isFromScratch() || isDone(sheet)) {
      if (_realtimeSheetId) {
        _realtimeManager->stopListeningSheetStatus(*_realtimeSheetId);
        // Clearing the id lets listening start again if the same sheet goes back to generating.
        _realtimeSheetId.reset();
      }
      return;
    }
    // Without this return, each notification about the tracked sheet would stop and restart its
    // own listening.
    if (_realtimeSheetId == id) return;
    if (_realtimeSheetId) _realtimeManager->stopListeningSheetStatus(*_realtimeSheetId);
    _realtimeManager->listenSheetStatus(*id, {ReviewSheetStatusPart::metadata, ReviewSheetStatusPart::content});
    _realtimeSheetId = id;
  }

  void onSheetsManagerUpdate() {
    startSheetStatusRealtimeIfNeeded();
    tryOpenStatusSheetFromManagerUpdate();
    detectSheetGenerationCompleted();
  }

  void tryOpenStatusSheetFromManagerUpdate() {
    const auto id = _sheetsManager->selectedSheetId();
    if (!id) return;
    // A pending request is no guarantee of opening: openStatusSheetIfNeeded still refuses a
    // finished sheet or one written from scratch.
    if (_sheetsManager->pendingStatusSheetId() == id) {
      openStatusSheetIfNeeded();
      return;
    }
    const auto sheet = _sheetsManager->selectedSheet();
    if (!isDone(sheet) && !sheet.isFromScratch()) openStatusSheetIfNeeded();
  }

  // Reacts to the change to done, not to the state of being done. Sheet 7 seen in progress and
  // then done sets the pop-up pending; selecting sheet 9, already done, does not, because the last
  // seen id was 7.
  void detectSheetGenerationCompleted() {
    const auto sheet = _sheetsManager->selectedSheet();
    // Must be worked out before the two fields below are overwritten with the present values.
    const bool completed = _lastSeenSheetId == sheet.id() && _lastSeenGlobalStatus == ReviewSheetGlobalStatus::inProgress;
    _lastSeenSheetId = sheet.id();
    _lastSeenGlobalStatus = sheet.globalStatus();
    if (completed && isDone(sheet)) {
      _reviewPopUpPending = true;
      openReviewPopUpIfPending();
    }
  }

  void openReviewPopUpIfPending() {
    // While the status sheet is open the request stays pending; openStatusSheetAfterDeferral calls
    // this again once that sheet closes.
    if (!mounted() || !_reviewPopUpPending || _isStatusSheetOpen) return;
    // Cleared before the prompt is opened, so one completion leads to one request at most.
    _reviewPopUpPending = false;
    if (auto* prompts = context().maybeRead<SheetsLibraryPrompts>()) prompts->openReviewPopUpIfNeeded(context());
  }

  void tryOpenPendingStatusSheetAfterReturn() {
    const auto id = currentSelectedId();
    if (id && _sheetsManager->pendingStatusSheetId() == id) openStatusSheetIfNeeded();
  }

  tk::Future<void> openStatusSheetAfterDeferral() {
    auto self = retain(this);
    // The zero delay leaves the current call stack, which may be a manager notification, before a
    // route is pushed. The state can change meanwhile, so the conditions are tested again.
    co_await tk::delay(std::chrono::milliseconds(0));
    if (!mounted() || _isStatusSheetOpen || !isRouteCurrent()) co_return;
    // Raised before the wait and before the manager is touched, so a second deferred call or a
    // notification from here on finds it set and opens nothing.
    _isStatusSheetOpen = true;
    _sheetsManager->clearPendingStatusSheetPresentation();
    auto manager = _sheetsManager;
    co_await tk::showModalBottomSheet<bool>(
        context(), {.builder =
                        [manager](tk::BuildContext&) -> tk::WidgetPtr {
                          // Rebuilds on every notification and reads the selected sheet each time,
                          // so progress shows while it is open. The builder captures the manager
                          // and not this state.
                          return tk::ListenableBuilder(tk::ListenableRef(*manager), [manager](tk::BuildContext&) {
                            return tk::WidgetPtr(SheetStatusSheet(manager->selectedSheet()));
                          });
                        },
                    .isScrollControlled = true,
                    .name = "sheetStatus"});
    if (!mounted()) co_return;
    _isStatusSheetOpen = false;
    // A generation that ended while the status sheet was open has left its pop-up waiting; this is
    // where it gets shown.
    openReviewPopUpIfPending();
  }

  // Tabs and views ------------------------------------------------------------

  tk::WidgetPtr currentView(tk::BuildContext& context, const ReviewSheet& sheet) {
    switch (_currentTab) {
      case SheetTabState::reviewSheet: {
        // Stays null when the panel is hidden or no builder is supplied, and is passed to
        // SheetContent as it is.
        tk::WidgetPtr feedback;
        if (_showFeedbackPanel) {
          const auto parts = SheetViewParts::of(context);
          if (parts.feedbackInline) {
            std::weak_ptr<tk::StateBase> weak = weak_from_this();
            feedback = parts.feedbackInline(
                [weak, this] {
                  if (auto self = weak.lock(); self && mounted()) tk::spawn(onFeedbackPositive());
                },
                [weak, this] {
                  if (auto self = weak.lock(); self && mounted()) onFeedbackNegative();
                },
                _hasThumbsUp);
          }
        }
        return SheetContent(sheet, feedback, _chapterKeys, _contentMainKey);
      }
      case SheetTabState::memoCards:
        // _studyModes is null until the load sequence has run, and stays so without a provider;
        // the tab is then an empty box.
        if (_studyModes) return _studyModes->sheetCards();
        break;
      case SheetTabState::podcast:
        if (_studyModes) return _studyModes->sheetPodcast(sheet);
        break;
    }
    return tk::SizedBox::shrink();
  }

  void onTabChanged(SheetTabState tab) {
    // Playback stops when the user leaves the podcast tab. Choosing that tab again while on it
    // keeps the track.
    if (tab != SheetTabState::podcast && _currentTab == SheetTabState::podcast && _studyModes) _studyModes->clearTrack();
    // The tab must be set before the feedback check, which reads _currentTab and refuses any other
    // tab.
    setState([&] { _currentTab = tab; });
    if (tab == SheetTabState::reviewSheet) maybeShowFeedbackPanelImmediately();
  }

  void openPdfExport() {
    if (_currentTab == SheetTabState::podcast && _studyModes) _studyModes->clearTrack();
    // Without the export view there would be no way back from an empty screen.
    if (context().maybeRead<SheetPdfExportBuilder>() == nullptr) return;
    setState([this] { _viewState = SheetViewState::PDF; });
  }

  tk::WidgetPtr coachButton(tk::BuildContext& context, const ReviewSheet& sheet) {
    auto* builder = context.maybeRead<CoachHelpButtonBuilder>();
    if (builder == nullptr) return tk::SizedBox::shrink();
    auto* users = context.maybeRead<UserManager>();
    // The fallback coach is used when there is no user manager or its profile is not loaded.
    const Coach coach = users != nullptr && users->userProfile() ? users->userProfile()->coach() : Coach::ilke;
    const auto folder = folderOf(sheet);
    auto* element = &context;
    // The callback holds copies of the folder and the sheet, so a tap passes the coach route the
    // values this button was built with.
    auto button = builder->coachHelpBtn(coach, largeGradient(folder.colorInfo().value_or(FolderColor::mimosa)),
                                        [element, folder, sheet] {
                                          if (auto* router = tk::Router::maybeOf(*element)) {
                                            tk::spawn(router->pushNamed<bool>(
                                                "sheetsSheetCoach", tk::ExtraMap{{"folder", folder}, {"sheet", sheet}}));
                                          }
                                        });
    return button ? button : tk::WidgetPtr(tk::SizedBox::shrink());
  }

  // Chapters and scrolling ------------------------------------------------------

  void syncChapterNavigationWithSelectedSheet(const ReviewSheet& sheet) {
    // Runs on every build. Without this test each build would make new keys and the chapter
    // widgets would lose their identity. The content is compared as well as the id, because a
    // sheet being generated keeps its id while its text goes from empty to filled.
    if (_chaptersSheetId == sheet.id() && _chaptersContent == sheet.content().value_or("")) return;
    _chaptersSheetId = sheet.id();
    _chaptersContent = sheet.content().value_or("");
    // Hidden until the next scroll event measures the offset against the new chapters.
    _showChapterNavigation = false;
    _chapters = sheetContentParseChapters(sheet.content()).chapters;
    // Each default-made key is a new one.
    _chapterKeys.clear();
    // One key per chapter at the same index; scrollToChapter relies on this match.
    _chapterKeys.resize(_chapters.size());
  }

  void openChapterPicker() {
    // With fewer than two chapters there is nothing to choose between;
    // updateChapterNavigationVisibility uses the same limit for the button.
    if (_chapters.size() < 2 || !_sheetsManager) return;
    const auto folder = folderOf(_sheetsManager->selectedSheet());
    std::weak_ptr<tk::StateBase> weak = weak_from_this();
    tk::spawn(showSheetContentChapterPickerBottomSheet(context(), _chapters,
                                                       folder.colorInfo().value_or(FolderColor::mimosa),
                                                       [weak, this](std::size_t index) {
                                                         if (auto self = weak.lock(); self && mounted()) {
                                                           tk::spawn(scrollToChapter(index));
                                                         }
                                                       }));
  }

  tk::Future<void> scrollToChapter(std::size_t index) {
    if (index >= _chapterKeys.size()) co_return;
    auto self = retain(this);
    // A collapsed chapter is opened first. The zero delay and the frame that follows let the new
    // layout settle, so that the scroll aims at the final position.
    if (auto* main = _contentMainKey.currentState()) main->ensureChapterExpanded(index);
    co_await tk::delay(std::chrono::milliseconds(0));
    if (!mounted()) co_return;
    const auto key = _chapterKeys[index];
    afterFrame([key] {
      auto* target = key.currentContext();
      // The chapter may have left the tree by the end of the frame, for instance after a tab
      // change.
      if (target == nullptr) return;
      tk::spawn(tk::Scrollable::ensureVisible(*target, {.alignment = 0.05,
                                                        .duration = std::chrono::milliseconds(350),
                                                        .curve = tk::Curves::easeOutCubic}));
    });
    // A post-frame callback waits for a frame, and none is due if nothing needs rebuilding, as
    // with a chapter that was already open. Asking for one makes sure the scroll starts.
    context().binding().scheduleFrame();
  }

  void scrollToTop() {
    // The controller has nothing to animate until a scroll view is attached to it.
    if (!_scrollController.hasClients()) return;
    tk::spawn(_scrollController.animateTo(0, std::chrono::milliseconds(400), tk::Curves::easeOutCubic));
  }

  void onScroll() {
    if (!mounted()) return;
    updateChapterNavigationVisibility();
    updateScrollToTopVisibility();
    // The flag is raised only when every condition below holds, so scrolling through a sheet that
    // is still generating does not use up its one trigger.
    if (_feedbackPanelTriggered || !_sheetsManager) return;
    const auto sheet = _sheetsManager->selectedSheet();
    if (!sheet.isFromScratch() && isDone(sheet) && _currentTab == SheetTabState::reviewSheet && !_hasThumbsUp) {
      _feedbackPanelTriggered = true;
      scheduleFeedbackPanel();
    }
  }

  void updateChapterNavigationVisibility() {
    if (_currentTab == SheetTabState::reviewSheet && _chapters.size() >= 2 && _scrollController.hasClients()) {
      const bool visible = _scrollController.offset() >= SheetView::kChapterNavigationOffset;
      // Scroll events come in quick succession, so setState is called only when the offset crosses
      // the limit, not on each event.
      if (visible != _showChapterNavigation) setState([&] { _showChapterNavigation = visible; });
    } else if (_showChapterNavigation) {
      // Takes the button away when the tab has changed or the chapters are too few.
      setState([this] { _showChapterNavigation = false; });
    }
  }

  void updateScrollToTopVisibility() {
    if (!_scrollController.hasClients()) return;
    // Tracked on every tab, although build places the button on the review sheet tab alone.
    const bool visible = _scrollController.offset() >= SheetView::kScrollToTopOffset;
    if (visible != _showScrollToTop) setState([&] { _showScrollToTop = visible; });
  }

  // Feedback panel ------------------------------------------------------------

  void syncFeedbackUiWithSelectedSheet(std::optional<std::int64_t> id) {
    // The flag makes the first call go through even with no selection, when the empty id would
    // already equal the initial _feedbackSheetId.
    if (id == _feedbackSheetId && _feedbackSynced) return;
    _feedbackSynced = true;
    _feedbackSheetId = id;
    _feedbackPanelTimer.reset();
    _feedbackPanelTriggered = false;
    _showFeedbackPanel = false;
    afterFrame([this, id] {
      // If another sheet was selected before the frame ended, its own callback takes over and this
      // one must not touch the state.
      if (_feedbackSheetId != id) return;
      _hasThumbsUp = false;
      if (!id) return;
      loadInlineFeedbackThumbsUpStateForSheet(*id);
      // Runs after the stored likes are loaded, so that a sheet already liked is refused by
      // feedbackPanelAllowed and not logged as a new showing.
      if (mounted() && currentSelectedId() == id) showFeedbackPanelOnceForSheet();
    });
  }

  void loadInlineFeedbackThumbsUpStateForSheet(std::int64_t id) {
    if (!_sheetsManager) return;
    // A sheet written from scratch takes no feedback, so both flags are cleared without reading
    // the preferences.
    if (_sheetsManager->selectedSheet().isFromScratch()) {
      setState([this] {
        _hasThumbsUp = false;
        _showFeedbackPanel = false;
      });
      return;
    }
    const auto ids = thumbsUpIds();
    if (currentSelectedId() != id) return;
    // The stored ids are text, so the number is converted before the search: 42 is looked up as
    // "42".
    const bool has = std::find(ids.begin(), ids.end(), std::to_string(id)) != ids.end();
    setState([&] {
      _hasThumbsUp = has;
      // A sheet already liked shows the panel in its thumbs-up state.
      if (has) _showFeedbackPanel = true;
    });
  }

  std::vector<std::string> thumbsUpIds() {
    auto* preferences = context().maybeRead<tk::PreferencesStore>();
    // A missing store and a key that was never written both give an empty list, meaning that no
    // sheet is liked.
    if (preferences == nullptr) return {};
    return preferences->getStringList(SheetView::kThumbsUpIdsKey).value_or(std::vector<std::string>{});
  }

  // The common rule for showing the panel at once: a finished, generated sheet on the review sheet
  // tab that has not been liked.
  bool feedbackPanelAllowed() {
    if (!mounted() || !_sheetsManager) return false;
    const auto id = currentSelectedId();
    if (!id) return false;
    const auto sheet = _sheetsManager->selectedSheet();
    return !sheet.isFromScratch() && isDone(sheet) && _currentTab == SheetTabState::reviewSheet && !_hasThumbsUp;
  }

  void maybeShowFeedbackPanelImmediately() {
    if (!feedbackPanelAllowed()) return;
    const auto id = currentSelectedId();
    // Raising the flag and dropping the timer keep a scroll from bringing up, and logging, the
    // same panel a second time.
    _feedbackPanelTriggered = true;
    _feedbackPanelTimer.reset();
    _feedbackShownSheetId = id;
    // Logged even if the panel is already visible. Callers that could repeat themselves within a
    // frame go through showFeedbackPanelOnceForSheet instead.
    logFeedbackPanelShown(id.value_or(0));
    if (!_showFeedbackPanel) setState([this] { _showFeedbackPanel = true; });
  }

  // The two checks after a frame that shows the panel of a newly selected
  // sheet both land on the same frame: the first shows and logs it, the other
  // would only log it again.
  void showFeedbackPanelOnceForSheet() {
    if (_feedbackShownSheetId == currentSelectedId() && _showFeedbackPanel) return;
    maybeShowFeedbackPanelImmediately();
  }

  void scheduleFeedbackPanel() {
    // Any earlier timer is dropped first, so at most one showing is waiting.
    _feedbackPanelTimer.reset();
    const auto id = currentSelectedId();
    if (!id || _sheetsManager->selectedSheet().isFromScratch()) return;
    std::weak_ptr<tk::StateBase> weak = weak_from_this();
    _feedbackPanelTimer.emplace(tk::Timer::once(SheetView::kFeedbackPanelDelay, [weak, this, id] {
      auto self = weak.lock();
      // The user may have closed the screen, changed sheet or tab, or liked the sheet during the
      // delay, so all of it is tested again before anything is logged or shown.
      if (!self || !mounted() || currentSelectedId() != id || _hasThumbsUp ||
          _currentTab != SheetTabState::reviewSheet) {
        return;
      }
      logFeedbackPanelShown(*id);
      setState([this] { _showFeedbackPanel = true; });
    }));
  }

  static void logFeedbackPanelShown(std::int64_t id) {
    AnalyticsManager::instance().logEvent("sheet_feedback_panel_shown", Json{{"sheet_id", id}});
  }

  tk::Future<void> onFeedbackPositive() {
    // The flag is raised before anything is sent, so a second tap ends here and does not send the
    // feedback twice.
    if (!mounted() || _hasThumbsUp) co_return;
    auto self = retain(this);
    // Updates the panel right away, without waiting for the repository.
    setState([this] { _hasThumbsUp = true; });
    persistThumbsUpForCurrentSheet();
    if (!mounted()) co_return;
    const auto sheet = _sheetsManager->selectedSheet();
    if (auto repository = context().maybeReadShared<SheetFeedbackRepository>()) {
      FeedbackInput input{.reviewSheetId = sheet.id(),
                          .satisfaction = SheetFeedbackSatisfaction::good,
                          .sheetName = sheet.name(),
                          .sheetSource = sheet.source()};
      if (auto* users = context().maybeRead<UserManager>()) {
        // The profile and the user are read separately and both are optional; the feedback goes
        // out without the fields that cannot be filled.
        if (const auto& profile = users->userProfile()) {
          input.email = profile->email();
          input.lang = profile->lang();
          input.schoolClass = profile->schoolClass();
          input.schoolCursus = profile->schoolCursus();
          input.schoolStudyLevel = profile->schoolStudyLevel();
        }
        if (const auto user = users->user()) input.userId = user->id;
      }
      // Sent without waiting; a failure is only logged by the repository.
      tk::spawn(repository->createFeedback(std::move(input)));
    }
    // Logged whether or not a feedback repository was found. A thumbs-up carries no tags and no
    // text, hence the fixed values.
    AnalyticsManager::instance().logEvent("sheet_feedback_sent", Json{{"satisfaction", "good"},
                                                                      {"sheet_id", sheet.id()},
                                                                      {"tags", Json::array()},
                                                                      {"has_free_text", false}});
  }

  void persistThumbsUpForCurrentSheet() {
    const auto id = currentSelectedId();
    auto* preferences = context().maybeRead<tk::PreferencesStore>();
    if (!id || preferences == nullptr) return;
    auto ids = thumbsUpIds();
    const auto text = std::to_string(*id);
    // Keeps each id in the list once. Liking sheet 42 turns ["7"] into ["7", "42"], and liking it
    // again writes the same list.
    if (std::find(ids.begin(), ids.end(), text) == ids.end()) ids.push_back(text);
    preferences->setStringList(SheetView::kThumbsUpIdsKey, ids);
  }

  // Opens the feedback route and changes no flag here, so the panel is still there when the user
  // comes back.
  void onFeedbackNegative() {
    if (auto* router = tk::Router::maybeOf(context())) tk::spawn(router->pushNamed<bool>("sheetsSheetFeedback"));
  }

  // Set in initState and kept, so that dispose and afterFrame need not go through the context for
  // it.
  tk::WidgetsBinding* _binding = nullptr;
  tk::ScrollController _scrollController;
  tk::ChangeNotifier::ListenerId _scrollListener = 0;
  // Gives scrollToChapter access to the state of the main content, so it can expand a chapter from
  // outside.
  tk::GlobalKey<SheetContentMainState> _contentMainKey;
  std::vector<tk::GlobalKey<>> _chapterKeys;
  std::vector<SheetContentChapter> _chapters;
  std::optional<std::int64_t> _chaptersSheetId;
  // The text _chapters was parsed from; an absent content is stored as an empty string.
  std::string _chaptersContent;
  bool _showChapterNavigation = false;
  bool _showScrollToTop = false;
  std::optional<tk::Timer> _feedbackPanelTimer;
  // Set once the panel has been shown or scheduled for the current sheet, and reset when the
  // selection changes.
  bool _feedbackPanelTriggered = false;
  bool _showFeedbackPanel = false;
  bool _hasThumbsUp = false;
  bool _feedbackSynced = false;
  // The sheet the feedback fields describe at present. _feedbackShownSheetId differs from it in
  // being set only when the panel is shown at once, and in surviving a change of selection.
  std::optional<std::int64_t> _feedbackSheetId;
  std::optional<std::int64_t> _feedbackShownSheetId;
  bool _isStatusSheetOpen = false;
  // Together with the status below, this is what the previous notification saw; both are empty
  // before the first one, so that one can never count as a completion.
  std::optional<std::int64_t> _lastSeenSheetId;
  std::optional<ReviewSheetGlobalStatus> _lastSeenGlobalStatus;
  bool _reviewPopUpPending = false;
  // Empty when startSheetStatusRealtimeIfNeeded is tracking no sheet. dispose uses it to stop the
  // listening.
  std::optional<std::int64_t> _realtimeSheetId;
  std::optional<tk::ChangeNotifier::ListenerId> _sheetsManagerListener;
  // This and the two pointers below are filled by loadSequence and remain null until then. Sharing
  // ownership lets dispose still call them.
  ReviewSheetsManagerPtr _sheetsManager;
  std::shared_ptr<SheetRealtimeManager> _realtimeManager;
  std::shared_ptr<StudyModeViews> _studyModes;
  SheetTabState _currentTab = SheetTabState::reviewSheet;
  SheetViewState _viewState = SheetViewState::sheet;
};

}  // namespace sheet_view_detail

// The state must be owned by a shared_ptr from the start, because its callbacks rely on
// weak_from_this().
std::shared_ptr<tk::StateBase> SheetView::createState() const {
  return std::make_shared<sheet_view_detail::SheetViewScreenState>();
}

}  // namespace quorvel

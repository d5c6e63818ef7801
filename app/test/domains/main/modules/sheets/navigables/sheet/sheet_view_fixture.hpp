/*
 * Sets up the sheet screen for widget tests and gives them the handles to drive it. SetUp builds
 * the managers, the router and the translations; a test then usually calls hold to fill and select
 * the manager's sheets, and openScreen to mount the app and push the screen. From there pushFrame
 * plays a change of a row, and bannerTexts, statusSheetShown and the recorders tell what the
 * screen did. The providers hand the tree the same shared objects the test holds, so a change made
 * on either side is seen by the other.
 */
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_view.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_view_parts.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_status_sheet.hpp"
#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/enums/creation_status.hpp"
#include "app/lib/domains/shared/managers/realtime/sheet_realtime_manager.hpp"
#include "app/lib/domains/shared/managers/review_sheet_folders_manager.hpp"
#include "app/lib/domains/shared/managers/review_sheets_manager.hpp"
#include "app/lib/domains/shared/managers/scan_manager.hpp"
#include "app/lib/domains/shared/ui/components/containers/custom_banner.hpp"
#include "app/test/domains/shared/ui/components/themed_test_app.hpp"
#include "app/test/support/sheet_view_neighbours.hpp"
#include "app/test/support/sheets_manager_fixture.hpp"
#include "toolkit/base/in_memory_preferences_store.hpp"
#include "toolkit/l10n/in_memory_translation_loader.hpp"
#include "toolkit/l10n/localizations.hpp"
#include "toolkit/nav/router.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/provider/provider_scope.hpp"
#include "toolkit/ui/widgets/builders.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/text.hpp"
#include "toolkit/testing/matchers.hpp"

namespace quorvel::testing {

// SetUp serves this JSON under "fr-FR", which is both the one supported locale and the fallback,
// so no other language can fill in a key that is absent here.
inline constexpr const char* kSheetViewTranslations = R"({
  "common_untitled": "Sans titre",
  "sheet_status_cta_in_progress": "Création {progressionCount}/{progressionSteps}",
  "sheet_status_cta_failed": "La création a échoué",
  "sheet_toggle_review_sheet": "Fiche",
  "sheet_toggle_memo_cards": "Cartes",
  "Podcast": "Podcast",
  "sheet_content_creation": "Ta fiche arrive",
  "sheet_content_chapter_picker_title": "Chapitres",
  "sheet_content_fromscratch_empty_title": "Fiche vide",
  "sheet_content_fromscratch_empty_desc": "Écris ta fiche",
  "sheet_content_fromscratch_empty_button": "Écrire"
})";

// "/sheets" with the sheet screen under it and the pages it opens by name,
// and "/other", a page that covers it.
inline std::vector<tk::RouteNode> sheetViewTestRoutes() {
  // The returned builder copies the text because the router runs it after this function has
  // returned; a captured reference would dangle by then.
  auto text = [](std::string t) {
    return [t](tk::BuildContext&, const tk::RouterState&) { return tk::WidgetPtr(tk::Text(t)); };
  };
  // A child path has no leading slash and is joined to its parent's, which puts the screen at
  // "/sheets/sheet" and its feedback page at "/sheets/sheet/sheetFeedback".
  return {tk::PathRoute{.path = "/sheets",
                        .builder = text("sheets home"),
                        .routes = {tk::PathRoute{.path = "sheet",
                                                 .name = "sheetsSheet",
                                                 .builder = [](tk::BuildContext&, const tk::RouterState&) {
                                                   // No id is passed to the screen: it reads its sheet
                                                   // from the provided managers, so the tests select a
                                                   // sheet or schedule a creation before they open it.
                                                   return tk::WidgetPtr(SheetView());
                                                 },
                                                 .routes = {tk::PathRoute{.path = "sheetFeedback",
                                                                          .name = "sheetsSheetFeedback",
                                                                          .builder = text("feedback view")},
                                                            tk::PathRoute{.path = "sheetCoach",
                                                                          .name = "sheetsSheetCoach",
                                                                          .builder = text("coach view")}}}}},
          tk::PathRoute{.path = "/other", .builder = text("other page")}};
}

// The sheet screen at "/sheets/sheet" over the real sheets, folders and
// realtime managers on the scripted backend (realtime rows from in-test
// stream controllers), with recording neighbours, on the widget tester's
// fake clock. "/sheets" is a plain page under it; "/other" covers it.
class SheetViewFixture : public SheetsManagerFixture {
 protected:
  // What showPage shows; declared before the tester, which refers to it.
  tk::ValueNotifier<tk::WidgetPtr> page{tk::WidgetPtr(tk::SizedBox({}))};
  // Set by the first showPage, which mounts the tree; later calls then only change the notifier
  // and run a frame.
  bool pageShown = false;
  // Members are destroyed in reverse order of declaration, so page is still alive while the tester
  // lets go of the tree that listens to it.
  tk::testing::WidgetTester tester;
  // The screen's own preferences, kept apart from the store that the translations get in SetUp.
  std::shared_ptr<tk::InMemoryPreferencesStore> viewPrefs = std::make_shared<tk::InMemoryPreferencesStore>();
  // Null until SetUp has run, like the other managers, the translations and the router.
  std::shared_ptr<ReviewSheetsManager> sheets;
  std::shared_ptr<ReviewSheetFoldersManager> folders;
  std::shared_ptr<SheetRealtimeManager> realtime;
  std::shared_ptr<ScanManager> scans;
  // One controller per opening, grouped by sheet id in order of opening. A sheet that is followed
  // again gets a new controller at the back, the one pushFrame writes to.
  std::map<std::int64_t, std::vector<tk::StreamController<platform::supabase::Rows>>> streams;
  // Sheet ids in the order their streams were opened, repeats included, so a needless second
  // subscription shows up as an extra entry.
  std::vector<std::int64_t> streamOpenings;
  std::shared_ptr<tk::Localizations> l10n;
  std::shared_ptr<tk::Router> router;
  // The recorders exist from construction, unlike the managers, so SetUp can wire them and a test
  // can read or change them at any point.
  std::shared_ptr<RecordingStudyModeViews> studyModes = std::make_shared<RecordingStudyModeViews>();
  std::shared_ptr<RecordingPdfExport> pdf = std::make_shared<RecordingPdfExport>();
  std::shared_ptr<RecordingCoachButton> coach = std::make_shared<RecordingCoachButton>();
  std::shared_ptr<RecordingSheetsLibraryPrompts> prompts = std::make_shared<RecordingSheetsLibraryPrompts>();
  std::shared_ptr<RecordingUrlSharer> sharer = std::make_shared<RecordingUrlSharer>();
  std::shared_ptr<RecordingWebConnectSheet> webConnect = std::make_shared<RecordingWebConnectSheet>();
  // A test flips its offline flag while the screen is mounted; the screen holds the same object
  // and sees the new value at its next check.
  std::shared_ptr<FixedConnectivity> connectivity = std::make_shared<FixedConnectivity>();
  std::shared_ptr<SheetViewParts> parts = std::make_shared<SheetViewParts>();
  std::vector<bool> feedbackPanels;  // the thumbs-up flag of each panel built
  // What the header gave the options sheet when it last opened it.
  std::vector<std::int64_t> optionsSheetsOpened;
  // The callbacks of the latest opening, for a test to call as the options sheet would. Both are
  // empty until then, and calling an empty std::function throws std::bad_function_call.
  std::function<void()> optionsClose;
  std::function<void()> optionsOpenPdf;

  // The order matters: the realtime manager and the prompts recorder both take the sheets manager,
  // so makeSheets has to come before them, and it is virtual so that a derived fixture can swap
  // the manager before anything refers to it.
  void SetUp() override {
    // The tester keeps its own fake clock, so it starts from the fixture's time to put both on one
    // timeline.
    tester.clock().setWallTime(clock.now());
    signIn("access-1", 24 * 3600);
    sheets = makeSheets();
    folders = ReviewSheetFoldersManager::create({.client = client(), .offlineCache = cache});
    // The manager calls this each time it opens a stream. The id is logged first, then a fresh
    // controller is added and its stream returned, so every subscription can be fed separately.
    realtime = SheetRealtimeManager::create(sheets, [this](std::int64_t id) {
      streamOpenings.push_back(id);
      streams[id].emplace_back();
      return streams[id].back().stream();
    });
    scans = ScanManager::create(client(), std::filesystem::temp_directory_path());
    // Assigned here because the recorder is built with the fixture, before any sheets manager
    // exists.
    prompts->sheets = sheets;
    // Shows nothing: it notes which sheet was asked for and keeps the two callbacks, so a test can
    // go through closing or opening the PDF without the real options sheet.
    parts->openOptionsSheet = [this](tk::BuildContext&, const ReviewSheet& sheet, std::function<void()> onClose,
                                     std::function<void()> onOpenPdf) {
      optionsSheetsOpened.push_back(sheet.id());
      optionsClose = std::move(onClose);
      optionsOpenPdf = std::move(onOpenPdf);
    };
    // Two tappable labels take the place of the feedback panel. The flag is logged on every build,
    // so a rebuild adds an entry even when the flag has not changed.
    parts->feedbackInline = [this](std::function<void()> onPositive, std::function<void()> onNegative,
                                   bool hasThumbsUp) -> tk::WidgetPtr {
      feedbackPanels.push_back(hasThumbsUp);
      return tk::Row({}, {tk::GestureDetector({.onTap = std::move(onPositive)}, tk::Text("thumbs up")),
                          tk::GestureDetector({.onTap = std::move(onNegative)}, tk::Text("thumbs down"))});
    };
    l10n = tk::Localizations::create(
        {.supportedLocales = {tk::Locale("fr", "FR")}, .fallbackLocale = tk::Locale("fr", "FR")},
        std::make_shared<tk::InMemoryTranslationLoader>(
            std::map<std::string, std::string>{{"fr-FR", kSheetViewTranslations}}),
        std::make_shared<tk::InMemoryPreferencesStore>());
    tester.setLocales({tk::Locale("fr", "FR")});
    l10n->init({tk::Locale("fr", "FR")}).ignore();
    router = tk::Router::create({.routes = sheetViewTestRoutes(), .initialLocation = "/sheets"});
    // Runs the asynchronous work started above, including the init whose future was ignored, so
    // the translations are ready before the first frame.
    tester.idle();
  }

  // The manager the screen reads; a test may make its own first.
  virtual std::shared_ptr<ReviewSheetsManager> makeSheets() { return makeManager(); }

  // Each recorder is registered under the interface the screen looks up, not under its own type.
  // Valid only after SetUp, since the managers are null before it.
  std::vector<tk::ProviderEntry> providers() {
    return {tk::Provide<ReviewSheetsManager>::value(sheets), tk::Provide<ReviewSheetFoldersManager>::value(folders),
            tk::Provide<SheetRealtimeManager>::value(realtime), tk::Provide<ScanManager>::value(scans),
            tk::Provide<tk::PreferencesStore>::value(viewPrefs), tk::Provide<ConnectivityStatus>::value(connectivity),
            tk::Provide<StudyModeViews>::value(studyModes), tk::Provide<SheetPdfExportBuilder>::value(pdf),
            tk::Provide<CoachHelpButtonBuilder>::value(coach), tk::Provide<SheetsLibraryPrompts>::value(prompts),
            tk::Provide<UrlSharer>::value(sharer), tk::Provide<WebConnectSheetLauncher>::value(webConnect),
            tk::Provide<SheetViewParts>::value(parts)};
  }

  // The app on "/sheets", then the sheet screen pushed and its first frames run.
  void openScreen() {
    tester.pumpWidget(tk::ProviderScope(providers(), themedTestApp(tk::ThemeMode::light,
                                                                   tk::LocalizationsScope(l10n, router->view()))));
    tester.pump();
    router->push("/sheets/sheet").ignore();
    // The second frame lets work run that the screen defers out of its first build; the tests
    // expect the status sheet to be open as soon as this method returns.
    tester.pump();
    tester.pump();
  }

  // `widget` alone, at the bottom of the screen, under the same providers;
  // later calls rebuild it as its parent would.
  void showPage(tk::WidgetPtr widget) {
    // The value is set before the branch, so the first call mounts the tree with the widget
    // already in place and a later one reaches the mounted builder through the notifier.
    page.setValue(std::move(widget));
    if (pageShown) {
      tester.pump();
      return;
    }
    pageShown = true;
    auto* held = &page;
    tester.pumpWidget(tk::ProviderScope(
        providers(), themedTestApp(tk::ThemeMode::light,
                                   tk::LocalizationsScope(l10n, tk::ValueListenableBuilder<tk::WidgetPtr>(
                                                                    *held, [](tk::BuildContext&, const tk::WidgetPtr& w) {
                                                                      return tk::WidgetPtr(tk::Align(
                                                                          {.alignment = tk::Alignment::bottomCenter()}, w));
                                                                    })))));
    tester.pump();
  }

  // The manager's list from these sheets, the first selected.
  void hold(std::vector<ReviewSheet> list, std::optional<std::int64_t> selected = std::nullopt) {
    // The sheets go through the manager's real fetch: they are turned back into rows, queued as a
    // 200 answer, then loaded. The answer has to be queued before fetchSheets sends its request.
    std::vector<Json> rows;
    for (const auto& s : list) rows.push_back(s.toJson());
    http->enqueue(Answer::json(200, nlohmann::json(Json(rows))));
    auto loaded = sheets->fetchSheets();
    tester.idle();
    // ASSERT_TRUE returns from the function it stands in, which is why hold returns void; get() is
    // then reached only with a finished load.
    ASSERT_TRUE(loaded.isDone());
    loaded.get();
    // The list must not be empty, even when an id is given: the argument of value_or is evaluated
    // in either case, so front() is always called.
    sheets->selectSheet(selected.value_or(list.front().id()));
    // Drops the load's own request, so that later counts such as sheetReads start from zero.
    http->clearLog();
  }

  // The test row as a sheet of this source, content and statuses.
  static ReviewSheet sheetWith(std::int64_t id, std::int64_t source, std::optional<std::string> content,
                               CreationStatus contentStatus = CreationStatus::done,
                               CreationStatus metadataStatus = CreationStatus::done) {
    // Starts from the shared test row and replaces only the keys below. A missing content becomes
    // JSON null, which is not the same as an empty string, and with the default statuses the sheet
    // counts as fully generated.
    auto row = sheetRow();
    row["id"] = id;
    row["source"] = source;
    row["content"] = content ? Json(*content) : Json(nullptr);
    row["status"] = Json{{"content", code(contentStatus)},
                         {"metadata", code(metadataStatus)},
                         {"training", code(CreationStatus::notStarted)},
                         {"memo_cards", code(CreationStatus::notStarted)}};
    return ReviewSheet::fromJson(row);
  }

  // A realtime frame of the sheet's row, as the stream of its last opening delivers it.
  void pushFrame(const ReviewSheet& sheet) {
    // at() throws std::out_of_range for a sheet that was never followed, so a frame without a
    // subscriber ends the test instead of vanishing.
    auto& controllers = streams.at(sheet.id());
    controllers.back().add(platform::supabase::Rows{nlohmann::json(sheet.toJson())});
    // idle lets the frame travel through the stream to the managers; the pump then rebuilds the
    // screen from the new state.
    tester.idle();
    tester.pump();
  }

  // Reads the texts from the mounted banner widgets. The cast is sound because the finder returns
  // only elements of that type.
  std::vector<std::string> bannerTexts() {
    std::vector<std::string> texts;
    for (auto* element : tester.findAll(tk::find::byType<CustomBanner>())) {
      texts.push_back(static_cast<const CustomBanner&>(element->widget()).options().text);
    }
    return texts;
  }

  // Needs the screen to be mounted, as it taps the menu icon in it; the outcome lands in
  // optionsSheetsOpened and the two stored callbacks.
  void openOptionsSheet() {
    tester.tap(tk::find::byIcon(CustomImages::iconMenuHorizontal()));
    tester.pump();
  }

  // Looks at the tree as the last frame left it and runs none itself, so a sheet that is due but
  // not yet built counts as not shown.
  bool statusSheetShown() { return !tk::find::byType<SheetStatusSheet>().evaluate().empty(); }
};

}  // namespace quorvel::testing

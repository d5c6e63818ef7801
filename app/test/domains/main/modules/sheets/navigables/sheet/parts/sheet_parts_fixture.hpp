/*
 * Mounts a view of the sheet screens inside a working app, so that widget tests can drive it and
 * then look at what it left in the managers and recorders. SetUp signs in, builds the managers and
 * prepares the router, but nothing is on screen until the first `show`, which mounts the app once;
 * later calls only swap the view. `loadSheets` and `loadFolders` queue an answer, run the fetch
 * and then clear the request log, so a test starts from known rows without seeing those requests.
 * Screens pushed on the router, streams opened for a sheet and files shared are kept in members to
 * be read afterwards.
 */
#pragma once

#include <any>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_feedback/sheet_feedback_details_view.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_title_edition/sheet_title_edition_view.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_attachments/sheet_attachments_file_sharer.hpp"
#include "app/lib/domains/shared/managers/realtime/sheet_realtime_manager.hpp"
#include "app/lib/domains/shared/managers/review_sheet_folders_manager.hpp"
#include "app/lib/domains/shared/managers/review_sheets_manager.hpp"
#include "app/lib/domains/shared/managers/user_manager.hpp"
#include "app/lib/domains/shared/network/repositories/feedback/feedback_repositories.hpp"
#include "app/lib/domains/shared/network/repositories/user_repository.hpp"
#include "app/test/domains/shared/ui/components/generation_relaunch/relaunch_view_support.hpp"
#include "app/test/domains/shared/ui/components/themed_test_app.hpp"
#include "app/test/support/sheets_manager_fixture.hpp"
#include "platform/plugins/recording_image_picker.hpp"
#include "platform/plugins/recording_print_service.hpp"
#include "toolkit/l10n/in_memory_translation_loader.hpp"
#include "toolkit/l10n/localizations.hpp"
#include "toolkit/nav/router.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/provider/provider_scope.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/builders.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel::testing {

// The texts the tests read with their arguments; every other key shows as itself.
inline constexpr const char* kSheetPartsTranslations = R"({
  "sheet_bottom_sheet_created_by": "Créée par {name}",
  "sheet_attachments_source_files_count": "{count} fichiers",
  "sheet_quiz_cta_in_progress": "Quiz"
})";

// A quiz of `questions` questions of which the first `learned` are learned.
inline Json quizRow(const std::string& id, int questions, int learned) {
  // Made as an array from the start, so zero questions give an empty list and not null.
  Json items = Json::array();
  // With the id "q", 3 questions and 1 learned, the items are "q-0" with status 2, then "q-1" and
  // "q-2" with status 0. A `learned` at or above `questions` marks them all.
  for (int i = 0; i < questions; ++i) {
    items.push_back({{"id", id + "-" + std::to_string(i)},
                     {"question", "Question ?"},
                     {"more_infos", nullptr},
                     {"learning_status", i < learned ? 2 : 0},
                     {"answers", Json::array({{{"id", "a"}, {"text", "Oui"}, {"is_correct", true}}})}});
  }
  // Only the id, the items and their count vary; the other values are the same for every quiz
  // built here.
  return {{"id", id},
          {"type", 1},
          {"items", items},
          {"items_count", questions},
          {"creation_status", 3},
          {"fail_code", nullptr},
          {"creation_action", 1},
          {"updated_at", "2025-03-01T10:02:00.000Z"},
          {"success_sheet_shown", true}};
}

// Keeps each file as a pair with the name first, the reverse of the parameter order, and completes
// at once so the caller isn't held waiting.
struct RecordingFileSharer final : SheetAttachmentsFileSharer {
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> shared;
  tk::Future<void> shareFile(tk::BuildContext&, std::vector<std::uint8_t> bytes, std::string fileName) override {
    shared.emplace_back(std::move(fileName), std::move(bytes));
    return tk::Future<void>::value();
  }
};

inline Json folderRow(std::int64_t id, const std::string& name, const std::string& color = "evian") {
  return {
      {"id", id}, {"created_at", "2025-02-01T09:00:00+00:00"}, {"name", name}, {"color", color}, {"icon_name", "book"}};
}

// The real sheets, folders, user and realtime managers over the scripted
// backend, the recording platform facilities, and a router whose home shows
// the view under test; the other locations the parts go to show their path.
// The tester's loop is made after the fixture's and runs everything.
class SheetPartsFixture : public SheetsManagerFixture {
 protected:
  // Fills the folder manager's launcher slot with something that opens nothing, since these tests
  // don't go through that bottom sheet.
  struct NoFolderPicker final : FolderBottomsheetLauncher {
    void show(Request) override {}
    void closeCurrentScreen() override {}
  };

  // The home route listens to this value, so setting it replaces the view without building the app
  // again. It is declared before the tester and the router and therefore outlives both when the
  // fixture is destroyed.
  tk::ValueNotifier<tk::WidgetPtr> screen{tk::WidgetPtr(tk::SizedBox({}))};
  tk::testing::WidgetTester tester;
  std::shared_ptr<ReviewSheetsManager> sheets;
  std::shared_ptr<ReviewSheetFoldersManager> folders;
  std::shared_ptr<UserManager> users;
  std::shared_ptr<SheetRealtimeManager> realtime;
  // Counts, for each sheet id, how often the realtime manager asked for a stream, which is how a
  // test knows that a generation is being followed.
  std::map<std::int64_t, int> realtimeStreams;
  std::shared_ptr<platform::plugins::RecordingImagePicker> imagePicker =
      std::make_shared<platform::plugins::RecordingImagePicker>();
  std::shared_ptr<platform::plugins::RecordingPrintService> printer =
      std::make_shared<platform::plugins::RecordingPrintService>();
  std::shared_ptr<RecordingFileSharer> fileSharer = std::make_shared<RecordingFileSharer>();
  std::shared_ptr<tk::Localizations> l10n;
  std::shared_ptr<tk::Router> router;
  struct Pushed {
    std::string path;
    std::any extra;
    // The analytics events logged by then.
    std::vector<std::string> eventsBefore;
  };
  std::vector<Pushed> pushed;
  // Set by the first `show`, so the app is mounted only once.
  bool appShown = false;

  void SetUp() override {
    signIn();
    // Comes before the realtime manager, which is created over it.
    sheets = makeManager();
    folders = ReviewSheetFoldersManager::create(
        {.client = client(), .offlineCache = cache, .folderBottomsheet = std::make_shared<NoFolderPicker>()});
    users = UserManager::create({.userRepository = std::make_shared<UserRepository>(client()),
                                 .client = client(),
                                 .preferences = prefs,
                                 .offlineCache = cache});
    // A stream factory stands in for the backend's channels: each request is counted and gets a
    // controller of its own, on which nothing is emitted here.
    realtime = SheetRealtimeManager::create(sheets, [this](std::int64_t id) {
      ++realtimeStreams[id];
      _streams.emplace_back();
      return _streams.back().stream();
    });
    l10n = tk::Localizations::create(
        {.supportedLocales = {tk::Locale("fr", "FR")}, .fallbackLocale = tk::Locale("fr", "FR")},
        std::make_shared<tk::InMemoryTranslationLoader>(
            std::map<std::string, std::string>{{"fr-FR", kSheetPartsTranslations}}),
        std::make_shared<tk::InMemoryPreferencesStore>());
    tester.setLocales({tk::Locale("fr", "FR")});
    l10n->init({tk::Locale("fr", "FR")}).ignore();
    // The home builder captures the notifier's address and not its current value, so it follows
    // every later change.
    auto* held = &screen;
    // Makes a route that records itself whenever its builder runs, then shows the widget from
    // `make` or, without one, its own path as text. The path text lets a test reach a location
    // whose real screen it doesn't need.
    const auto shows = [this](std::string path, std::function<tk::WidgetPtr()> make = nullptr) {
      return tk::PathRoute{.path = path,
                           .builder = [this, path, make](tk::BuildContext&, const tk::RouterState& state) {
                             // The event names are taken at this moment, so a test can tell which
                             // events were logged before the screen opened and which came later.
                             pushed.push_back({path, state.extra, analytics.analytics->eventNames()});
                             return make ? make() : tk::WidgetPtr(tk::Text(path));
                           }};
    };
    router = tk::Router::create(
        {.routes = {tk::PathRoute{.path = "/",
                                  .builder =
                                      [held](tk::BuildContext&, const tk::RouterState&) {
                                        return tk::WidgetPtr(tk::ValueListenableBuilder<tk::WidgetPtr>(
                                            *held, [](tk::BuildContext&, const tk::WidgetPtr& w) { return w; }));
                                      }},
                    shows("/sheets/sheetTitleEdition", [] { return tk::WidgetPtr(SheetTitleEditionView()); }),
                    shows("/sheets/sheetFeedback", [] { return tk::WidgetPtr(SheetFeedbackDetailsView()); }),
                    shows("/sheets/sheetContentEdition"), shows("/sheets/sheetQuizzes")}});
    // Runs what the setup left pending, such as the loading of the translations whose future was
    // ignored above.
    tester.idle();
  }

  // Shows `view` under the managers, the light theme and the router.
  void show(tk::WidgetPtr view) {
    // Set before the check, so the first call mounts the app with the view already in place.
    screen.setValue(std::move(view));
    if (appShown) {
      // A later call draws a single frame and doesn't wait for animations; a test that needs them
      // finished has to settle by itself.
      tester.pump();
      return;
    }
    appShown = true;
    tester.pumpWidget(tk::ProviderScope(
        {tk::Provide<ReviewSheetsManager>::value(sheets), tk::Provide<ReviewSheetFoldersManager>::value(folders),
         tk::Provide<UserManager>::value(users), tk::Provide<SheetRealtimeManager>::value(realtime),
         tk::Provide<SheetFeedbackRepository>::value(std::make_shared<SheetFeedbackRepository>(client())),
         tk::Provide<SheetRegenerationRepository>::value(std::make_shared<SheetRegenerationRepository>(client())),
         tk::Provide<platform::plugins::ImagePicker>::value(imagePicker),
         tk::Provide<platform::plugins::PrintService>::value(printer),
         tk::Provide<SheetAttachmentsFileSharer>::value(fileSharer), tk::Provide<platform::HttpClient>::value(http)},
        themedTestApp(tk::ThemeMode::light, tk::LocalizationsScope(l10n, router->view()))));
    tester.pumpAndSettle();
  }

  void loadSheets(std::vector<Json> rows) {
    // The answer must be queued before the fetch, which takes it while `idle` runs the loop.
    http->enqueue(Answer::json(200, nlohmann::json(Json(rows))));
    auto done = sheets->fetchSheets();
    tester.idle();
    // A failed assertion leaves only this helper, not the test that called it; it also requires
    // the function to return void.
    ASSERT_TRUE(done.isDone());
    done.get();
    // Drops the loading request, so what a test later finds in the log comes from its own actions.
    http->clearLog();
  }
  void loadFolders(std::vector<Json> rows) {
    http->enqueue(Answer::json(200, nlohmann::json(Json(rows))));
    auto done = folders->fetchFolders();
    tester.idle();
    ASSERT_TRUE(done.isDone());
    done.get();
    http->clearLog();
  }
  // Reads the manager's list afresh at each call, so it shows the sheet as it is after a move or a
  // reload. With fewer sheets than `index` asks for, `at` throws.
  const ReviewSheet& held(std::size_t index = 0) const { return sheets->sheets().at(index); }
  std::vector<ShownBanner> banners() const { return shownBanners(tester); }

 private:
  // A deque, because adding a controller at its end leaves the earlier ones where they are in
  // memory.
  std::deque<tk::StreamController<platform::supabase::Rows>> _streams;
};

}  // namespace quorvel::testing

/*
 * Gives card tests a signed-in app in French with real managers, whose HTTP answers a test queues
 * by hand. SetUp builds the managers, translations and router; a test then loads folders or sheets
 * if it needs them and passes a card to show. The card travels through one notifier that the home
 * route listens to, so later cards replace the first without a new app being mounted. The tester
 * is shared by all the cards of one test, so what it records, such as haptics, adds up from card
 * to card.
 */
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/lib/domains/shared/contracts/folder_bottomsheet_launcher.hpp"
#include "app/lib/domains/shared/managers/review_sheet_folders_manager.hpp"
#include "app/lib/domains/shared/managers/review_sheets_manager.hpp"
#include "app/test/domains/shared/ui/components/themed_test_app.hpp"
#include "app/test/support/sheets_manager_fixture.hpp"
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

// Opens nothing: each request is kept in the order it came, so a test can read afterwards what was
// asked for.
class RecordingFolderLauncher final : public FolderBottomsheetLauncher {
 public:
  std::vector<Request> shown;
  void show(Request request) override { shown.push_back(std::move(request)); }
  void closeCurrentScreen() override {}
};

// A folder as the backend sends it. The colour goes over the wire as a name, such as "evian",
// which the folders manager turns into a FolderColor.
inline Json cardFolderRow(std::int64_t id, const std::string& color, const std::string& name = "Histoire") {
  return {{"id", id}, {"created_at", "2025-02-01T09:00:00+00:00"}, {"name", name}, {"color", color},
          {"icon_name", "history"}};
}

// A sheet of `folderId` whose first quiz has its one question learned or not.
inline Json cardSheetRow(std::int64_t id, std::int64_t folderId, bool acquired) {
  auto row = SheetsManagerFixture::row(id);
  row["folder_id"] = folderId;
  // 2 marks the question as learned and 0 as not. Only this one item changes; the other fields
  // stay as the base row has them.
  row["quizzes"][0]["items"][0]["learning_status"] = acquired ? 2 : 0;
  return row;
}

// The real sheets and folders managers over the scripted backend, French
// translations and a router whose home shows the card under test. The
// tester's loop is made after the fixture's and runs everything.
class CardsFixture : public SheetsManagerFixture {
 protected:
  // Declared before the router so that it is destroyed after it, since the home route keeps a bare
  // pointer to it.
  tk::ValueNotifier<tk::WidgetPtr> screen{tk::WidgetPtr(tk::SizedBox({}))};
  tk::testing::WidgetTester tester;
  std::shared_ptr<RecordingFolderLauncher> launcher = std::make_shared<RecordingFolderLauncher>();
  std::shared_ptr<ReviewSheetsManager> sheets;
  std::shared_ptr<ReviewSheetFoldersManager> folders;
  std::shared_ptr<tk::Localizations> l10n;
  std::shared_ptr<tk::Router> router;
  // Set by the first show, which decides between mounting the app and merely swapping the card.
  bool appShown = false;

  void SetUp() override {
    signIn();
    sheets = makeManager();
    folders = ReviewSheetFoldersManager::create({.client = client(), .offlineCache = cache, .folderBottomsheet = launcher});
    l10n = tk::Localizations::create(
        {.supportedLocales = {tk::Locale("fr", "FR")}, .fallbackLocale = tk::Locale("fr", "FR")},
        std::make_shared<tk::InMemoryTranslationLoader>(std::map<std::string, std::string>{{"fr-FR", R"({
          "folder_card_sheets": "fiches",
          "folder_card_sheets_one": "fiche",
          "folder_card_acquired": "% acquis"
        })"}}),
        std::make_shared<tk::InMemoryPreferencesStore>());
    tester.setLocales({tk::Locale("fr", "FR")});
    // The result is dropped because the idle call at the end of SetUp runs the pending work, so
    // the translations are there before a card is shown.
    l10n->init({tk::Locale("fr", "FR")}).ignore();
    auto* held = &screen;
    router = tk::Router::create(
        {.routes = {tk::PathRoute{.path = "/",
                                  .builder = [held](tk::BuildContext&, const tk::RouterState&) {
                                    return tk::WidgetPtr(tk::ValueListenableBuilder<tk::WidgetPtr>(
                                        *held, [](tk::BuildContext&, const tk::WidgetPtr& w) { return w; }));
                                  }},
                    tk::PathRoute{.path = "/sheets/folder", .builder = [](tk::BuildContext&, const tk::RouterState&) {
                                    return tk::WidgetPtr(tk::Text("folder"));
                                  }}}});
    tester.idle();
  }

  // Shows `card` under the managers, the theme of `mode` and the router.
  void show(tk::ThemeMode mode, tk::WidgetPtr card) {
    // Set before anything is mounted, so the very first frame already has the card. On later calls
    // this alone swaps it, one pump draws it, and the mode is not looked at again: a test cannot
    // change theme halfway.
    screen.setValue(std::move(card));
    if (appShown) {
      tester.pump();
      return;
    }
    appShown = true;
    tester.pumpWidget(tk::ProviderScope({tk::Provide<ReviewSheetsManager>::value(sheets),
                                         tk::Provide<ReviewSheetFoldersManager>::value(folders)},
                                        themedTestApp(mode, tk::LocalizationsScope(l10n, router->view()))));
    tester.pumpAndSettle();
  }

  void loadFolders(std::vector<Json> rows) {
    // The answer must be queued before the fetch that consumes it. Idling then runs the fetch to
    // its end, and the done check comes before the result is taken.
    http->enqueue(Answer::json(200, nlohmann::json(Json(rows))));
    auto done = folders->fetchFolders();
    tester.idle();
    ASSERT_TRUE(done.isDone());
    done.get();
  }
  void loadSheets(std::vector<Json> rows) {
    http->enqueue(Answer::json(200, nlohmann::json(Json(rows))));
    auto done = sheets->fetchSheets();
    tester.idle();
    ASSERT_TRUE(done.isDone());
    done.get();
  }
};

}  // namespace quorvel::testing

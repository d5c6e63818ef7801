// The sheet screen against the local backend: a pending creation ends as a
// row of the user's, and the opened sheet's row records when it was opened.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/lib/domains/main/modules/sheets/data/review_sheets_data_source_impl.hpp"
#include "app/lib/domains/main/modules/sheets/data/review_sheets_repository_impl.hpp"
#include "app/lib/domains/shared/models/pending_sheet_creation.hpp"
#include "app/test/domains/main/modules/sheets/navigables/sheet/sheet_view_fixture.hpp"
#include "app/test/support/local_backend_client.hpp"
#include "app/test/support/local_sheets_manager.hpp"
#include "devbackend/test/test_server.hpp"
#include "platform/http/curl_http_client.hpp"
#include "toolkit/testing/future_results.hpp"

namespace quorvel::sheet_view_backend_test {

// The widget tester's loop is the app's: the HTTP client and the managers are
// made after it, so the backend's answers land on it.
class SheetViewLocalBackendTest : public ::testing::Test {
 protected:
  // Declared first, so destroyed last: the client and the managers below go away while the server
  // still exists.
  devbackend::testing::TestServer server;
  testing::AnalyticsTestScope analytics;
  tk::testing::WidgetTester tester;
  std::shared_ptr<platform::HttpClient> http;
  std::shared_ptr<tk::InMemoryPreferencesStore> prefs = std::make_shared<tk::InMemoryPreferencesStore>();
  std::shared_ptr<platform::supabase::SupabaseClient> client;
  std::shared_ptr<ReviewSheetsManager> sheets;
  std::shared_ptr<ReviewSheetFoldersManager> folders;
  std::shared_ptr<SheetRealtimeManager> realtime;
  std::shared_ptr<tk::Localizations> l10n;
  std::shared_ptr<tk::Router> router;

  SheetViewLocalBackendTest() {
    // Starts the app's clock at the server's time, so times written by the backend are neither in
    // the future nor stale for the app.
    tester.clock().setWallTime(std::chrono::time_point_cast<tk::Clock::WallTime::duration>(server.clock().now()));
    http = std::make_shared<platform::CurlHttpClient>();
    client = testing::localBackendClient(server, prefs, http);
    // The sheets manager, the folders' offline cache and the client work on the same preferences
    // store, as they would on one device.
    sheets = testing::localSheetsManager(client, prefs);
    folders = ReviewSheetFoldersManager::create({.client = client, .offlineCache = std::make_shared<OfflineLaunchCache>(prefs)});
    realtime = SheetRealtimeManager::create(sheets, client);
    l10n = tk::Localizations::create(
        {.supportedLocales = {tk::Locale("fr", "FR")}, .fallbackLocale = tk::Locale("fr", "FR")},
        std::make_shared<tk::InMemoryTranslationLoader>(
            std::map<std::string, std::string>{{"fr-FR", testing::kSheetViewTranslations}}),
        std::make_shared<tk::InMemoryPreferencesStore>());
    tester.setLocales({tk::Locale("fr", "FR")});
    l10n->init({tk::Locale("fr", "FR")}).ignore();
    // The router starts on the list, so that openScreen() can push the sheet on top of it as a
    // user's navigation would.
    router = tk::Router::create({.routes = testing::sheetViewTestRoutes(), .initialLocation = "/sheets"});
    tester.idle();
  }
  // Requests still in flight hold the managers: let every one land on the loop first.
  ~SheetViewLocalBackendTest() override { tester.loop().runUntil([] { return false; }); }

  template <class T>
  T await(const tk::Future<T>& future) {
    return tk::testing::awaitDone(tester.loop(), future);
  }

  // Mounts the app with the managers provided above the router's view, so that the pushed sheet
  // screen finds them too. SheetViewParts is made anew at each call. The second pump runs whatever
  // the first frame scheduled.
  void openScreen() {
    tester.pumpWidget(tk::ProviderScope(
        {tk::Provide<ReviewSheetsManager>::value(sheets), tk::Provide<ReviewSheetFoldersManager>::value(folders),
         tk::Provide<SheetRealtimeManager>::value(realtime), tk::Provide<SheetViewParts>::value(std::make_shared<SheetViewParts>())},
        testing::themedTestApp(tk::ThemeMode::light, tk::LocalizationsScope(l10n, router->view()))));
    router->push("/sheets/sheet").ignore();
    tester.pump();
    tester.pump();
  }

  // Lets the screen's requests reach the backend and come back.
  void settleRequests() {
    // The predicate does not become true, so each runUntil ends by its own limit after handling
    // what arrived. Alternating it with frames lets a request started by one frame be answered
    // before the next. Twenty rounds of 50 ms move the widgets' time by one second in all.
    for (int i = 0; i < 20; ++i) {
      tester.loop().runUntil([] { return false; });
      tester.pump(std::chrono::milliseconds(50));
    }
  }

  // The user's row as the backend holds it.
  std::optional<ReviewSheet> row(std::int64_t id) {
    // A new manager with an empty cache of its own has no sheet in memory, so what it returns was
    // not put there by the screen under test. It shares the client, and with it the user's
    // session; the null collaborators are not needed for one read.
    auto fresh = ReviewSheetsManager::create({.client = client,
                                              .updateReviewSheet = nullptr,
                                              .launchSheetsReminders = nullptr,
                                              .appManager = nullptr,
                                              .cache = std::make_shared<OfflineLaunchCache>(
                                                  std::make_shared<tk::InMemoryPreferencesStore>()),
                                              .preferences = nullptr,
                                              .navigator = nullptr,
                                              .banners = nullptr});
    return await(fresh->getSheetByIdAndReplace(id));
  }
};

TEST_F(SheetViewLocalBackendTest, APendingCreationBecomesTheUsersRowAndItsOpeningIsRecorded) {
  await(client->auth().signInAnonymously());
  auto folder = await(folders->createFolder("Histoire", "evian", "book"));
  ASSERT_TRUE(folder);
  // Scheduled before the screen opens, since opening it is what this test expects to carry the
  // creation out. The folder comes from the backend, so the new row can refer to it.
  sheets->scheduleSheetCreation(PendingSheetCreation::ai({.folderId = folder->id()}, "Les volcans"), "Sans titre");

  openScreen();
  settleRequests();

  // Once the creation has gone through, nothing may be left pending, and the selected id must be
  // that of the new row. Both are asserted because the rest of the test reads that id.
  ASSERT_FALSE(sheets->pendingSheetCreation());
  const auto id = sheets->selectedSheetId();
  ASSERT_TRUE(id);
  const auto stored = row(*id);
  ASSERT_TRUE(stored);
  // The row takes the title handed to scheduleSheetCreation, not the subject "Les volcans" given
  // for the generation.
  EXPECT_EQ(stored->name(), "Sans titre");
  EXPECT_EQ(stored->folderId(), folder->id());
  // Just the presence of the time is checked, as its exact value depends on when the request was
  // made.
  ASSERT_TRUE(stored->lastOpenedAt());
  // The screen must also follow the new row for live changes, under the id the backend gave it.
  EXPECT_TRUE(realtime->isListening(*id));
  // Creating the row must not move the user away: the location is still the one pushed by
  // openScreen().
  EXPECT_EQ(router->location(), "/sheets/sheet");
}

}  // namespace quorvel::sheet_view_backend_test

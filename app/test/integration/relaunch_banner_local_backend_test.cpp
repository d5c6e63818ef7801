// The relaunch button against the local backend: an early second relaunch is
// refused with the time from which the backend takes one, which the banner shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/test/support/local_backend_client.hpp"
#include "app/test/support/local_sheets_manager.hpp"
#include "app/lib/domains/main/modules/sheets/data/review_sheets_data_source_impl.hpp"
#include "app/lib/domains/main/modules/sheets/data/review_sheets_repository_impl.hpp"
#include "app/lib/domains/shared/managers/review_sheet_folders_manager.hpp"
#include "app/test/domains/shared/ui/components/generation_relaunch/relaunch_view_support.hpp"
#include "app/test/support/sheets_manager_fixture.hpp"
#include "devbackend/test/test_server.hpp"
#include "platform/http/curl_http_client.hpp"
#include "platform/testing/fake_web_socket_connector.hpp"
#include "toolkit/testing/future_results.hpp"
#include "toolkit/base/in_memory_preferences_store.hpp"
#include "toolkit/base/local_zone.hpp"
#include "toolkit/l10n/date_format.hpp"
#include "toolkit/l10n/in_memory_translation_loader.hpp"

namespace quorvel::relaunch_banner_backend_test {

// Drives a relaunch button over real HTTP against a local test server and checks the banner text
// and the analytics events that two quick taps leave behind. The fixture lines up the clocks, then
// builds the managers and French texts in an order that keeps answers on the tester's loop. The
// test signs in, creates a folder and a sheet in it, and mounts the button for that sheet. The
// first tap is accepted; the second is refused with a time, which is formatted in Paris time and
// looked for in the banner. The folders manager gets a picker that does nothing, since the test
// opens no folder picker.
struct NoFolderPicker final : FolderBottomsheetLauncher {
  void show(Request) override {}
  void closeCurrentScreen() override {}
};

// With the variable unset this gives an empty JSON object, so the fixture's constructor can still
// build its texts and the test body reports the unset variable itself.
std::string translationFile(const std::string& tag) {
  const char* dir = std::getenv("QUORVEL_TRANSLATIONS_DIR");
  if (dir == nullptr) return "{}";
  std::ifstream in(std::string(dir) + "/" + tag + ".json");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The widget tester's loop is the app's: the HTTP client and the managers are
// made after it, so the backend's answers land on it.
class RelaunchBannerLocalBackendTest : public ::testing::Test {
 protected:
  // Pins local time to Paris while the fixture lives, so that toLocal() gives the same hour on a
  // machine set to another zone. As the first member it is destroyed last, after everything that
  // may format a time.
  tk::LocalZone::Override zone{"Europe/Paris"};
  devbackend::testing::TestServer server;
  testing::AnalyticsTestScope analytics;
  tk::ValueNotifier<tk::WidgetPtr> screen{tk::WidgetPtr(tk::SizedBox({}))};
  tk::testing::WidgetTester tester;
  std::shared_ptr<platform::HttpClient> http;
  std::shared_ptr<tk::InMemoryPreferencesStore> prefs = std::make_shared<tk::InMemoryPreferencesStore>();
  std::shared_ptr<platform::supabase::SupabaseClient> client;
  std::shared_ptr<ReviewSheetsManager> sheets;
  std::shared_ptr<ReviewSheetFoldersManager> folders;
  std::shared_ptr<SheetRealtimeManager> realtime;
  std::shared_ptr<tk::Localizations> l10n;

  RelaunchBannerLocalBackendTest() {
    // The tester's clock starts at the server's time. The backend decides from when a relaunch is
    // taken, so an app clock with another start would see that moment as long past or far ahead.
    tester.clock().setWallTime(std::chrono::time_point_cast<tk::Clock::WallTime::duration>(server.clock().now()));
    http = std::make_shared<platform::CurlHttpClient>();
    client = quorvel::testing::localBackendClient(server, prefs, http);
    sheets = testing::localSheetsManager(client, prefs);
    folders = ReviewSheetFoldersManager::create({.client = client,
                                                 .offlineCache = std::make_shared<OfflineLaunchCache>(prefs),
                                                 .folderBottomsheet = std::make_shared<NoFolderPicker>()});
    realtime = SheetRealtimeManager::create(sheets, client);
    // French is both the one supported locale and the fallback. The texts get a preferences store
    // of their own, so nothing about the language ends up in `prefs`, which the client and the
    // managers share.
    l10n = tk::Localizations::create(
        {.supportedLocales = {tk::Locale("fr", "FR")}, .fallbackLocale = tk::Locale("fr", "FR")},
        std::make_shared<tk::InMemoryTranslationLoader>(
            std::map<std::string, std::string>{{"fr-FR", translationFile("fr-FR")}}),
        std::make_shared<tk::InMemoryPreferencesStore>());
    tester.setLocales({tk::Locale("fr", "FR")});
    l10n->init({tk::Locale("fr", "FR")}).ignore();
    tester.idle();
  }
  // Requests still in flight hold the managers: let every one land on the loop first.
  ~RelaunchBannerLocalBackendTest() override { tester.loop().runUntil([] { return false; }); }

  template <class T>
  T await(const tk::Future<T>& future) {
    // Runs the tester's loop until the future is done. The answers are delivered on that loop, so
    // waiting without running it would not end.
    return tk::testing::awaitDone(tester.loop(), future);
  }
};

TEST_F(RelaunchBannerLocalBackendTest, AnEarlySecondRelaunchShowsFromWhenTheBackendTakesOne) {
  ASSERT_NE(std::getenv("QUORVEL_TRANSLATIONS_DIR"), nullptr);
  // The order counts: the folder and sheet are created in the session opened here, and the sheet
  // needs the folder's id.
  await(client->auth().signInAnonymously());
  auto folder = await(folders->createFolder("Histoire", "evian", "book"));
  ASSERT_TRUE(folder);
  auto created = await(sheets->createSheet(folder->id(), "La Révolution", SheetSize::medium));
  ASSERT_TRUE(created);
  // Reloads the list from the backend, so the generation tracked below comes from the stored row.
  // Exactly one sheet is required because index 0 is read next.
  await(sheets->fetchSheets());
  ASSERT_EQ(sheets->sheets().size(), 1U);
  // Drops the events recorded while signing in and creating, so the list compared at the end holds
  // just those of the two taps.
  analytics.analytics->clear();

  // Each tap appends one future, so the first tap's outcome is at 0 and the second's at 1. If a
  // tap had appended nothing, at() would throw instead of reading past the end.
  std::vector<tk::Future<RelaunchOutcome>> outcomes;
  screen.setValue(testing::RelaunchScreen({.generation = *trackedGeneration(sheets->sheets()[0], RelaunchTarget::sheet()),
                                           .kind = RelaunchButtonKind::stuck,
                                           .outcomes = &outcomes}));
  tester.pumpWidget(testing::relaunchTestApp(tk::ThemeMode::light, sheets, realtime, l10n, screen));

  tester.tap(tk::find::byType<GenerationRelaunchButton>());
  EXPECT_EQ(await(outcomes.at(0)), RelaunchOutcome(RelaunchSent{}));
  tester.pump();
  EXPECT_TRUE(testing::shownBanners(tester).empty());

  // No time is pumped on the tester's clock between the two taps, which is what makes this
  // relaunch early.
  tester.tap(tk::find::byType<GenerationRelaunchButton>());
  const auto refused = await(outcomes.at(1));
  ASSERT_TRUE(std::holds_alternative<RelaunchBlocked>(refused));
  const auto& blocked = std::get<RelaunchBlocked>(refused);
  EXPECT_EQ(blocked.reason, RelaunchBlockedReason::inProgress);
  // The time is optional in the outcome, so its presence is asserted before it is dereferenced
  // below.
  ASSERT_TRUE(blocked.suspectAt);
  tester.pump();

  const auto time = tk::DateFormat("Hm", tk::Locale("fr", "FR")).format(blocked.suspectAt->toLocal());
  // The French short time has two digits on each side of the colon: hour 9 and minute 5 must give
  // "09:05", five characters with the colon at index 2. The expectation further down rebuilds the
  // same text by hand, adding a "0" in front of numbers below 10.
  ASSERT_EQ(time.size(), 5U);
  EXPECT_EQ(time[2], ':');
  const auto local = blocked.suspectAt->toLocal();
  EXPECT_EQ(time, (local.hour() < 10 ? "0" : "") + std::to_string(local.hour()) + ":" +
                      (local.minute() < 10 ? "0" : "") + std::to_string(local.minute()));
  const auto expected = l10n->tr("generation_relaunch_available_at", {}, {{"time", time}});
  // Guards the banner check that follows. Were the translated text to lack the time, expected and
  // shown banner could still be equal although the user saw no time.
  EXPECT_NE(expected.find(time), std::string::npos);
  // Compares the whole list, so a second banner, or one of another type than info, fails too.
  EXPECT_EQ(testing::shownBanners(tester),
            (std::vector<testing::ShownBanner>{{expected, BannerType::info}}));
  // Both taps count as requested, the refused one as well; the refusal then adds its own event
  // after them.
  EXPECT_EQ(analytics.analytics->eventNames(),
            (std::vector<std::string>{"generation_relaunch_requested", "generation_relaunch_requested",
                                      "generation_relaunch_blocked"}));
  tester.pump(std::chrono::seconds(5));
}

}  // namespace quorvel::relaunch_banner_backend_test

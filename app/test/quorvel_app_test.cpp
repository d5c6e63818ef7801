// The root view over the local backend on a free port: the push token reaches
// the profile only once there is one, the sheet count and the interface
// language reach the home-screen widget, and a change of locale reloads the
// translations used outside the tree.
#include "app/test/support/local_backend_client.hpp"
#include "app/lib/quorvel_app.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/lib/domains/main/modules/local_notifs/local_notifs_manager.hpp"
#include "app/lib/domains/shared/locators/locator.hpp"
#include "app/lib/domains/shared/locators/setup_locator.hpp"
#include "app/lib/domains/shared/managers/ab_tests_manager.hpp"
#include "app/lib/domains/shared/managers/app_manager.hpp"
#include "app/lib/domains/shared/managers/notifications_manager.hpp"
#include "app/lib/domains/shared/managers/review_sheet_folders_manager.hpp"
#include "app/lib/domains/shared/managers/review_sheets_manager.hpp"
#include "app/lib/domains/shared/managers/user_manager.hpp"
#include "app/lib/domains/shared/managers/vorlix_manager.hpp"
#include "app/lib/domains/shared/services/home_widget_service.hpp"
#include "app/test/support/analytics_test_scope.hpp"
#include "devbackend/test/test_server.hpp"
#include "platform/ads/recording_meta_app_events.hpp"
#include "platform/ads/recording_tiktok_events.hpp"
#include "platform/host/local_notifications_host.hpp"
#include "platform/http/curl_http_client.hpp"
#include "platform/plugins/channel_local_notifications.hpp"
#include "platform/plugins/home_widget.hpp"
#include "platform/plugins/recording_push_messaging.hpp"
#include "platform/plugins/recording_tracking_host.hpp"
#include "platform/supabase/supabase_client.hpp"
#include "platform/testing/fake_web_socket_connector.hpp"
#include "toolkit/testing/future_results.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/base/in_memory_preferences_store.hpp"
#include "toolkit/base/json.hpp"
#include "toolkit/channels/messenger_bridge.hpp"
#include "toolkit/l10n/localization_service.hpp"
#include "toolkit/l10n/localizations.hpp"
#include "toolkit/l10n/translation_file_loader.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/widgets/app.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"

namespace quorvel::quorvel_app_test {

using ::testing::ElementsAre;

// Notes every locale whose translations are read.
class CountingLoader final : public tk::TranslationLoader {
 public:
  tk::Future<std::string> load(const tk::Locale& locale) override {
    // The locale is noted before the read begins, so a load that fails is listed as well, and
    // loading the same locale twice gives two entries.
    loaded.push_back(locale.toLanguageTag());
    return _files.load(locale);
  }
  std::vector<std::string> loaded;

 private:
  // The variable must be set in the environment when the loader is built, because getenv returns
  // null for an unset name. The same holds for the localizations of the fixture below.
  tk::TranslationFileLoader _files{std::getenv("QUORVEL_TRANSLATIONS_DIR")};
};

// Snapshots are kept parsed so that tests can compare single fields; parsing throws on malformed
// JSON, so a broken snapshot cannot pass unnoticed. Both methods answer with completed futures.
struct RecordingHomeWidget final : platform::plugins::HomeWidget {
  tk::Future<void> update(std::string snapshotJson) override {
    snapshots.push_back(nlohmann::json::parse(snapshotJson));
    return tk::Future<void>::value();
  }
  tk::Future<void> clear() override {
    ++clears;
    return tk::Future<void>::value();
  }
  std::vector<nlohmann::json> snapshots;
  int clears = 0;
};

// The members are built in the order they are declared and destroyed in reverse, and several rely
// on it: the client needs the server and the preferences, the notifications host needs the bridge,
// and the notifications manager keeps a plain pointer to the Vorlix manager. Move a member only
// with this in mind.
class QuorvelAppTest : public ::testing::Test {
 protected:
  devbackend::testing::TestServer server;
  tk::testing::WidgetTester tester;
  testing::AnalyticsTestScope analytics;
  tk::MessengerBridge bridge;
  // A fresh identifier gives each fixture its own directory, so stored notifications cannot leak
  // between tests or between runs at the same time.
  std::filesystem::path notificationsData =
      std::filesystem::temp_directory_path() / ("quorvel-root-view-" + tk::uuidV4());
  std::unique_ptr<platform::host::LocalNotificationsHost> notificationsHost =
      std::make_unique<platform::host::LocalNotificationsHost>(bridge.host(), notificationsData);
  std::shared_ptr<tk::InMemoryPreferencesStore> prefs = std::make_shared<tk::InMemoryPreferencesStore>();
  std::shared_ptr<platform::supabase::SupabaseClient> client = quorvel::testing::localBackendClient(server, prefs);
  Locator locator;
  std::shared_ptr<CountingLoader> translations = std::make_shared<CountingLoader>();
  // This service reads through the counting loader, whereas the localizations of the tree below
  // have a file loader of their own. The counted list therefore holds only what was loaded for use
  // outside the tree.
  std::shared_ptr<tk::LocalizationService> outsideTree = std::make_shared<tk::LocalizationService>(translations);
  std::shared_ptr<tk::Localizations> localizations = tk::Localizations::create(
      {.supportedLocales = {tk::Locale("fr", "FR"), tk::Locale("fr", "CH"), tk::Locale("en")},
       .fallbackLocale = tk::Locale("en")},
      std::make_shared<tk::TranslationFileLoader>(std::getenv("QUORVEL_TRANSLATIONS_DIR")), prefs);
  std::shared_ptr<RecordingHomeWidget> widgetHost = std::make_shared<RecordingHomeWidget>();
  HomeWidgetService homeWidget{widgetHost};
  std::shared_ptr<platform::plugins::RecordingPushMessaging> messaging =
      std::make_shared<platform::plugins::RecordingPushMessaging>();
  std::shared_ptr<VorlixManager> vorlix = std::make_shared<VorlixManager>();
  std::shared_ptr<NotificationsManager> notifications =
      std::make_shared<NotificationsManager>(NotificationsManager::Dependencies{.messaging = messaging, .vorlix = vorlix.get()});

  QuorvelAppTest() {
    // The sheets' reminders go to the device's local notifications.
    LocalNotifsManager::instance()->setNotifications(
        std::make_shared<platform::plugins::ChannelLocalNotifications>(bridge.app()));
    // The app's wall clock is set to the backend's, so both sides begin from the same time
    // whatever the machine's clock says.
    tester.clock().setWallTime(std::chrono::time_point_cast<tk::Clock::WallTime::duration>(server.clock().now()));
    // The closure holds its own reference to the client and hands out that same one at every call,
    // so the locator and the root view share one session.
    setupLocator(locator, {.client = [client = client] { return client; },
                           .tiktokEvents = std::make_shared<platform::ads::RecordingTikTokEvents>(),
                           .metaAppEvents = std::make_shared<platform::ads::RecordingMetaAppEvents>(),
                           .tracking = std::make_shared<platform::plugins::RecordingTrackingHost>()});
    // The interface starts in French before anything is shown; the language tests count their
    // loads and snapshots from this state.
    await(localizations->init({tk::Locale("fr", "FR")}));
  }
  // The order matters: the tree goes first because it holds plain pointers to members of this
  // fixture, then pending work is drained while the notifications host still exists. The host is
  // released before its directory is deleted.
  ~QuorvelAppTest() override {
    tester.pumpWidget(nullptr);
    tester.loop().runUntil([] { return false; });
    // The manager is a process-wide instance that outlives the fixture, so it must let go of a
    // plugin tied to this test's bridge.
    LocalNotifsManager::instance()->setNotifications(nullptr);
    notificationsHost.reset();
    std::filesystem::remove_all(notificationsData);
  }

  template <class T>
  T await(const tk::Future<T>& future) {
    return tk::testing::awaitDone(tester.loop(), future);
  }

  void settle() {
    // A frame can start new work, such as a request made by a rebuilt widget, whose answer then
    // needs another pass of the loop and another frame. Several rounds let such chains finish, and
    // the fixed number keeps the helper from spinning on work that renews itself.
    for (int round = 0; round < 5; ++round) {
      tester.loop().runUntil([] { return false; });
      tester.pump();
    }
  }

  void show() {
    // The localizations scope wraps the root view so that the view can react to a change of
    // locale. The locator, the managers and the widget service are passed as plain pointers, so
    // the fixture must outlive the mounted tree.
    tester.pumpWidget(tk::LocalizationsScope(
        localizations, tk::WidgetPtr(QuorvelApp({.preferences = prefs,
                                                 .client = client,
                                                 .messenger = bridge.app(),
                                                 .locator = &locator,
                                                 .localizationService = outsideTree,
                                                 .temporaryDirectory = server.dataDir() / "scans",
                                                 .abTests = std::make_shared<ABTestsManager>(
                                                     ABTestsManager::Options{.preferences = prefs}),
                                                 .vorlix = vorlix.get(),
                                                 .notifications = notifications.get(),
                                                 .homeWidget = &homeWidget}))));
    settle();
  }

  // An app-wide object as the screens read it.
  template <class T>
  T& provided() {
    // The lookup starts at the app widget's element and so finds what is provided above it. It
    // needs show() to have run first.
    return tester.element(tk::find::byType<tk::App>()).read<T>();
  }

  // A signed-up user with a profile, made through the app's own managers.
  void signUpWithProfile() {
    // The account has to exist before the profile, which is created under its session. A failed
    // ASSERT here leaves only this helper, so the calling test would carry on.
    await(client->auth().signUp("lea@quorvel.test", "a long password"));
    ASSERT_TRUE(await(provided<UserManager>().createUserProfile({.firstName = "Léa", .lang = "fr"})));
    settle();
  }

  std::optional<std::string> storedPushToken() {
    // A user must be signed in, as the session is dereferenced without a check. Reading the row
    // back over REST as that user checks what the backend stored, not what the app holds in
    // memory.
    const auto& session = client->auth().currentSession();
    const auto reply = server.rest("GET", "user_profiles?select=fcm_token", {},
                                   {.accessToken = session->accessToken, .userId = session->user.id});
    const auto rows = reply.json();
    // An error reply that is not a list, a missing profile row and a null column all count as "no
    // token".
    if (!rows.is_array() || rows.empty() || rows[0]["fcm_token"].is_null()) return std::nullopt;
    return rows[0]["fcm_token"].get<std::string>();
  }
};

TEST_F(QuorvelAppTest, APushTokenIsWrittenToTheProfileOnlyOnceThereIsOne) {
  show();
  ASSERT_TRUE(provided<AppManager>().initialized());
  messaging->refreshToken("token-before-profile");
  settle();

  signUpWithProfile();
  // The early token is neither written when it arrives nor kept back and written when the profile
  // appears; only a token refreshed after that reaches the row.
  EXPECT_EQ(storedPushToken(), std::nullopt);

  messaging->refreshToken("token-after-profile");
  settle();
  EXPECT_EQ(storedPushToken(), "token-after-profile");
}

TEST_F(QuorvelAppTest, TheWidgetFollowsTheProfileTheSheetCountAndTheLanguage) {
  show();
  // No profile yet: no snapshot.
  EXPECT_TRUE(widgetHost->snapshots.empty());

  // The first snapshot is due once the profile exists. Its size is asserted before back() is used,
  // which is undefined on an empty vector.
  signUpWithProfile();
  ASSERT_FALSE(widgetHost->snapshots.empty());
  EXPECT_EQ(widgetHost->snapshots.back()["lang"], "fr");
  EXPECT_EQ(widgetHost->snapshots.back()["sheetCount"], 0);

  auto folder = await(provided<ReviewSheetFoldersManager>().createFolder("Maths", "evian", "book"));
  ASSERT_TRUE(folder);
  auto& sheets = provided<ReviewSheetsManager>();
  ASSERT_TRUE(await(sheets.createSheet(folder->id(), "Fractions", SheetSize::medium)));
  // The sheets are fetched again and the frames settled before the count is read, which must have
  // moved from 0 to 1.
  await(sheets.fetchSheets());
  settle();
  EXPECT_EQ(widgetHost->snapshots.back()["sheetCount"], 1);

  // A change of language reloads the translations used outside the tree; the
  // next change of the user manager sends the new language.
  await(localizations->setLocale(tk::Locale("en")));
  settle();
  // The match is exact: one load per locale, in this order. A rebuild that reloaded an unchanged
  // locale would add an entry and fail here.
  EXPECT_THAT(translations->loaded, ElementsAre("fr-FR", "en"));
  // A new locale alone sends no snapshot, so the last one still says "fr". Only the profile fetch
  // below, which makes the user manager notify, brings "en" to the widget.
  EXPECT_EQ(widgetHost->snapshots.back()["lang"], "fr");
  await(provided<UserManager>().fetchUserProfile());
  settle();
  EXPECT_EQ(widgetHost->snapshots.back()["lang"], "en");
}

}  // namespace quorvel::quorvel_app_test

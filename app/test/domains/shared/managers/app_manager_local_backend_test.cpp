// The launch's remote configuration against the local backend: the iOS row
// is read and kept, and a later launch that cannot reach the backend runs on
// that copy.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/lib/domains/shared/managers/ab_tests_manager.hpp"
#include "app/lib/domains/shared/managers/app_manager.hpp"
#include "app/lib/domains/shared/network/repositories/remote_config_repository.hpp"
#include "app/test/support/local_backend_fixture.hpp"
#include "platform/plugins/recording_package_info_provider.hpp"
#include "toolkit/base/in_memory_preferences_store.hpp"
#include "toolkit/base/logger.hpp"

namespace quorvel {
namespace {

class AppManagerLocalBackendTest : public testing::LocalBackendFixture<> {
 protected:
  // Shared by the launches of a test, as a device's preferences would be. It carries the
  // configuration copy from the online launch to the offline one.
  std::shared_ptr<tk::InMemoryPreferencesStore> prefs = std::make_shared<tk::InMemoryPreferencesStore>();

  void SetUp() override {
    // The rows are written on the server's own thread, through the store that the backend answers
    // from.
    server.onServerThread([](devbackend::Backend& backend) {
      auto& store = backend.store();
      const auto& table = *store.schema().table("remote_configs");
      // Both systems get a row, and they differ in the forced version. Reading the android row by
      // mistake would give 9.9.9 where the test expects 2.6.0.
      for (const std::string os : {"android", "ios"}) {
        const nlohmann::json off{{"is_enabled", false}, {"title", nullptr}, {"desc", nullptr}};
        const nlohmann::json limit{{"max_count", 5}, {"max_size", 20}};
        const nlohmann::json row{
            {"os", os},
            {"forced_version", os == "ios" ? "2.6.0" : "9.9.9"},
            {"flash_quiz_items_number", 12},
            {"maintenance_config",
             {{"home_alert", off},
              {"sheet_creation_alert", off},
              {"full_maintenance", {{"is_enabled", true}, {"title", nullptr}, {"desc", {{"fr", "Pause"}}}}}}},
            {"ab_tests", {"isShortOnboarding"}},
            {"file_import_limits", {{"from_scan", limit}, {"from_doc", limit}, {"from_img", limit}}},
            {"feature_flipping",
             {{"is_auth_enabled", true}, {"is_apple_auth_enabled", false}, {"is_google_auth_enabled", false},
              {"is_sheet_title_edit_enabled", true}, {"is_sheet_content_edit_enabled", true},
              {"create_sheet_from_scratch", true}, {"create_sheet_by_scan", false}, {"create_sheet_by_ia", true},
              {"create_sheet_by_doc", true}}}};
        // Converting the JSON against the table's schema comes before the insert, so a row that
        // does not fit the schema fails here and not later as a puzzling launch.
        auto values = store.convert(table, row);
        ASSERT_TRUE(values);
        ASSERT_TRUE(store.insert(table, *values));
      }
    });
  }

  // One launch over `client`, in French.
  std::shared_ptr<AppManager> launch(std::shared_ptr<platform::supabase::SupabaseClient> client) {
    // A new provider, A/B tests manager and app manager are made per launch, so anything a later
    // launch knows of an earlier one came through the preferences.
    auto packageInfo = std::make_shared<platform::plugins::RecordingPackageInfoProvider>();
    packageInfo->info.version = "2.5.0";
    auto manager = AppManager::create(
        {.preferences = prefs,
         .remoteConfigRepository = std::make_shared<RemoteConfigRepository>(std::move(client)),
         .packageInfo = packageInfo,
         .abTests = std::make_shared<ABTestsManager>(ABTestsManager::Options{.preferences = prefs})});
    // Waits for the whole start, so the caller gets a manager whose configuration is already
    // settled.
    await(manager->onAppStart("fr"));
    return manager;
  }
};

TEST_F(AppManagerLocalBackendTest, ReadsTheIosRowAndRunsOnItsCopyWhenTheBackendIsOutOfReach) {
  auto online = launch(makeClient(prefs));
  EXPECT_EQ(online->remoteConfig().forcedVersion(), "2.6.0");
  EXPECT_EQ(online->remoteConfig().flashQuizItemsNumber(), 12);
  EXPECT_TRUE(online->remoteConfig().maintenanceConfig().fullMaintenance().isEnabled());
  // The row holds this text under "fr", the language the launch was started with.
  EXPECT_EQ(online->remoteConfig().maintenanceConfig().fullMaintenance().desc(), "Pause");
  EXPECT_EQ(online->appVersion(), "2.5.0");
  // An empty list here means that the single error counted after the offline launch belongs to
  // that launch.
  EXPECT_TRUE(analytics.errors().empty());

  // Nothing listens on port 1 of the loopback.
  platform::supabase::SupabaseClientOptions options;
  // Keeps the client from refreshing a session on its own, so the requests made come from the
  // launch.
  options.auth.autoRefreshToken = false;
  auto unreachable = std::make_shared<platform::supabase::SupabaseClient>(
      *platform::supabase::SupabaseSettings::make("http://127.0.0.1:1", devbackend::testing::kAnonKey, false), http,
      std::make_shared<platform::testing::FakeWebSocketConnector>(), prefs, options);
  // Capturing starts after the online launch, so the line about the cached configuration can come
  // only from the offline one.
  tk::Log::ScopedCapture console;
  auto offline = launch(unreachable);
  // The new manager never reached a backend, so 2.6.0 must come from the copy that the first
  // launch stored.
  EXPECT_EQ(offline->remoteConfig().forcedVersion(), "2.6.0");
  EXPECT_THAT(console.lines(), ::testing::Contains("((AppManager[_loadRemoteConfig] using cached config"));
  ASSERT_EQ(analytics.errors().size(), 1U);
  // A match found by rfind at position 0 means the text starts with this prefix. The rest is the
  // transport's own wording, so it is not compared but printed on failure.
  EXPECT_EQ(analytics.errors()[0].rfind("remote_config_fetch_failed: ", 0), 0U) << analytics.errors()[0];
}

}  // namespace
}  // namespace quorvel

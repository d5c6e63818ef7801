/*
 * Checks how the app manager starts and what its setters do. A launch reads the host's version,
 * fetches a remote configuration row, falls back to the stored copy and then to built-in values,
 * hands the test names to the A/B tests manager and notifies its listeners. The fixture queues the
 * HTTP answer first, then starts the manager and runs the loop until idle. Both managers write
 * their notifications into one list, so their order can be compared.
 */
#include "app/lib/domains/shared/managers/app_manager.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/shared/contracts/json_read_error.hpp"
#include "app/lib/domains/shared/managers/ab_tests_manager.hpp"
#include "app/lib/domains/shared/network/repositories/remote_config_repository.hpp"
#include "app/lib/domains/shared/network/wire_json.hpp"
#include "app/lib/domains/shared/services/offline_launch_cache.hpp"
#include "app/test/support/backend_fixture.hpp"
#include "platform/plugins/recording_package_info_provider.hpp"
#include "toolkit/base/logger.hpp"

namespace quorvel {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A `remote_configs` row that reads, with the values the tests look at.
Json configRow(const std::string& forcedVersion, std::vector<std::string> abTests = {}) {
  // The alerts share this disabled form and the import limits share the next one, as the tests
  // look at other values of the row.
  const Json off{{"is_enabled", false}, {"title", nullptr}, {"desc", nullptr}};
  const Json limit{{"max_count", 15}, {"max_size", 999}};
  return Json{{"id", 4},
              {"os", "ios"},
              {"forced_version", forcedVersion},
              {"flash_quiz_items_number", 10},
              {"maintenance_config", {{"home_alert", off}, {"sheet_creation_alert", off}, {"full_maintenance", off}}},
              {"ab_tests", abTests},
              {"app_news_v2", nullptr},
              {"file_import_limits", {{"from_scan", limit}, {"from_doc", limit}, {"from_img", limit}}},
              {"is_pop_up_att_enabled", false},
              {"feature_flipping",
               {{"is_auth_enabled", true}, {"is_apple_auth_enabled", true}, {"is_google_auth_enabled", true},
                {"is_sheet_title_edit_enabled", true}, {"is_sheet_content_edit_enabled", true},
                {"create_sheet_from_scratch", true}, {"create_sheet_by_scan", true}, {"create_sheet_by_ia", true},
                {"create_sheet_by_doc", true}}}};
}

// A row that fails to read: its forced version is a number.
Json brokenRow() {
  // Starts from a row that reads, so the number put in place of the version string is the sole
  // reason for the failure.
  auto row = configRow("2.0.0");
  row["forced_version"] = 3;
  return row;
}

// Takes the reader's own message, so the expected reports follow its wording. If the row did read,
// the fallback text would end up in the expectation and the comparison would fail.
std::string readErrorOf(const Json& row) {
  try {
    RemoteConfig::fromJson(row, "fr");
  } catch (const JsonReadError& error) {
    return error.what();
  }
  return "the row reads";
}

struct AppManagerTest : testing::BackendFixture {
  // The version differs from the built-in 1.0.0, so a test can tell whether the host was asked.
  std::shared_ptr<platform::plugins::RecordingPackageInfoProvider> packageInfo = [] {
    auto provider = std::make_shared<platform::plugins::RecordingPackageInfoProvider>();
    provider->info.version = "2.4.1";
    return provider;
  }();
  std::shared_ptr<ABTestsManager> abTests;
  std::shared_ptr<AppManager> manager;
  std::vector<std::string> events;

  // Gives each test a manager. A test that prepares the preferences beforehand calls makeManager
  // again.
  void SetUp() override { makeManager(); }

  // A fresh app state and A/B tests manager over the fixture's preferences.
  void makeManager() {
    // Notifications of a manager made earlier must not count towards the new one.
    events.clear();
    // A draw of 0 puts a drawn test in its true group, so a test drawn by mistake would show up as
    // true.
    abTests = std::make_shared<ABTestsManager>(ABTestsManager::Options{.preferences = prefs, .draw = [] { return 0; }});
    manager = AppManager::create({.preferences = prefs,
                                  .remoteConfigRepository = std::make_shared<RemoteConfigRepository>(client()),
                                  .packageInfo = packageInfo,
                                  .abTests = abTests});
    // Both listeners append to the same list, which records the order between the two managers and
    // not just their counts.
    manager->addListener([this] { events.push_back("app"); });
    abTests->addListener([this] { events.push_back("abTests"); });
  }

  // Queues the answer to the next request, so it must be called before start. No row means a
  // connection failure with the text "offline", which the expected reports repeat.
  void answerFetch(const std::optional<Json>& row) {
    if (row) {
      http->enqueue(Answer::json(200, toWire(*row)));
    } else {
      http->enqueue(Answer::fail(platform::HttpError(platform::HttpError::Kind::connection, "offline")));
    }
  }
  // The loop has to run before the future is looked at. The assertion leaves this helper if the
  // work is unfinished, so get is called only on a completed future.
  void settle(const tk::Future<void>& future) {
    loop.runUntilIdle();
    ASSERT_TRUE(future.isDone());
    future.get();
  }
  void start(const std::string& languageCode = "fr") { settle(manager->onAppStart(languageCode)); }
  // Gives no value when nothing is stored. Text that is not JSON makes the parse throw, so this
  // suits tests that expect a readable copy.
  [[nodiscard]] std::optional<Json> storedRow() const {
    auto text = prefs->getString(OfflineLaunchCache::kRemoteConfigKey);
    if (!text) return std::nullopt;
    return Json::parse(*text);
  }
};

// Whether nlohmann's ordered and plain forms hold the same row.
MATCHER_P(SameRow, row, "") { return toWire(arg) == toWire(row); }

TEST_F(AppManagerTest, TheConfigurationChain) {
  // The versions tell where the configuration came from: 2.3.0 was fetched, 2.2.0 was stored and
  // 1.0.0 is built in.
  struct Case {
    std::string name;
    std::optional<Json> fetched;     // none: the request fails
    std::optional<std::string> stored;  // the offline copy's text before the launch
    std::string forcedVersion;       // of the configuration in force after it
    std::vector<std::string> reports;
    std::vector<std::string> console;
    bool copyReplaced = false;  // by the fetched row; else left as it was
  };
  const std::string goodCopy = toWire(configRow("2.2.0", {"isShortOnboarding"})).dump();
  // Valid JSON that lacks most of a row. Its version 9.9.9 would appear in the result if a
  // half-read copy were put in force.
  const std::string corruptCopy = R"({"id": 1, "forced_version": "9.9.9"})";
  const std::string corruptError = readErrorOf(Json::parse(corruptCopy));
  // A fetched row that cannot be read leads to the stored copy just as a failed request does, but
  // under another report. With an unusable copy the built-in values remain, and a copy that parses
  // but does not read adds a second report of its own.
  const std::vector<Case> cases{
      {"fetched", configRow("2.3.0"), goodCopy, "2.3.0", {}, {}, true},
      {"fetch failed, good copy", std::nullopt, goodCopy, "2.2.0",
       {"remote_config_fetch_failed: offline"},
       {"((AppManager[_loadRemoteConfig] fetch failed: offline", "((AppManager[_loadRemoteConfig] using cached config"}},
      {"row unreadable, good copy kept", brokenRow(), goodCopy, "2.2.0",
       {"remote_config_parse_failed: " + readErrorOf(brokenRow())},
       {"((AppManager[_loadRemoteConfig] parse failed: " + readErrorOf(brokenRow()),
        "((AppManager[_loadRemoteConfig] using cached config"}},
      {"row unreadable, no copy", brokenRow(), std::nullopt, "1.0.0",
       {"remote_config_parse_failed: " + readErrorOf(brokenRow())},
       {"((AppManager[_loadRemoteConfig] parse failed: " + readErrorOf(brokenRow())}},
      {"offline, no copy", std::nullopt, std::nullopt, "1.0.0",
       {"remote_config_fetch_failed: offline"},
       {"((AppManager[_loadRemoteConfig] fetch failed: offline"}},
      {"offline, corrupt copy", std::nullopt, corruptCopy, "1.0.0",
       {"remote_config_fetch_failed: offline", "remote_config_cache_parse_failed: " + corruptError},
       {"((AppManager[_loadRemoteConfig] fetch failed: offline",
        "((AppManager[_loadRemoteConfig] cached config unreadable: " + corruptError}},
      // Text that is no JSON at all counts as no copy.
      {"offline, copy not JSON", std::nullopt, "{not json", "1.0.0",
       {"remote_config_fetch_failed: offline"},
       {"((AppManager[_loadRemoteConfig] fetch failed: offline"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case sets up the stored text before a new manager is made, so neither a copy nor a
    // loaded configuration carries over from the case before.
    prefs->clear();
    if (c.stored) prefs->setString(OfflineLaunchCache::kRemoteConfigKey, *c.stored);
    makeManager();
    // The scope and the capture are opened anew in each round, so the exact lists compared below
    // hold that launch's output alone.
    testing::AnalyticsTestScope reports;
    tk::Log::ScopedCapture console;
    answerFetch(c.fetched);

    start();

    EXPECT_EQ(manager->remoteConfig().forcedVersion(), c.forcedVersion);
    EXPECT_EQ(reports.errors(), c.reports);
    std::vector<std::string> ours;
    for (const auto& line : console.lines()) {
      // Other code may log to the same console, so only lines that begin with the manager's own
      // prefix are compared.
      if (line.rfind("((AppManager", 0) == 0) ours.push_back(line);
    }
    EXPECT_EQ(ours, c.console);
    if (c.copyReplaced) {
      ASSERT_TRUE(storedRow());
      // The copy is compared as parsed JSON, since the order of the keys in the stored text does
      // not matter.
      EXPECT_THAT(*storedRow(), SameRow(*c.fetched));
    } else {
      // A failed launch must neither erase nor rewrite the copy. Where there was none, both sides
      // are empty, which shows that the built-in values were not stored.
      EXPECT_EQ(prefs->getString(OfflineLaunchCache::kRemoteConfigKey), c.stored);
    }
    // One notification of the app state, after the A/B tests have the names.
    EXPECT_THAT(events, ElementsAre("abTests", "abTests", "app"));
    EXPECT_EQ(abTests->abTests(), manager->remoteConfig().abTests());
  }
}

TEST_F(AppManagerTest, TheLaunchReadsFlagsVersionAndTestsBeforeItsOneNotification) {
  // Written straight into the preferences after the manager was made, so the flag is still false
  // below and turns true only through the launch.
  prefs->setBool(AppManager::kOnboardingKey, true);
  answerFetch(configRow("2.5.0", {"isShortOnboarding", "not_a_test"}));
  EXPECT_EQ(manager->appVersion(), "1.0.0");
  EXPECT_FALSE(manager->onboarding());
  EXPECT_EQ(manager->remoteConfig().forcedVersion(), "1.0.0");  // built in until loaded

  // The values are taken inside the listener. Reading them after the launch would not show whether
  // they were already in place when the notification went out.
  struct Seen {
    bool onboarding;
    std::string version;
    std::string forced;
    std::vector<std::string> abTests;
  };
  std::vector<Seen> seen;
  manager->addListener([&] {
    seen.push_back({manager->onboarding(), manager->appVersion(), manager->remoteConfig().forcedVersion(),
                    abTests->abTests()});
  });
  start("it");

  ASSERT_EQ(seen.size(), 1U);
  EXPECT_TRUE(seen[0].onboarding);
  EXPECT_EQ(seen[0].version, "2.4.1");
  EXPECT_EQ(seen[0].forced, "2.5.0");
  // A name that matches no known test still stays in the list of names.
  EXPECT_THAT(seen[0].abTests, ElementsAre("isShortOnboarding", "not_a_test"));
  // The language passed to the launch also sets the target language, here "it" to Italian.
  EXPECT_EQ(manager->targetLangName(), "Italian");
  EXPECT_EQ(packageInfo->calls, 1);
  // The short-onboarding test is never drawn, whatever the configuration names.
  EXPECT_FALSE(abTests->isShortOnboarding());
  EXPECT_FALSE(prefs->getBool("isShortOnboarding"));
}

TEST_F(AppManagerTest, AVersionTheHostCannotTellLeavesTheDefaultAndTheLaunchGoesOn) {
  // Makes the version lookup fail while the configuration request still succeeds, so the two steps
  // can be seen to be independent.
  packageInfo->fail("no host");
  answerFetch(configRow("2.3.0"));
  tk::Log::ScopedCapture console;
  start();
  EXPECT_EQ(manager->appVersion(), "1.0.0");
  EXPECT_EQ(manager->remoteConfig().forcedVersion(), "2.3.0");
  // The same three notifications as in a launch where the host answers.
  EXPECT_THAT(events, ElementsAre("abTests", "abTests", "app"));
  EXPECT_THAT(console.lines(), ::testing::Contains("[AppManager] checkVersion failed: no host"));
}

TEST_F(AppManagerTest, TargetLanguageNames) {
  // There is no target language until a locale has been synced, not even the English fallback.
  EXPECT_EQ(manager->targetLangName(), std::nullopt);
  EXPECT_EQ(manager->targetLanguage(), std::nullopt);
  // Codes must match exactly: "fr" gives French, but "fr-FR" and "FR" fall back to English, as do
  // "pt" and an empty code. The name for "de" is "Deutsch", unlike the others, which are in
  // English.
  const std::vector<std::tuple<std::string, std::string, Language>> cases{
      {"fr", "French", Language::fr},  {"en", "English", Language::en}, {"es", "Spanish", Language::es},
      {"de", "Deutsch", Language::de}, {"it", "Italian", Language::it}, {"nl", "Dutch", Language::nl},
      {"pt", "English", Language::en}, {"fr-FR", "English", Language::en}, {"FR", "English", Language::en},
      {"", "English", Language::en},
  };
  for (const auto& [code, name, language] : cases) {
    SCOPED_TRACE(code);
    manager->syncTargetLangWithLocale(code);
    EXPECT_EQ(manager->targetLangName(), name);
    EXPECT_EQ(manager->targetLanguage(), language);
  }
  // Syncing the language notifies nobody, even after ten changes.
  EXPECT_THAT(events, IsEmpty());
}

TEST_F(AppManagerTest, SettersNotifyExceptTheSheetToFetch) {
  struct Case {
    std::string name;
    std::function<void()> set;
    std::function<bool()> holds;
    std::size_t notifications;
  };
  // The cases run in order on one manager, and some rest on the one before: "onboarding undone"
  // reverses the flag just set, and "sheet fetched" clears the id 42. The onboarding cases also
  // check the preference, since that flag has to survive the process.
  const std::vector<Case> cases{
      {"initialized", [&] { manager->setInitialized(true); }, [&] { return manager->initialized(); }, 1},
      {"onboarding", [&] { manager->setOnboarding(true); },
       [&] { return manager->onboarding() && prefs->getBool(AppManager::kOnboardingKey) == true; }, 1},
      {"onboarding undone", [&] { manager->setOnboarding(false); },
       [&] { return !manager->onboarding() && prefs->getBool(AppManager::kOnboardingKey) == false; }, 1},
      {"change password", [&] { manager->setShouldChangePassword(true); },
       [&] { return manager->shouldChangePassword(); }, 1},
      {"bottom bar", [&] { manager->setShowingBottomBar(false); }, [&] { return !manager->isShowingBottomBar(); }, 1},
      {"rating pop-up", [&] { manager->setAvoidRatingPopUp(true); }, [&] { return manager->isAvoidRatingPopUp(); }, 1},
      {"web-to-app id", [&] { manager->setWebToAppSessionId("w2a-1"); },
       [&] { return manager->webToAppSessionId() == "w2a-1"; }, 1},
      {"sheet to fetch", [&] { manager->setSheetReceivedToFetchId(42); },
       [&] { return manager->sheetReceivedToFetchId() == 42; }, 0},
      {"sheet fetched", [&] { settle(manager->clearSheetReceivedToFetchId()); },
       [&] { return !manager->sheetReceivedToFetchId(); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the notifications of the previous case, so the count below belongs to this setter
    // alone.
    events.clear();
    c.set();
    EXPECT_TRUE(c.holds());
    EXPECT_EQ(events.size(), c.notifications);
  }
}

}  // namespace
}  // namespace quorvel

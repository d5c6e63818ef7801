// The developer console: its tabs, the notification list, the preferences
// editor and the backend session, driven as an administrator would.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/lib/domains/developer/views/developer_console_view.hpp"
#include "app/lib/domains/shared/ui/components/textfields/classic_textfield.hpp"
#include "app/test/domains/shared/ui/components/themed_test_app.hpp"
#include "platform/supabase/postgrest_query_builder.hpp"
#include "platform/supabase/supabase_client.hpp"
#include "platform/testing/fake_http_client.hpp"
#include "platform/testing/fake_web_socket_connector.hpp"
#include "toolkit/base/in_memory_preferences_store.hpp"
#include "toolkit/base/local_zone.hpp"
#include "toolkit/base/logger.hpp"
#include "toolkit/channels/messenger_bridge.hpp"
#include "toolkit/channels/recording_system_host.hpp"
#include "toolkit/nav/navigator.hpp"
#include "toolkit/testing/matchers.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/widgets.hpp"

namespace quorvel {
namespace {

using tk::testing::findsNothing;
using tk::testing::findsOneWidget;
namespace find = tk::find;
using namespace std::chrono_literals;
using ConsoleHttpAnswer = platform::testing::FakeHttpClient::Answer;

constexpr std::int64_t kConsoleClockStart = 1735689600;  // the tester's clock at start, 2025-01-01T00:00:00Z
constexpr const char* kConsoleAccessToken = "eyJhbGciOiJIUzI1NiJ9.secret-access";
constexpr const char* kConsoleRefreshToken = "r3fr3sh-t0k3n-secret";

// The device's notifications: a pending list the test sets, and the schedules
// made.
class ConsoleNotificationsDevice final : public platform::plugins::LocalNotifications {
 public:
  tk::Future<bool> initialize(Settings) override { return tk::Future<bool>::value(true); }
  // A schedule goes into both lists: `scheduled` for the test to inspect, `pending` so that a
  // later read would return one entry more. That makes a needless second read visible in the list.
  tk::Future<void> zonedSchedule(Request request) override {
    scheduled.push_back(request);
    pending.push_back({request.id, request.title, request.body});
    return tk::Future<void>::value();
  }
  // Cancelling records nothing and leaves `pending` alone, so a test can't tell from this device
  // whether anything was cancelled.
  tk::Future<void> cancel(std::int32_t) override { return tk::Future<void>::value(); }
  tk::Future<void> cancelAll() override { return tk::Future<void>::value(); }
  tk::Future<std::vector<PendingRequest>> pendingNotificationRequests() override {
    ++pendingReads;
    return tk::Future<std::vector<PendingRequest>>::value(pending);
  }

  std::vector<PendingRequest> pending;
  std::vector<Request> scheduled;
  int pendingReads = 0;
};

class DeveloperConsoleTest : public ::testing::Test {
 protected:
  // Stores one value of each type the editor has to turn into text: a bool, an int, a double, a
  // string and a string list. The keys go in out of alphabetical order, with ids last, so that the
  // sorted display is proved. The second pending notification has neither title nor body.
  DeveloperConsoleTest() {
    device->pending = {{1, std::string("Finish your onboarding"), std::string("b")}, {5, std::nullopt, std::nullopt}};
    preferences->setBool("isShortOnboarding", true);
    preferences->setInt("launchCount", 12);
    preferences->setDouble("ratio", 1.0);
    preferences->setString("themeMode", "dark");
    preferences->setStringList("ids", {"a", "b"});
  }

  // A backend client made on the tester's loop; `signedIn` stores a session
  // expiring in an hour first, as an earlier run would have.
  void makeClient(bool signedIn) {
    // The session goes into a store of its own, not into `preferences`; otherwise its key would
    // turn up among the editor's entries.
    auto storage = std::make_shared<tk::InMemoryPreferencesStore>();
    if (signedIn) {
      storage->setString(
          "supabase.auth.session",
          nlohmann::json{{"access_token", kConsoleAccessToken},
                         {"token_type", "bearer"},
                         {"expires_in", 3600},
                         {"expires_at", kConsoleClockStart + 3600},
                         {"refresh_token", kConsoleRefreshToken},
                         {"user", {{"id", "5b1c7e3a-0000-4000-8000-000000000001"}, {"email", "ada@quorvel.test"}}}}
              .dump());
    }
    platform::supabase::SupabaseClientOptions options;
    // With automatic refresh off, the client sends no token request on a schedule of its own. The
    // session test relies on this when it expects no request at all after the session was
    // invalidated.
    options.auth.autoRefreshToken = false;
    client = std::make_shared<platform::supabase::SupabaseClient>(
        *platform::supabase::SupabaseSettings::make("https://project.test", "anon-key", false), http,
        std::make_shared<platform::testing::FakeWebSocketConnector>(), storage, options);
  }

  // Call makeClient first: the home builder hands over `client` when the tree is built, and until
  // then the pointer is null. Settling lets the first read of the pending notifications finish
  // before a test looks at the list.
  void pumpConsole() {
    tester.pumpWidget(testing::themedTestApp(
        tk::ThemeMode::light, tk::Navigator({.home = [this](tk::BuildContext&) {
          return tk::WidgetPtr(DeveloperConsoleView(
              {.preferences = preferences, .client = client, .notifications = notifications, .clipboard = clipboard}));
        }})));
    tester.pumpAndSettle();
  }

  void openTab(const std::string& title) {
    tester.tap(find::byText(title));
    tester.pumpAndSettle();
  }

  bool shows(const std::string& text) const { return tester.any(find::byText(text)); }

  // Both inputs are overwritten on every call, so nothing typed earlier leaks into the next save.
  // The tap expects the tab's own Save to be the one found, so the edit dialog, which has another,
  // must be closed.
  void save(const std::string& key, const std::string& value) {
    tester.enterText(find::byKey(tk::ValueKey("developer_console_key")), key);
    tester.enterText(find::byKey(tk::ValueKey("developer_console_value")), value);
    tester.tap(find::byText("Save"));
    tester.pumpAndSettle();
  }

  std::string inputText(const char* key) {
    return tester.widget<ClassicTextfield>(find::byKey(tk::ValueKey(key))).options().controller->text();
  }

  // Fixes the zone that times are shown in, whatever the machine's own is. Paris is an hour ahead
  // of UTC in January, which the expiry time in the session test counts on.
  tk::LocalZone::Override zone{"Europe/Paris"};
  tk::MessengerBridge bridge;
  // The host attaches to the bridge, and the clipboard below sends through the bridge's app side,
  // so what the console copies can be read back from `host`. The bridge has to be declared first.
  tk::RecordingSystemHost host{bridge.host()};
  std::shared_ptr<tk::InMemoryPreferencesStore> preferences = std::make_shared<tk::InMemoryPreferencesStore>();
  std::shared_ptr<ConsoleNotificationsDevice> device = std::make_shared<ConsoleNotificationsDevice>();
  std::shared_ptr<LocalNotifsManager> notifications = std::make_shared<LocalNotifsManager>(device);
  std::shared_ptr<tk::Clipboard> clipboard = std::make_shared<tk::Clipboard>(bridge.app());
  std::shared_ptr<platform::testing::FakeHttpClient> http = std::make_shared<platform::testing::FakeHttpClient>();
  // Declared after the services it shows, so the tester and its widget tree are destroyed while
  // the bridge, the stores and the HTTP fake still exist.
  tk::testing::WidgetTester tester;
  // Made on the tester's loop; the tree holds it until the tester goes.
  std::shared_ptr<platform::supabase::SupabaseClient> client;
};

// Going from tab to tab and back must bring the first one back as it was. A rebuilt tab would read
// the device again and make pendingReads 2.
TEST_F(DeveloperConsoleTest, OpensOnTheNotificationsTabAndBuildsEachTabOnceWhenFirstShown) {
  makeClient(false);
  pumpConsole();
  EXPECT_TRUE(shows("Dev Console"));
  for (const auto title : DeveloperConsoleView::kTabTitles) EXPECT_TRUE(shows(std::string(title))) << title;
  EXPECT_TRUE(shows("Local Notifications"));
  EXPECT_FALSE(shows("Supabase Session Details"));

  openTab("Session");
  EXPECT_TRUE(shows("Supabase Session Details"));
  EXPECT_FALSE(shows("Local Notifications"));
  openTab("Cache Editor");
  EXPECT_TRUE(shows("Shared Preferences Editor"));
  openTab("Local notifs");
  EXPECT_TRUE(shows("Local Notifications"));
  EXPECT_EQ(device->pendingReads, 1);  // kept, not read again
}

// Two notifications are pending at the start, and scheduling adds a third to the device. The list
// must still count two, which shows that it isn't read again after the tap.
TEST_F(DeveloperConsoleTest, ListsWhatWasPendingWhenOpenedAndSchedulesAReminderInFiveSeconds) {
  makeClient(false);
  pumpConsole();
  EXPECT_TRUE(shows("Pending notifications:"));
  EXPECT_TRUE(shows("-  Finish your onboarding"));
  EXPECT_TRUE(shows("-  "));  // one without a title

  // Cut to the unit of DateTime's instants, so that it can be compared exactly with the scheduled
  // date. It is read before the tap, since settling may move the clock.
  const auto now = std::chrono::time_point_cast<tk::DateTime::Instant::duration>(tester.clock().now());
  tester.tap(find::byText("Launch notif in 5s"));
  tester.pumpAndSettle();
  ASSERT_EQ(device->scheduled.size(), 1u);
  const auto& request = device->scheduled.front();
  EXPECT_EQ(request.id, 7);  // streakWillEnd, rescheduled by every launch
  EXPECT_EQ(request.repeat, platform::plugins::LocalNotifications::Repeat::time);
  EXPECT_EQ(request.date.instant(), now + 5s);
  // The list shows what was pending when the tab opened.
  EXPECT_EQ(tester.count(find::byTextContaining("-  ")), 2u);
}

TEST_F(DeveloperConsoleTest, TheCacheEditorShowsEveryKeyInOrderWithItsValueAsText) {
  makeClient(false);
  pumpConsole();
  openTab("Cache Editor");
  std::vector<std::string> keys;
  // Cards are found by the prefix of their key, so the delete and copy buttons, whose keys begin
  // otherwise, aren't counted. A string key prints as ['entry:ids'], hence the bracket and quote
  // in the prefix.
  for (auto* element : tester.findAll(find::byWidgetPredicate(
           [](const tk::Widget& w) { return w.key().toString().starts_with("['entry:"); }, "entry cards"))) {
    keys.push_back(element->widget().key().toString());
  }
  EXPECT_THAT(keys, ::testing::ElementsAre("['entry:ids']", "['entry:isShortOnboarding']", "['entry:launchCount']",
                                           "['entry:ratio']", "['entry:themeMode']"));
  for (const char* text : {"[a, b]", "true", "12", "1.0", "dark"}) EXPECT_TRUE(shows(text)) << text;
}

TEST_F(DeveloperConsoleTest, SavingEditsRemovesAndRefusesAsTheRowSays) {
  makeClient(false);
  pumpConsole();
  openTab("Cache Editor");

  // A text replaces a value of another type; the inputs are cleared.
  save("isShortOnboarding", "maybe");
  EXPECT_EQ(preferences->getString("isShortOnboarding"), "maybe");
  EXPECT_EQ(preferences->getBool("isShortOnboarding"), std::nullopt);
  EXPECT_TRUE(shows("maybe"));
  EXPECT_EQ(inputText("developer_console_key"), "");
  EXPECT_EQ(inputText("developer_console_value"), "");

  // An empty value removes the key.
  save("themeMode", "");
  EXPECT_FALSE(preferences->containsKey("themeMode"));
  EXPECT_FALSE(shows("themeMode"));

  // An empty key changes nothing and keeps the inputs.
  const auto before = preferences->keys();
  save("", "orphan");
  EXPECT_EQ(preferences->keys(), before);
  EXPECT_EQ(inputText("developer_console_value"), "orphan");

  // Delete, then a new key.
  tester.tap(find::byKey(tk::ValueKey("delete:ratio")));
  tester.pumpAndSettle();
  EXPECT_FALSE(preferences->containsKey("ratio"));
  EXPECT_FALSE(shows("ratio"));
}

TEST_F(DeveloperConsoleTest, TheEditDialogSavesOrCancelsAndCopyShowsAShortMessage) {
  makeClient(false);
  pumpConsole();
  openTab("Cache Editor");

  tester.tap(find::byKey(tk::ValueKey("entry:launchCount")));
  tester.pumpAndSettle();
  EXPECT_TRUE(shows("Edit Value for \"launchCount\""));
  tester.tap(find::byText("Cancel"));
  tester.pumpAndSettle();
  EXPECT_FALSE(shows("Edit Value for \"launchCount\""));
  // After Cancel the value must still read as an int. Any save, even of the same 12, would have
  // turned it into text.
  EXPECT_EQ(preferences->getInt("launchCount"), 12);

  tester.tap(find::byKey(tk::ValueKey("entry:launchCount")));
  tester.pumpAndSettle();
  const auto dialog = find::byKey(tk::ValueKey("developer_console_edit_dialog"));
  // The tab behind the dialog has text fields and a Save button too, so both are looked up under
  // the dialog's key.
  tester.enterText(find::descendant(dialog, find::byType<ClassicTextfield>()), "13");
  tester.tap(find::descendant(dialog, find::byText("Save")));
  tester.pumpAndSettle();
  EXPECT_FALSE(shows("Edit Value for \"launchCount\""));
  // The editor stores what was typed as text, so the former int 12 is now the string "13" and is
  // read with getString.
  EXPECT_EQ(preferences->getString("launchCount"), "13");
  EXPECT_TRUE(shows("13"));

  tester.tap(find::byKey(tk::ValueKey("copy:themeMode")));
  tester.pump();
  EXPECT_EQ(host.clipboardText(), "dark");
  EXPECT_TRUE(shows("Copied to clipboard"));
  tester.pump(4500ms);
  tester.pumpAndSettle();
  EXPECT_FALSE(shows("Copied to clipboard"));
}

TEST_F(DeveloperConsoleTest, WithoutASessionEveryDetailIsAPlaceholderAndTheSessionReadsExpired) {
  makeClient(false);
  pumpConsole();
  openTab("Session");
  for (const char* text :
       {"No ID", "No Email", "No Session ID", "No Token", "No Refresh Token", "Unknown", "Session Expired!"}) {
    EXPECT_THAT(find::byText(text), findsOneWidget()) << text;
  }
}

TEST_F(DeveloperConsoleTest, ShowsTokenPrefixesOnlyAndInvalidatingMakesTheNextRequestRefresh) {
  // Capturing starts before the client is made, so whatever it logs while restoring the stored
  // session is checked as well.
  tk::Log::ScopedCapture log;
  makeClient(true);
  pumpConsole();
  openTab("Session");
  // Tokens appear as ten characters and three dots. The session expires 3600 seconds after the
  // tester's start, at 01:00 UTC, which is 02:00 in Paris.
  for (const char* text : {"5b1c7e3a-0000-4000-8000-000000000001", "ada@quorvel.test", "eyJhbGciOi...", "r3fr3sh-t0...",
                           "2025-01-01 02:00:00"}) {
    EXPECT_TRUE(shows(text)) << text;
  }
  EXPECT_EQ(tester.count(find::byText("5b1c7e3a-0000-4000-8000-000000000001")),
            2u);  // user and session id
  EXPECT_FALSE(shows("Session Expired!"));

  openTab("Actions rapides");
  tester.tap(find::byText("Invalidate Supabase Session"));
  tester.pumpAndSettle();
  EXPECT_TRUE(http->requests().empty());  // nothing asked yet
  openTab("Session");
  EXPECT_FALSE(shows("Session Expired!"));  // read when the tab opened
  // Refresh Session only reads the client's session again; it sends nothing. The two requests
  // counted further down are all there are, and both come from the query.
  tester.tap(find::byText("Refresh Session"));
  tester.pumpAndSettle();
  EXPECT_TRUE(shows("Session Expired!"));

  // The next request refreshes the token first.
  http->enqueue(ConsoleHttpAnswer::json(200, {{"access_token", "fresh-access-token"},
                                              {"token_type", "bearer"},
                                              {"expires_in", 3600},
                                              {"refresh_token", "fresh-refresh"},
                                              {"user", {{"id", "5b1c7e3a-0000-4000-8000-000000000001"}}}}));
  // The second answer is for the query itself. The fake hands answers out in this order, so
  // swapping them would give the refresh an array instead of a session.
  http->enqueue(ConsoleHttpAnswer::json(200, nlohmann::json::array()));
  auto rows = client->from("review_sheets").select().execute();
  tester.pumpAndSettle();
  ASSERT_TRUE(rows.isDone());
  ASSERT_EQ(http->requests().size(), 2u);
  EXPECT_EQ(http->requests()[0].url, "https://project.test/auth/v1/token?grant_type=refresh_token");
  EXPECT_EQ(http->requests()[1].headers.get("Authorization"), "Bearer fresh-access-token");
  tester.tap(find::byText("Refresh Session"));
  tester.pumpAndSettle();
  EXPECT_FALSE(shows("Session Expired!"));
  EXPECT_TRUE(shows("fresh-acce..."));

  // The ten-character forms of the stored tokens are searched for too, so not even what the screen
  // shows may reach the log.
  for (const auto& line : log.lines()) {
    for (const char* secret :
         {kConsoleAccessToken, kConsoleRefreshToken, "fresh-access-token", "eyJhbGciOi", "r3fr3sh-t0"}) {
      EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
  }
}

}  // namespace
}  // namespace quorvel

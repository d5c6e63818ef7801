// The tab shell inside the real router, over the real user manager on a
// scripted profile backend, on the tester's fake clock.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/shared/contracts/connectivity_status.hpp"
#include "app/lib/domains/shared/contracts/focus_session_status.hpp"
#include "app/lib/domains/shared/contracts/launch_synchronization.hpp"
#include "app/lib/domains/shared/managers/app_manager.hpp"
#include "app/lib/domains/shared/managers/user_manager.hpp"
#include "app/lib/domains/shared/navigation/main_screen.hpp"
#include "app/lib/domains/shared/network/repositories/user_repository.hpp"
#include "app/lib/domains/shared/services/offline_launch_cache.hpp"
#include "app/lib/domains/shared/ui/theme/app_theme.hpp"
#include "app/test/support/analytics_test_scope.hpp"
#include "platform/supabase/supabase_client.hpp"
#include "platform/testing/fake_http_client.hpp"
#include "platform/testing/fake_web_socket_connector.hpp"
#include "toolkit/async/completer.hpp"
#include "toolkit/base/in_memory_preferences_store.hpp"
#include "toolkit/nav/router.hpp"
#include "toolkit/testing/matchers.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/provider/provider_scope.hpp"
#include "toolkit/ui/widgets/app.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel::main_screen_test {

namespace find = tk::find;
using tk::testing::findsNothing;
using tk::testing::findsOneWidget;
using ::testing::ElementsAre;
using Http = platform::testing::FakeHttpClient;
using namespace std::chrono_literals;

// Tab order: a label's position here is the tab index that `selectedTabs` returns and the tests
// compare, so the order must match the bar's. The bar draws these keys as its text, which lets
// `find::byText` look them up directly.
const std::vector<std::string> kLabels{"main_screen_bottom_bar_my_sheets", "main_screen_bottom_bar_focus",
                                       "main_screen_bottom_bar_coach", "main_screen_bottom_bar_profile"};

// The device's network as the connectivity manager settles it: a probe reads
// the device, `setDevice` reports a change as the manager would.
class FakeConnectivity final : public tk::ChangeNotifier, public ConnectivityStatus {
 public:
  // What the next probe will find. Writing the field alone notifies nobody, so a test can set it
  // before `show()` and leave it to the screen's own probe to discover the state.
  bool deviceOffline = false;
  int probes = 0;

  bool isOffline() const override { return _offline; }
  tk::Future<void> probeConnectivity() override {
    ++probes;
    // The new state is applied before the future is returned, so listeners have already run by the
    // time the caller gets an already completed future.
    apply(deviceOffline);
    return tk::Future<void>::value();
  }
  tk::ChangeNotifier& changes() override { return *this; }
  void setDevice(bool offline) {
    deviceOffline = offline;
    apply(offline);
  }

 private:
  void apply(bool offline) {
    // Only a change of state notifies. Repeating `setDevice(false)` while online is silent, so it
    // does not count as the network returning; a test that wants a reconnection has to go offline
    // first.
    if (offline == _offline) return;
    _offline = offline;
    notifyListeners();
  }
  bool _offline = false;
};

// Drives the immersive look of the focus tab. Change it through `setRunning`, since writing
// `running` directly notifies no listener. Unlike the connectivity fake, it notifies even when the
// value stays the same.
class FakeFocus final : public FocusSessionStatus {
 public:
  bool isRunning() const override { return running; }
  void setRunning(bool value) {
    running = value;
    notifyListeners();
  }
  bool running = false;
};

// Records the synchronizations; the full one waits for the test when `holdFull`.
class RecordingSync final : public LaunchSynchronization {
 public:
  std::vector<bool> secondary;  // allowEmptyRestoreFromCache of each call
  int full = 0;
  bool holdFull = false;
  // The completer of the latest held call. Each new held call replaces it, so a test completes the
  // current one before it lets another full synchronization start.
  std::optional<tk::Completer<void>> pendingFull;
  // Runs at the end of a full synchronization (the profile reload).
  std::function<tk::Future<void>()> onFull;

  tk::Future<void> syncLoggedInUserSecondaryData(WidgetViewContext, bool allowEmpty) override {
    secondary.push_back(allowEmpty);
    return tk::Future<void>::value();
  }
  tk::Future<void> syncFullLaunchForLoggedInUserIfPossible(WidgetViewContext) override {
    // Counted at the call, before any waiting, so a test can check `full` while the
    // synchronization is still held.
    ++full;
    std::optional<tk::Future<void>> wait;
    if (holdFull) {
      pendingFull.emplace();
      wait = pendingFull->future();
    }
    return run(std::move(wait), onFull);
  }

 private:
  // Static and taking its arguments by value, so the coroutine's frame owns the future and the
  // callback and does not depend on this object once suspended. If the awaited future fails, the
  // exception leaves at the first `co_await` and `then` is not run.
  static tk::Future<void> run(std::optional<tk::Future<void>> wait, std::function<tk::Future<void>()> then) {
    if (wait) co_await *wait;
    if (then) co_await then();
  }
};

// One `user_profiles` row behind the backend client, reachable while `online`.
struct ProfileServer {
  // Read by the request handler at each request, so a test can change the answers between two
  // loads. A new `firstName` shows up with the next load, not before.
  struct State {
    bool online = true;
    std::string firstName = "inès";
  };
  // Members are initialized in declaration order: the client needs `http` and `prefs`, and the
  // user manager needs the client and `prefs`. Keep that order when adding members.
  std::shared_ptr<State> state = std::make_shared<State>();
  std::shared_ptr<Http> http = std::make_shared<Http>();
  std::shared_ptr<tk::InMemoryPreferencesStore> prefs = std::make_shared<tk::InMemoryPreferencesStore>();
  std::shared_ptr<platform::supabase::SupabaseClient> client = std::make_shared<platform::supabase::SupabaseClient>(
      *platform::supabase::SupabaseSettings::make("https://project.test", "anon-key", false), http,
      std::make_shared<platform::testing::FakeWebSocketConnector>(), prefs);
  // The manager and its offline cache share one preferences store. It outlives a single load, so
  // what a load made online leaves there can serve a later one made offline.
  std::shared_ptr<UserManager> users =
      UserManager::create({.userRepository = std::make_shared<UserRepository>(client),
                           .client = client,
                           .preferences = prefs,
                           .offlineCache = std::make_shared<OfflineLaunchCache>(prefs)});

  ProfileServer() {
    // The handler captures the shared state rather than `this`, so it stays valid for as long as
    // the HTTP client holds it.
    http->setHandler([state = state](const platform::HttpRequest& request) -> std::optional<Http::Answer> {
      // Checked before the routes, so going offline makes every request fail, sign-in included.
      // Unserved paths at the end fail with the same kind of error, a connection failure.
      if (!state->online) return Http::Answer::fail(platform::HttpError(platform::HttpError::Kind::connection, "offline"));
      if (request.url.find("/auth/v1/token") != std::string::npos) {
        return Http::Answer::json(200, {{"access_token", "access"}, {"token_type", "bearer"}, {"expires_in", 3600},
                                        {"refresh_token", "refresh"},
                                        {"user", {{"id", "user-1"}, {"email", "ines@b.test"}, {"is_anonymous", false}}}});
      }
      if (request.url.find("/rest/v1/user_profiles") != std::string::npos) {
        // The row's `uuid` is the id of the user that the token answer signs in, `user-1`; keep
        // the two equal.
        nlohmann::json row{{"id", 42},
                           {"created_at", "2025-01-01T10:00:00Z"},
                           {"first_name", state->firstName},
                           {"lang", "fr"},
                           {"gender", 2},
                           {"following_learning_days", 0},
                           {"learning_time_goal", 30},
                           {"advices", nlohmann::json::array()},
                           {"coach_ref", 1},
                           {"uuid", "user-1"},
                           {"is_admin", false},
                           {"creation_origin", 0},
                           {"sheets_demo_completed", false},
                           {"account_role", "student"}};
        // A read answers with an array of rows, a write with the bare row object.
        return request.method == "GET" ? Http::Answer::json(200, nlohmann::json::array({row}))
                                       : Http::Answer::json(200, row);
      }
      return Http::Answer::fail(platform::HttpError(platform::HttpError::Kind::connection, "not served"));
    });
  }

  // The launch load: from the backend while online, else from the offline cache.
  void launchLoad(tk::EventLoop& loop) {
    auto loaded = users->initUserProfile(nullptr);
    loop.runUntilIdle();
    // Checks completion only, not that a profile was found. Assertions that stop a test merely
    // return from the helper they are in, which is why callers wrap these helpers in
    // `ASSERT_NO_FATAL_FAILURE`.
    ASSERT_TRUE(loaded.isDone());
  }
  void signIn(tk::EventLoop& loop) {
    auto signIn = client->auth().signInWithPassword("ines@b.test", "pw");
    loop.runUntilIdle();
    ASSERT_TRUE(signIn.isDone());
    ASSERT_FALSE(signIn.hasError());
  }
};

class MainScreenTest : public ::testing::Test {
 protected:
  testing::AnalyticsTestScope analytics;
  std::shared_ptr<FakeConnectivity> connectivity = std::make_shared<FakeConnectivity>();
  std::shared_ptr<FakeFocus> focus = std::make_shared<FakeFocus>();
  std::shared_ptr<RecordingSync> sync = std::make_shared<RecordingSync>();
  // A store of its own, apart from the one the profile server shares between its client, manager
  // and cache.
  std::shared_ptr<tk::InMemoryPreferencesStore> appPrefs = std::make_shared<tk::InMemoryPreferencesStore>();
  std::shared_ptr<AppManager> app = AppManager::create({.preferences = appPrefs});
  tk::testing::WidgetTester tester;
  // After the tester: its requests run on the tester's loop.
  ProfileServer server;
  std::shared_ptr<tk::Router> router;

  static tk::PathRoute tab(std::string path) {
    // The text is built before `path` is moved into the route; built afterwards it would read a
    // moved-from string.
    const std::string text = "page " + path;
    return {.path = std::move(path),
            .builder = [text](tk::BuildContext&, const tk::RouterState&) { return tk::WidgetPtr(tk::Text(text)); },
            .noTransition = true,
            .pageName = ""};
  }

  // Leaves a signed-in user with a profile loaded from the backend. Tests that need a cached
  // profile call this first, then load again with the server offline.
  void signInWithProfile() {
    ASSERT_NO_FATAL_FAILURE(server.signIn(tester.loop()));
    ASSERT_NO_FATAL_FAILURE(server.launchLoad(tester.loop()));
    ASSERT_TRUE(server.users->userProfile());
  }

  // Builds a fresh router at `/sheets` on every call, so a test that calls it twice has to
  // navigate again. It settles before returning: the probe and any refresh that follow the first
  // frame have already started when the caller makes its checks. Set the device state, the profile
  // and `holdFull` beforehand if they are to matter at launch.
  void show(tk::ThemeMode mode = tk::ThemeMode::light) {
    // The router shown until now stays until its view is gone.
    const auto previous = router;
    router = tk::Router::create({
        .routes = {tk::ShellRoute{.builder =
                                      [](tk::BuildContext&, const tk::RouterState& state, tk::WidgetPtr child) {
                                        return tk::WidgetPtr(MainScreen(state.location, std::move(child)));
                                      },
                                  .routes = {tab("/sheets"), tab("/quizz"), tab("/focus"), tab("/coach"),
                                             tab("/profile")}}},
        .initialLocation = "/sheets",
    });
    tester.pumpWidget(tk::ProviderScope(
        {tk::Provide<UserManager>::value(server.users), tk::Provide<AppManager>::value(app),
         tk::Provide<ConnectivityStatus>::value(connectivity), tk::Provide<LaunchSynchronization>::value(sync),
         tk::Provide<FocusSessionStatus>::value(focus)},
        tk::App({.theme = AppTheme::light(), .darkTheme = AppTheme::dark(), .themeMode = mode, .home = router->view()})));
    tester.pumpAndSettle();
  }

  void resume() {
    // Passing through `inactive` makes `resumed` a real change of state, even if the app was
    // already in the foreground.
    tester.setLifecycleState(tk::AppLifecycleState::inactive);
    tester.setLifecycleState(tk::AppLifecycleState::resumed);
    tester.pump();
  }

  // The bar items drawn at full opacity: the selected one.
  std::vector<int> selectedTabs() const {
    // Returns a list rather than one index, so that no selected item or two of them fail the
    // comparison instead of being hidden. It looks up all four labels, so the bar has to be
    // visible.
    std::vector<int> selected;
    for (std::size_t i = 0; i < kLabels.size(); ++i) {
      const auto& label = tester.widget<tk::Text>(find::byText(kLabels[i]));
      // A label without a color counts as not selected. Unselected labels are translucent: at the
      // 0.24 opacity of the immersive look, alpha is about 61 of 255.
      if (label.style().color && label.style().color->alpha() == 255) selected.push_back(static_cast<int>(i));
    }
    return selected;
  }

  // Runs before the fixture's members are destroyed, so work still pending on the tester's loop
  // finishes while the objects it uses are alive.
  void TearDown() override { tester.pumpAndSettle(); }
};

TEST_F(MainScreenTest, TheSelectedItemFollowsTheLocationAndOtherPathsSelectMySheets) {
  show();
  struct Case {
    const char* location;
    int selected;
  };
  // `/quizz` is a page of the shell without a bar item, so it falls back to index 0. `/sheets`
  // comes right after it: the page changes while the selected item stays the same.
  for (const Case& c : {Case{"/focus", 1}, Case{"/coach", 2}, Case{"/profile", 3}, Case{"/quizz", 0},
                        Case{"/sheets", 0}}) {
    SCOPED_TRACE(c.location);
    router->go(c.location);
    tester.pumpAndSettle();
    EXPECT_THAT(find::byText(std::string("page ") + c.location), findsOneWidget());
    EXPECT_THAT(selectedTabs(), ElementsAre(c.selected));
  }
  // Sub-paths and queries keep their tab: `/coach/chat?x=1` still gives 2. An empty location takes
  // the same fallback as an unknown one.
  EXPECT_EQ(MainScreen::locationToTabIndex("/coach/chat?x=1"), 2);
  EXPECT_EQ(MainScreen::locationToTabIndex(""), 0);
}

TEST_F(MainScreenTest, TappingTheCurrentTabOnlyVibratesAndAnotherTabGoesThere) {
  show();
  int changes = 0;
  // Attached after `show()`, so the router's own start is not counted.
  tk::ScopedListener counter(*router, [&] { ++changes; });
  tester.tap(find::byText(kLabels[0]));
  tester.pumpAndSettle();
  EXPECT_THAT(tester.haptics(), ElementsAre("lightImpact"));
  EXPECT_EQ(router->location(), "/sheets");
  // The location alone could not tell a skipped navigation from one to the same place; the count
  // of router notifications can.
  EXPECT_EQ(changes, 0);

  tester.tap(find::byText(kLabels[2]));
  tester.pumpAndSettle();
  // The recorded haptics add up over the test: one from the first tap, one from this one.
  EXPECT_THAT(tester.haptics(), ElementsAre("lightImpact", "lightImpact"));
  EXPECT_EQ(router->location(), "/coach");
  EXPECT_THAT(find::byText("page /coach"), findsOneWidget());
  EXPECT_THAT(selectedTabs(), ElementsAre(2));
}

TEST_F(MainScreenTest, TheBarHidesWhileTheAppStateSaysSo) {
  show();
  app->setShowingBottomBar(false);
  tester.pumpAndSettle();
  EXPECT_THAT(find::byText(kLabels[0]), findsNothing());
  EXPECT_THAT(find::byText("page /sheets"), findsOneWidget());
  app->setShowingBottomBar(true);
  tester.pumpAndSettle();
  EXPECT_THAT(find::byText(kLabels[0]), findsOneWidget());
}

TEST_F(MainScreenTest, TheAvatarLetterIsTheFirstCharacterUpperCased) {
  struct Case {
    const char* firstName;
    const char* letter;
  };
  // Surrounding white space is dropped first, the no-break space included, so a blank name gives
  // "?" like an empty one. What is then taken is a whole visible character, not a code point: the
  // three people joined by U+200D count as one, as do the two code points of a flag. Upper-casing
  // can lengthen the result, as "ß" becoming "SS" shows.
  for (const Case& c : {
           Case{"", "?"},
           Case{" \t\u00A0", "?"},
           Case{"inès", "I"},
           Case{"  élodie ", "É"},
           Case{"e\u0301mile", "E\u0301"},  // a letter with a combining accent stays whole
           Case{"\U0001F469\u200D\U0001F469\u200D\U0001F467 family", "\U0001F469\u200D\U0001F469\u200D\U0001F467"},
           Case{"\U0001F1EB\U0001F1F7", "\U0001F1EB\U0001F1F7"},
           Case{"ßara", "SS"},
       }) {
    SCOPED_TRACE(c.firstName);
    EXPECT_EQ(MainScreen::avatarLetter(c.firstName), c.letter);
  }
}

TEST_F(MainScreenTest, TheProfileItemShowsTheProfilesLetterOrAQuestionMark) {
  show();
  EXPECT_THAT(find::byText("?"), findsOneWidget());
  // Set before the load, because the handler copies the name into its answer when the request
  // arrives. The screen is already shown, so the letter has to follow the user manager's change.
  server.state->firstName = "élise";
  ASSERT_NO_FATAL_FAILURE(signInWithProfile());
  tester.pump();
  EXPECT_THAT(find::byText("É"), findsOneWidget());
  EXPECT_THAT(find::byText("?"), findsNothing());
}

TEST_F(MainScreenTest, ReturnsToTheForegroundSynchronizeAtMostOnceIn45Seconds) {
  ASSERT_NO_FATAL_FAILURE(signInWithProfile());
  show();
  // Showing the screen does not itself start a secondary synchronization, so the counts below come
  // from the returns alone.
  ASSERT_TRUE(sync->secondary.empty());
  struct Step {
    const char* what;
    std::chrono::seconds after;  // since the previous step
    bool offline;
    std::size_t syncs;  // in all, after the step
  };
  const std::vector<Step> steps{
      {"the first return always synchronizes", 0s, false, 1},
      {"44 s later: nothing", 44s, false, 1},
      {"45 s after the first: again", 1s, false, 2},
      {"offline 10 s later: nothing, time kept", 10s, true, 2},
      {"online 45 s after the last one", 35s, false, 3},
  };
  // On the clock, the returns fall at 0, 44, 45, 55 and 90 s. At 44 s the window is still open; at
  // 45 s it has just ended. The offline return at 55 s leaves the last time at 45 s, so 90 s is
  // exactly 45 s later and synchronizes. Had it restarted the window, only 35 s would have passed
  // and the last step would do nothing.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    tester.pump(step.after);
    // The network changes before the return, so the probe made at the return finds the state the
    // step describes.
    connectivity->setDevice(step.offline);
    resume();
    EXPECT_EQ(sync->secondary.size(), step.syncs);
  }
  EXPECT_THAT(sync->secondary, ::testing::Each(false));
  // The network's return of the last step is a reconnection: one full refresh beside.
  EXPECT_EQ(sync->full, 1);
  // Other lifecycle states start nothing.
  tester.pump(60s);
  // The 60 s pumped above carry the clock past the 45 s window, so the time limit cannot be what
  // keeps these states from synchronizing.
  tester.setLifecycleState(tk::AppLifecycleState::paused);
  tester.setLifecycleState(tk::AppLifecycleState::inactive);
  EXPECT_EQ(sync->secondary.size(), 3U);
}

TEST_F(MainScreenTest, AReturnWithoutAProfileSynchronizesNothing) {
  show();
  // The device is online and this is the first return, which would synchronize with a profile
  // loaded; its absence is the only difference.
  resume();
  EXPECT_TRUE(sync->secondary.empty());
  EXPECT_EQ(sync->full, 0);
  EXPECT_GE(connectivity->probes, 2);  // after the first frame, then at the return
}

TEST_F(MainScreenTest, OfflineShowsTheOfflineBannerAndNoRefresh) {
  ASSERT_NO_FATAL_FAILURE(signInWithProfile());
  // Only the field is set, so no change is announced: the banner appears because the screen probes
  // the device after its first frame.
  connectivity->deviceOffline = true;
  show();
  EXPECT_THAT(find::byText("offline_mode_banner"), findsOneWidget());
  EXPECT_THAT(find::byText("page /sheets"), findsOneWidget());
  // The profile came from the backend: back online, nothing to show and a refresh of the launch data.
  connectivity->setDevice(false);
  tester.pump();
  EXPECT_THAT(find::byText("offline_mode_banner"), findsNothing());
  EXPECT_THAT(find::byText("offline_mode_banner_resync"), findsNothing());
  EXPECT_EQ(sync->full, 1);
  // Going offline again shows the banner; the page stays.
  connectivity->setDevice(true);
  tester.pump();
  EXPECT_THAT(find::byText("offline_mode_banner"), findsOneWidget());
  EXPECT_THAT(find::byText("page /sheets"), findsOneWidget());
}

TEST_F(MainScreenTest, ACacheRestoredProfileIsRefreshedOnceWhenTheNetworkReturns) {
  // A launch without network: the profile comes from the offline cache.
  ASSERT_NO_FATAL_FAILURE(signInWithProfile());
  // The load just made online filled the cache; this second one fails at the backend and has to
  // restore from it. The assertion on `needsRefreshWhenOnline` confirms that it took that path.
  server.state->online = false;
  ASSERT_NO_FATAL_FAILURE(server.launchLoad(tester.loop()));
  ASSERT_TRUE(server.users->needsRefreshWhenOnline());
  connectivity->deviceOffline = true;
  sync->holdFull = true;
  sync->onFull = [users = server.users] {
    // The coroutine takes the manager as a parameter, so its frame keeps it alive. A capture would
    // live in the lambda object, which may be gone when the coroutine resumes.
    return [](std::shared_ptr<UserManager> u) -> tk::Future<void> { co_await u->initUserProfile(nullptr); }(users);
  };
  show();
  EXPECT_THAT(find::byText("offline_mode_banner"), findsOneWidget());
  // A pending refresh waits while the device is offline; the screen does not try it and fail.
  EXPECT_EQ(sync->full, 0);

  // Online again: the pending-resync banner and one full refresh.
  server.state->online = true;
  connectivity->setDevice(false);
  tester.pump();
  EXPECT_THAT(find::byText("offline_mode_banner_resync"), findsOneWidget());
  EXPECT_EQ(sync->full, 1);

  // While it runs, another return of the network and a return to the foreground start none.
  connectivity->setDevice(true);
  // Listeners run inside `setDevice`, so the screen sees both changes without a frame in between.
  connectivity->setDevice(false);
  resume();
  EXPECT_EQ(sync->full, 1);
  EXPECT_TRUE(sync->secondary.empty());

  // The reload from the backend clears the banner.
  sync->pendingFull->complete();
  // Completing the held future lets `run` go on to `onFull`, which reloads the profile through the
  // user manager. The server has to be online by now, or the profile would come from the cache
  // again and the banner would stay.
  tester.pump();
  EXPECT_FALSE(server.users->needsRefreshWhenOnline());
  EXPECT_THAT(find::byText("offline_mode_banner_resync"), findsNothing());
  EXPECT_THAT(find::byText("offline_mode_banner"), findsNothing());

  // The mark is cleared: the next return of the network refreshes again.
  connectivity->setDevice(true);
  connectivity->setDevice(false);
  // The profile is fresh now, so this refresh comes from the reconnection alone and not from a
  // pending resync.
  EXPECT_EQ(sync->full, 2);
  sync->pendingFull->complete();
  tester.pump();
}

TEST_F(MainScreenTest, ACacheRestoredProfileOnlineAtLaunchRefreshesAfterTheFirstFrame) {
  ASSERT_NO_FATAL_FAILURE(signInWithProfile());
  server.state->online = false;
  ASSERT_NO_FATAL_FAILURE(server.launchLoad(tester.loop()));
  ASSERT_TRUE(server.users->needsRefreshWhenOnline());
  sync->holdFull = true;
  show();
  EXPECT_THAT(find::byText("offline_mode_banner_resync"), findsOneWidget());
  // The device was online throughout and only the server failed, so no change of network starts
  // this refresh; the restored profile does, once the first frame is drawn.
  EXPECT_EQ(sync->full, 1);
  // A failed refresh clears its mark too; its error reaches the loop's handler.
  sync->pendingFull->completeError(std::runtime_error("backend down"));
  tester.pump();
  EXPECT_NE(tester.takeException(), nullptr);
  connectivity->setDevice(true);
  connectivity->setDevice(false);
  EXPECT_EQ(sync->full, 2);
  // Releases the second held refresh; `TearDown` then lets it finish.
  sync->pendingFull->complete();
}

TEST_F(MainScreenTest, TheFocusTabTurnsImmersiveWhileASessionRuns) {
  show();
  router->go("/focus");
  tester.pumpAndSettle();
  // Dereferences the label's color, so it works only for labels whose style sets one.
  const auto labelColor = [&](int index) {
    return *tester.widget<tk::Text>(find::byText(kLabels[static_cast<std::size_t>(index)])).style().color;
  };
  EXPECT_NE(labelColor(1), tk::colors::white);
  focus->setRunning(true);
  tester.pump();
  EXPECT_EQ(labelColor(1), tk::colors::white);
  // The other items turn white as well, but faint, so the selected one still stands out.
  EXPECT_EQ(labelColor(0), tk::colors::white.withOpacity(0.24));
  focus->setRunning(false);
  tester.pump();
  EXPECT_NE(labelColor(1), tk::colors::white);
  // Dark mode: the focus tab is immersive without a session, the others are not.
  show(tk::ThemeMode::dark);
  // The second `show()` started over at `/sheets`, and the session was stopped above, so dark mode
  // is the only cause left for the immersive look.
  router->go("/focus");
  tester.pumpAndSettle();
  EXPECT_EQ(labelColor(1), tk::colors::white);
  router->go("/coach");
  tester.pumpAndSettle();
  // The selected item of another tab keeps its normal color, which shows that dark mode alone does
  // not turn selected labels white.
  EXPECT_NE(labelColor(2), tk::colors::white);
}

}  // namespace quorvel::main_screen_test

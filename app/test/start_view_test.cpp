// The start view's launch chain against the local backend on a free port: a
// device's storage lives across launches, each launch makes its client and
// managers anew, and the network can be cut or held at one request.
#include "app/test/support/local_backend_client.hpp"
#include "app/lib/start_view.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/lib/domains/main/modules/auth/infra/services/supabase_auth_service.hpp"
#include "app/lib/domains/main/modules/auth/presentation/manager/auth_manager.hpp"
#include "app/lib/domains/main/modules/local_notifs/domain/usecases/launch_activity_reminders.hpp"
#include "app/lib/domains/main/modules/sheets/data/review_sheets_data_source_impl.hpp"
#include "app/lib/domains/main/modules/sheets/data/review_sheets_repository_impl.hpp"
#include "app/lib/domains/shared/constants/custom_videos.hpp"
#include "app/lib/domains/shared/contracts/coach_daily_advice.hpp"
#include "app/lib/domains/shared/contracts/connectivity_status.hpp"
#include "app/lib/domains/shared/contracts/topics_fetcher.hpp"
#include "app/lib/domains/shared/locators/locator.hpp"
#include "app/lib/domains/shared/managers/ab_tests_manager.hpp"
#include "app/lib/domains/shared/managers/app_manager.hpp"
#include "app/lib/domains/shared/managers/review_sheet_folders_manager.hpp"
#include "app/lib/domains/shared/managers/review_sheets_manager.hpp"
#include "app/lib/domains/shared/managers/user_manager.hpp"
#include "app/lib/domains/shared/ui/components/buttons/classic_button.hpp"
#include "app/test/domains/shared/ui/components/themed_test_app.hpp"
#include "app/test/support/analytics_test_scope.hpp"
#include "app/test/support/sheets_manager_fixture.hpp"
#include "devbackend/test/test_server.hpp"
#include "platform/host/local_notifications_host.hpp"
#include "platform/http/curl_http_client.hpp"
#include "platform/http/http_error.hpp"
#include "platform/plugins/channel_local_notifications.hpp"
#include "platform/signin/recording_apple_sign_in.hpp"
#include "platform/signin/recording_google_sign_in.hpp"
#include "platform/testing/fake_web_socket_connector.hpp"
#include "toolkit/testing/future_results.hpp"
#include "toolkit/async/completer.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/base/in_memory_preferences_store.hpp"
#include "toolkit/base/local_zone.hpp"
#include "toolkit/base/logger.hpp"
#include "toolkit/channels/messenger_bridge.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/provider/provider_scope.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/builders.hpp"
#include "toolkit/ui/widgets/video_player.hpp"

namespace quorvel::start_view_test {

// The preferences entry in which the client keeps its session. Tests remove it to lose the
// session, or copy it to another store to keep the session while dropping the rest.
constexpr const char* kSessionKey = "supabase.auth.session";
// Routes are written exactly as Network notes them: the method, one space, then the path without
// its query. Any other form would never match in saw() or heldPath.
constexpr const char* kPacksPath = "POST /rest/v1/rpc/get_packs_with_subjects";
constexpr const char* kFoldersPath = "GET /rest/v1/review_sheet_folders";
// The activity reminders of the catalogue.
constexpr std::int32_t kStreakWillEnd = 7;
constexpr std::int32_t kNoRecentActivity = 9;

// The device's network: curl to the local backend, cut at will, with every
// request's method and path noted; one path can be held until released.
class Network final : public platform::HttpClient {
 public:
  // Read at each send(), so a test can cut and restore the connection between two requests of the
  // same launch.
  bool online = true;
  std::vector<std::string> sent;
  // Compared with the whole route, method included, and not with the path alone.
  std::string heldPath;
  // Completed once by the test. Later requests to the held route then pass straight through,
  // because the future they wait on is already done.
  tk::Completer<void> release;

  bool saw(const std::string& route) const { return std::find(sent.begin(), sent.end(), route) != sent.end(); }

  tk::Future<platform::HttpResponse> send(platform::HttpRequest request) override {
    const std::string route = request.method + " " + pathOf(request.url);
    // The route is noted before the connection is checked and before any hold, so attempts made
    // offline are listed too. A test that sees the held route here knows that the request has been
    // made but has not yet gone to the backend.
    sent.push_back(route);
    // Because this is a coroutine, the error reaches whoever awaits the returned future, as a
    // failed connection would.
    if (!online) throw platform::HttpError(platform::HttpError::Kind::connection, "offline");
    if (route == heldPath) co_await release.future();
    co_return co_await _curl->send(std::move(request));
  }
  tk::Future<platform::HttpStreamedResponse> sendStreamed(platform::HttpRequest request) override {
    return _curl->sendStreamed(std::move(request));
  }

 private:
  static std::string pathOf(const std::string& url) {
    // Skips the two slashes before the host, then takes the next one as the start of the path. For
    // "//host/rest/v1/x?a=1" the path starts at 6 and the question mark is at 16, giving the 10
    // characters "/rest/v1/x". Without a query the length becomes huge and substr stops at the end
    // of the text. The URL must have a path, otherwise substr throws.
    const auto start = url.find('/', url.find("//") + 2);
    return url.substr(start, url.find('?', start) - start);
  }
  std::shared_ptr<platform::HttpClient> _curl = std::make_shared<platform::CurlHttpClient>();
};

struct RecordingCoach final : CoachDailyAdvice {
  int calls = 0;
  bool fails = false;
  tk::Future<void> getDailyCoachAdvice() override {
    // Counted before the failure is decided, so a test can show that the advice was asked for even
    // when it failed.
    ++calls;
    if (fails) return tk::Future<void>::error(std::runtime_error("no advice today"));
    return tk::Future<void>::value();
  }
};

// Every fetch fails, so each launch in these tests also shows that a topics error does not stop
// the chain.
struct RecordingTopics final : TopicsFetcher {
  int calls = 0;
  tk::Future<void> fetchTopics() override {
    ++calls;
    return tk::Future<void>::error(std::runtime_error("topics unreachable"));
  }
};

// The object is its own notifier: changes() returns the object itself, so whoever listens there
// hears of each set().
struct FakeConnectivity final : tk::ChangeNotifier, ConnectivityStatus {
  bool offline = false;
  [[nodiscard]] bool isOffline() const override { return offline; }
  tk::Future<void> probeConnectivity() override { return tk::Future<void>::value(); }
  tk::ChangeNotifier& changes() override { return *this; }
  void set(bool value) {
    // The value is stored before listeners are told, since they may read isOffline() at once.
    // Setting the same value again still notifies.
    offline = value;
    notifyListeners();
  }
};

struct NoAds final : AdsEventTracker {
  void trackEvent(AdsTrackingEvent) override {}
};

struct NoFolderSheet final : FolderBottomsheetLauncher {
  void show(Request) override {}
  void closeCurrentScreen() override {}
};

class StartViewTest : public ::testing::Test {
 protected:
  // One launch of the app on the device: a client and managers of its own.
  struct Launch {
    std::shared_ptr<platform::supabase::SupabaseClient> client;
    std::shared_ptr<AppManager> app;
    std::shared_ptr<UserManager> users;
    std::shared_ptr<AuthManager> auth;
    std::shared_ptr<ReviewSheetsManager> sheets;
    std::shared_ptr<ReviewSheetFoldersManager> folders;
  };

  // A fixed zone makes local times, such as the reminder hour given in onboard(), independent of
  // the machine that runs the tests. It is declared first so that it is already in force when the
  // other members are built.
  tk::LocalZone::Override zone{"Europe/Paris"};
  devbackend::testing::TestServer server;
  testing::AnalyticsTestScope analytics;
  // The notifier and the connectivity below are declared before the tester, so they are destroyed
  // after it: the mounted tree still listens to them until the tester is gone.
  tk::ValueNotifier<tk::WidgetPtr> screen{tk::WidgetPtr(tk::SizedBox({}))};
  FakeConnectivity connectivity;
  tk::testing::WidgetTester tester;
  // Network, preferences and cache belong to the device and are shared by successive launches.
  // They carry the session, the saved profile id and the offline copies from one launch to the
  // next.
  std::shared_ptr<Network> network = std::make_shared<Network>();
  std::shared_ptr<tk::InMemoryPreferencesStore> prefs = std::make_shared<tk::InMemoryPreferencesStore>();
  std::shared_ptr<OfflineLaunchCache> cache = std::make_shared<OfflineLaunchCache>(prefs);
  std::shared_ptr<RecordingCoach> coach = std::make_shared<RecordingCoach>();
  std::shared_ptr<RecordingTopics> topics = std::make_shared<RecordingTopics>();
  // The device's local notifications: the real host end across a bridge.
  const std::filesystem::path notifsData =
      std::filesystem::temp_directory_path() / ("quorvel-start-view-" + tk::uuidV4());
  tk::MessengerBridge bridge;
  std::unique_ptr<platform::host::LocalNotificationsHost> notifsHost =
      std::make_unique<platform::host::LocalNotificationsHost>(bridge.host(), notifsData);
  std::shared_ptr<Locator> locator = std::make_shared<Locator>();
  // Replaced at every launch, which drops the fixture's references to the earlier client and
  // managers. Anything needed from the previous launch has to be read before the assignment.
  Launch now;

  StartViewTest() {
    tester.clock().setWallTime(std::chrono::time_point_cast<tk::Clock::WallTime::duration>(server.clock().now()));
    auto notifications = std::make_shared<platform::plugins::ChannelLocalNotifications>(bridge.app());
    auto manager = std::make_shared<LocalNotifsManager>(notifications);
    // The locator builds the reminders on first request; the closure keeps the notifications
    // manager alive until then.
    locator->registerLazySingleton<LaunchActivityReminders>(
        [manager](Locator&) { return std::make_shared<LaunchActivityReminders>(RemindersDependencies{manager}); });
  }
  ~StartViewTest() override {
    // Messages still on their way to the notifications host must land before it is released, and
    // the host must be gone before its directory is deleted.
    tester.loop().runUntil([] { return false; });
    notifsHost.reset();
    std::filesystem::remove_all(notifsData);
  }

  Launch launch() {
    Launch l;
    // The client gets the shared preferences and network, so it can find a session stored by an
    // earlier launch, and the test can cut or hold its requests.
    l.client = quorvel::testing::localBackendClient(server, prefs, network);
    auto authService = SupabaseAuthService::create({.client = l.client,
                                                    .apple = std::make_shared<platform::signin::RecordingAppleSignIn>(),
                                                    .google = std::make_shared<platform::signin::RecordingGoogleSignIn>(),
                                                    .googleSettings = {"app-client-id", "server-client-id"}});
    l.app = AppManager::create(
        {.preferences = prefs, .cache = cache, .abTests = std::make_shared<ABTestsManager>(ABTestsManager::Options{.preferences = prefs})});
    // The order follows the dependencies: the auth manager takes the app and user managers made
    // before it, and the user and auth managers share one auth service.
    l.users = UserManager::create({.userRepository = std::make_shared<UserRepository>(l.client),
                                   .authService = authService,
                                   .client = l.client,
                                   .preferences = prefs,
                                   .offlineCache = cache});
    l.auth = AuthManager::create({.appState = l.app,
                                  .userManager = l.users,
                                  .authService = authService,
                                  .client = l.client,
                                  .preferences = prefs,
                                  .adsTracking = std::make_shared<NoAds>()});
    auto repository = std::make_shared<ReviewSheetsRepositoryImpl>(std::make_shared<ReviewSheetsDataSourceImpl>(l.client));
    l.sheets = ReviewSheetsManager::create({.client = l.client,
                                            .updateReviewSheet = std::make_shared<UpdateReviewSheet>(repository),
                                            .launchSheetsReminders = std::make_shared<testing::RecordingReminders>(),
                                            .appManager = std::make_shared<testing::FixedTargetLanguage>(),
                                            .cache = cache,
                                            .preferences = prefs,
                                            .navigator = std::make_shared<testing::RecordingNavigator>(),
                                            .banners = std::make_shared<testing::RecordingBanners>()});
    l.folders = ReviewSheetFoldersManager::create(
        {.client = l.client, .offlineCache = cache, .folderBottomsheet = std::make_shared<NoFolderSheet>()});
    return l;
  }

  template <class T>
  T await(const tk::Future<T>& future) {
    return tk::testing::awaitDone(tester.loop(), future);
  }

  // A device that went through onboarding once (anonymous account, one
  // folder with one sheet, reminders as given) and whose sheets and folders
  // were loaded, so the offline copies exist.
  void onboard(bool reminders = false) {
    now = launch();
    // Each step relies on the one before: the profile needs an account, the settings need a
    // profile, and the sheet needs the folder's id. A failed ASSERT leaves only this helper, not
    // the calling test.
    ASSERT_TRUE(await(now.auth->signUpAnonymously()));
    ASSERT_TRUE(await(now.users->createUserProfile({.firstName = "Inès", .lang = "fr", .learningTimeGoal = 20})));
    const auto remindersAt = tk::DateTime::local(2025, 3, 26, 18);
    // The reminders flag is the third argument; the first two are on in every case. It is saved to
    // the profile, which is where the next launch finds it.
    ASSERT_TRUE(await(now.users->updateUser({.notifsConfig = NotifsConfig(true, true, reminders, remindersAt)})));
    auto folder = await(now.folders->createFolder("Maths", "evian", "book"));
    ASSERT_TRUE(folder);
    ASSERT_TRUE(await(now.sheets->createSheet(folder->id(), "Fractions", SheetSize::medium)));
    // These two fetches leave the offline copies of sheets and folders that a launch without
    // network falls back on.
    await(now.sheets->fetchSheets());
    await(now.folders->fetchFolders());
    prefs->setBool(std::string(AppManager::kOnboardingKey), true);
    // The setup itself asked for folders and sheets, so the list is emptied to let saw() speak
    // only of the launch that follows.
    network->sent.clear();
  }

  // Shows the start view under this launch's managers; its chain starts after the first frame.
  void showStartView() {
    auto* held = &screen;
    // The view is put in the notifier before the tree is pumped, so the first frame already
    // contains it. Tests later close the view by giving the notifier another widget, which leaves
    // the providers above it in place.
    screen.setValue(tk::WidgetPtr(StartView()));
    // The connectivity is a member of the fixture and not heap-allocated, so its shared pointer
    // has a deleter that does nothing; a normal one would try to delete the member.
    tester.pumpWidget(tk::ProviderScope(
        {tk::Provide<AppManager>::value(now.app), tk::Provide<UserManager>::value(now.users),
         tk::Provide<AuthManager>::value(now.auth), tk::Provide<ReviewSheetsManager>::value(now.sheets),
         tk::Provide<ReviewSheetFoldersManager>::value(now.folders), tk::Provide<Locator>::value(locator),
         tk::Provide<CoachDailyAdvice>::value(coach), tk::Provide<TopicsFetcher>::value(topics),
         tk::Provide<ConnectivityStatus>::value(std::shared_ptr<ConnectivityStatus>(&connectivity, [](auto*) {}))},
        testing::themedTestApp(tk::ThemeMode::light,
                               tk::ValueListenableBuilder<tk::WidgetPtr>(
                                   *held, [](tk::BuildContext&, const tk::WidgetPtr& w) { return w; }))));
  }

  // Everything in flight lands (answers, bridge messages), then a frame.
  void settle() {
    tester.loop().runUntil([] { return false; });
    tester.pump();
  }

  // The retry offer is recognised by the presence of a ClassicButton anywhere in the tree, so this
  // holds only as long as the shown screen has no other button of that type.
  bool retryShown() { return !tester.findAll(tk::find::byType<ClassicButton>()).empty(); }

  std::vector<std::string> sheetNames() const {
    std::vector<std::string> names;
    for (const auto& sheet : now.sheets->sheets()) names.push_back(sheet.name());
    return names;
  }
  std::vector<std::string> folderNames() const {
    std::vector<std::string> names;
    for (const auto& folder : now.folders->folders()) names.push_back(folder.name());
    return names;
  }
  bool activityRemindersPending() {
    // Scheduling crosses the bridge as messages, so they must land before the host is asked. The
    // result is true only when both reminders are waiting for delivery.
    settle();
    const auto next = notifsHost->nextDeliveries();
    return next.count(kStreakWillEnd) != 0 && next.count(kNoRecentActivity) != 0;
  }
};

TEST_F(StartViewTest, AFirstLaunchGoesToOnboardingWithoutLoadingAnything) {
  prefs->setBool(std::string(AppManager::kOnboardingKey), true);  // left by an earlier install's backup
  now = launch();
  showStartView();
  settle();

  EXPECT_TRUE(now.app->initialized());
  EXPECT_FALSE(now.app->onboarding());
  // The stored flag was true when the launch began, so false here means that the chain overwrote
  // it for a device without a known user, and did not merely leave a default.
  EXPECT_EQ(prefs->getBool(std::string(AppManager::kOnboardingKey)), false);
  EXPECT_FALSE(now.users->userProfile());
  EXPECT_FALSE(network->saw(kPacksPath));
  EXPECT_FALSE(network->saw(kFoldersPath));
  EXPECT_EQ(coach->calls, 0);
  // The topics load starts all the same; its failure holds nothing back.
  EXPECT_EQ(topics->calls, 1);
  EXPECT_FALSE(retryShown());
  EXPECT_FALSE(activityRemindersPending());
}

TEST_F(StartViewTest, TheLogoStartsLoopingOnceItsFirstFrameIsDecoded) {
  now = launch();
  showStartView();
  const auto logo = tk::find::byType<tk::VideoPlayer>();
  // The options are read afresh at every call because a rebuild replaces the widget; a reference
  // kept from before the pump would not show the new state.
  const auto options = [&] { return dynamic_cast<const tk::VideoPlayer&>(tester.element(logo).widget()).options(); };
  EXPECT_EQ(options().asset, CustomVideos::logoAnimated());
  EXPECT_TRUE(options().looping);
  EXPECT_TRUE(options().mixWithOthers);
  EXPECT_FALSE(options().playing);

  // Stands in for the decoder reporting the video as ready; playing must be false before this and
  // true after the next frame.
  tester.initializeVideo(logo);
  tester.pump();
  EXPECT_TRUE(options().playing);
  // Lets the launch chain finish before the fixture is torn down.
  settle();
}

TEST_F(StartViewTest, AKnownUserOfflineGetsTheCachedProfileSheetsAndFolders) {
  onboard();
  const auto profileId = now.users->userProfile()->id();
  now = launch();
  // The network is cut before the view is shown, so every request of the chain through send()
  // fails and the data checked below can only come from the device.
  network->online = false;
  // The advice fails as well, yet the app must still end up initialized, with the failure only
  // logged.
  coach->fails = true;
  tk::Log::ScopedCapture console;
  showStartView();
  settle();

  EXPECT_TRUE(now.app->initialized());
  EXPECT_TRUE(now.app->onboarding());
  ASSERT_TRUE(now.users->userProfile());
  EXPECT_EQ(now.users->userProfile()->id(), profileId);
  // A profile taken from the cache is marked so that it is fetched again once the network is back.
  EXPECT_TRUE(now.users->needsRefreshWhenOnline());
  EXPECT_EQ(sheetNames(), std::vector<std::string>{"Fractions"});
  EXPECT_EQ(folderNames(), std::vector<std::string>{"Maths"});
  EXPECT_EQ(coach->calls, 1);
  const auto lines = console.lines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find("getDailyCoachAdvice skipped: no advice today") != std::string::npos;
  }));
}

TEST_F(StartViewTest, ASavedProfileIdWithoutSessionTakesItsProfileBackOnANewAnonymousAccount) {
  onboard();
  const auto profileId = now.users->userProfile()->id();
  // The old account's id is copied before its client is replaced, to prove further down that a
  // different account is in use.
  const std::string lost = now.client->auth().currentUser()->id;
  // Only the session is lost. The saved profile id stays in the preferences and is what the new
  // launch has to find the profile with.
  prefs->remove(kSessionKey);
  now = launch();
  showStartView();
  settle();

  EXPECT_TRUE(now.app->initialized());
  EXPECT_TRUE(now.app->onboarding());
  ASSERT_TRUE(now.users->userProfile());
  EXPECT_EQ(now.users->userProfile()->id(), profileId);
  ASSERT_TRUE(now.client->auth().currentUser());
  EXPECT_NE(now.client->auth().currentUser()->id, lost);
  // The profile keeps its id, but its uuid must now be that of the new account, so it was moved
  // and not just read.
  EXPECT_EQ(now.users->userProfile()->uuid(), now.client->auth().currentUser()->id);
  EXPECT_EQ(sheetNames(), std::vector<std::string>{"Fractions"});
  EXPECT_EQ(folderNames(), std::vector<std::string>{"Maths"});
  // Packs are asked for once a profile exists.
  EXPECT_TRUE(network->saw(kPacksPath));
  EXPECT_EQ(coach->calls, 1);
}

TEST_F(StartViewTest, ActivityRemindersAreScheduledOnlyWhenTheProfileHasThemOn) {
  // "Off" has to run first: both rounds share one device, and reminders scheduled by an earlier
  // "on" round could still be waiting when their absence is checked.
  for (const bool on : {false, true}) {
    SCOPED_TRACE(on ? "on" : "off");
    onboard(on);
    now = launch();
    showStartView();
    settle();
    ASSERT_TRUE(now.app->initialized());
    EXPECT_EQ(activityRemindersPending(), on);
    // Closes the view so that the next round mounts a new one, whose chain starts from the
    // beginning.
    screen.setValue(tk::WidgetPtr(tk::SizedBox({})));
    tester.pump();
  }
}

TEST_F(StartViewTest, AViewClosedDuringTheChainSkipsTheRemainingSteps) {
  onboard(true);
  now = launch();
  network->heldPath = kFoldersPath;
  showStartView();
  // Runs only until the folders request is made. The chain is then suspended on it with the
  // profile already loaded, which the next line confirms.
  ASSERT_TRUE(tester.loop().runUntil([&] { return network->saw(kFoldersPath); }));
  ASSERT_TRUE(now.users->userProfile());

  // The view must be gone before the request is released; in the other order the chain could go on
  // while the view is still mounted.
  screen.setValue(tk::WidgetPtr(tk::SizedBox({})));
  tester.pump();
  network->release.complete();
  settle();

  EXPECT_FALSE(now.app->initialized());
  // The manager still says false although onboard() stored true, because the chain ended before
  // the step that settles it. The advice and the reminders, which this profile has on, are skipped
  // for the same reason.
  EXPECT_FALSE(now.app->onboarding());
  EXPECT_EQ(coach->calls, 0);
  EXPECT_FALSE(activityRemindersPending());
}

TEST_F(StartViewTest, AFailedLoadForAKnownUserDecidesNothingAndIsTriedAgainWhenTheNetworkReturns) {
  onboard();
  const auto profileId = now.users->userProfile()->id();
  // A device that kept its session and profile id but lost its offline copies.
  const auto session = prefs->getString(kSessionKey);
  ASSERT_TRUE(session);
  prefs = std::make_shared<tk::InMemoryPreferencesStore>();
  // The cache is rebuilt over the new store, as the old one was made with the previous
  // preferences. Both must be in place before launch(), which hands them to the managers.
  cache = std::make_shared<OfflineLaunchCache>(prefs);
  prefs->setString(kSessionKey, *session);
  // With a saved profile id the user counts as known, so a failed load must not be taken for a
  // first launch.
  prefs->setInt(UserManager::kUserProfileIdKey, *profileId);
  prefs->setBool(std::string(AppManager::kOnboardingKey), true);
  now = launch();
  int appNotifications = 0;
  // Counts each notification of this launch's app manager; zero after the failed load shows that
  // no decision was announced, not even one taken back later.
  tk::ScopedListener counter{*now.app, [&] { ++appNotifications; }};
  network->online = false;
  connectivity.set(true);
  showStartView();
  settle();

  EXPECT_FALSE(now.app->initialized());
  EXPECT_EQ(appNotifications, 0);
  // Unlike on a first launch, the stored onboarding flag must survive, or a passing network
  // failure would send a known user through onboarding again.
  EXPECT_EQ(prefs->getBool(std::string(AppManager::kOnboardingKey)), true);
  EXPECT_FALSE(now.users->userProfile());
  EXPECT_TRUE(retryShown());

  // A retry while still offline fails the same way.
  tester.tap(tk::find::byType<ClassicButton>());
  settle();
  EXPECT_FALSE(now.app->initialized());
  EXPECT_TRUE(retryShown());

  // The network comes back: the chain runs again by itself.
  network->online = true;
  // The network has to work before the change is announced, because the announcement is what makes
  // the view run its chain again. No button is tapped here.
  connectivity.set(false);
  settle();
  EXPECT_TRUE(now.app->initialized());
  EXPECT_TRUE(now.app->onboarding());
  ASSERT_TRUE(now.users->userProfile());
  EXPECT_EQ(now.users->userProfile()->id(), profileId);
  EXPECT_EQ(sheetNames(), std::vector<std::string>{"Fractions"});
  EXPECT_FALSE(retryShown());
}

}  // namespace quorvel::start_view_test

/*
 * Builds a test fixture that runs the app's router inside a widget tester, with a scripted HTTP
 * transport in place of the backend. A test calls arrange to put the preferences, session and app
 * state in place, then open to build the router and pump it under its providers, and settle after
 * later navigation. The transport handler reads the fixture's current state at each request, so a
 * test can change that state and fetch again to see another role. The screens method then tells
 * what the widget tree shows, next to the location the router reports.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/main/modules/auth/infra/services/supabase_auth_service.hpp"
#include "app/lib/domains/main/modules/auth/presentation/manager/auth_manager.hpp"
#include "app/lib/domains/main/modules/error/error_view.hpp"
#include "app/lib/domains/main/modules/maintenance/maintenance_view.hpp"
#include "app/lib/domains/main/modules/version/force_update_screen.hpp"
#include "app/lib/domains/shared/contracts/onboarding_auth_screens.hpp"
#include "app/lib/domains/shared/managers/ab_tests_manager.hpp"
#include "app/lib/domains/shared/managers/app_manager.hpp"
#include "app/lib/domains/shared/managers/user_manager.hpp"
#include "app/lib/domains/shared/navigation/main_screen.hpp"
#include "app/lib/domains/shared/navigation/navigation_router.hpp"
#include "app/lib/domains/shared/navigation/pending_invite_code_preference.hpp"
#include "app/lib/domains/shared/navigation/placeholder_view.hpp"
#include "app/lib/domains/shared/network/repositories/remote_config_repository.hpp"
#include "app/lib/start_view.hpp"
#include "app/test/support/analytics_test_scope.hpp"
#include "app/test/support/profile_backend_fixture.hpp"
#include "packages/vorlix_analytics/recording_vorlix_analytics_platform.hpp"
#include "packages/vorlix_core/scoped_platform.hpp"
#include "platform/plugins/recording_package_info_provider.hpp"
#include "platform/signin/recording_apple_sign_in.hpp"
#include "platform/signin/recording_google_sign_in.hpp"
#include "platform/testing/fake_http_client.hpp"
#include "platform/testing/fake_web_socket_connector.hpp"
#include "toolkit/testing/future_results.hpp"
#include "toolkit/base/in_memory_preferences_store.hpp"
#include "toolkit/testing/finders.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/provider/provider_scope.hpp"

namespace quorvel::testing {

// Keeps the values in call order, so a test can look for a true among them and clear the list
// between two steps.
struct RecordingOnboarding final : OnboardingAuthScreens {
  void updateIsOnAuth(bool value) override { calls.push_back(value); }
  std::vector<bool> calls;
};

// AuthManager takes an ads tracker among its dependencies; this one drops the events, so no test
// has to answer or check them.
struct NoAdsEvents final : AdsEventTracker {
  void trackEvent(AdsTrackingEvent) override {}
};

// What the redirect reads: the app state, the remote configuration and the
// signed-in profile's role.
struct AppStateCase {
  // The defaults describe a launched, onboarded student whom no gate holds back: the installed
  // version is 1.5.0, so a forced version of 1.0.0 asks for no update.
  bool initialized = true;
  bool onboarding = true;
  bool maintenance = false;
  std::string forcedVersion = "1.0.0";
  // Empty means signed out: arrange then skips both the password sign-in and the profile fetch.
  std::optional<AccountRole> role = AccountRole::student;
  std::optional<std::string> webToAppSessionId;
};

// The real router of the app over the real app state and user manager, whose
// backend is a scripted transport (remote configuration, sign-in, profile).
// Made after the widget tester: requests run on its loop.
struct NavigationRouterFixture : ::testing::Test {
  using Http = platform::testing::FakeHttpClient;

  // Members are built in the order they are declared and destroyed in reverse, and many
  // initialisers below use earlier members. A new member must therefore come after whatever it
  // takes: http and prefs before client, client before the services, and the services before the
  // managers.
  tk::testing::WidgetTester tester;
  AnalyticsTestScope analytics;
  AppStateCase state;
  std::shared_ptr<Http> http = std::make_shared<Http>();
  std::shared_ptr<tk::InMemoryPreferencesStore> prefs = std::make_shared<tk::InMemoryPreferencesStore>();
  // The client works on the same transport and preferences store that the fixture keeps, so a test
  // sees its requests and stored values through http and prefs.
  std::shared_ptr<platform::supabase::SupabaseClient> client = std::make_shared<platform::supabase::SupabaseClient>(
      *platform::supabase::SupabaseSettings::make("https://project.test", "anon-key", false), http,
      std::make_shared<platform::testing::FakeWebSocketConnector>(), prefs);
  // The installed version that forcedVersion is measured against: "1.0.0" lets the app through,
  // while "2" and "9" lead to the update screen.
  std::shared_ptr<platform::plugins::RecordingPackageInfoProvider> packageInfo = [] {
    auto provider = std::make_shared<platform::plugins::RecordingPackageInfoProvider>();
    provider->info.version = "1.5.0";
    return provider;
  }();
  // Shares prefs with the fixture, which is how the onboarding flag that arrange stores can reach
  // the app state.
  std::shared_ptr<AppManager> app = AppManager::create(
      {.preferences = prefs,
       .remoteConfigRepository = std::make_shared<RemoteConfigRepository>(client),
       .packageInfo = packageInfo,
       .abTests = std::make_shared<ABTestsManager>(ABTestsManager::Options{.preferences = prefs})});
  std::shared_ptr<SupabaseAuthService> authService =
      SupabaseAuthService::create({.client = client,
                                   .apple = std::make_shared<platform::signin::RecordingAppleSignIn>(),
                                   .google = std::make_shared<platform::signin::RecordingGoogleSignIn>(),
                                   .googleSettings = {"app-client-id", "server-client-id"}});
  std::shared_ptr<UserManager> users = UserManager::create({.userRepository = std::make_shared<UserRepository>(client),
                                                            .authService = authService,
                                                            .client = client,
                                                            .preferences = prefs,
                                                            .offlineCache = std::make_shared<OfflineLaunchCache>(prefs)});
  // Both managers get the same client and auth service, so the sign-in that arrange makes directly
  // on the client is the session they work with.
  std::shared_ptr<AuthManager> auth = AuthManager::create({.appState = app,
                                                           .userManager = users,
                                                           .authService = authService,
                                                           .client = client,
                                                           .preferences = prefs,
                                                           .adsTracking = std::make_shared<NoAdsEvents>()});
  std::shared_ptr<RecordingOnboarding> onboarding = std::make_shared<RecordingOnboarding>();
  std::shared_ptr<vorlix::RecordingVorlixAnalyticsPlatform> vorlix =
      std::make_shared<vorlix::RecordingVorlixAnalyticsPlatform>();
  // Takes vorlix and so must be declared after it; being destroyed first, the scope never outlives
  // the recorder it was given.
  vorlix::ScopedPlatform<vorlix::VorlixAnalyticsPlatform> vorlixScope{vorlix};
  // Held by its interface so that a test can put another store here, as the failing save test
  // does, before open hands it to the router.
  std::shared_ptr<PendingInviteCodeStore> invites = std::make_shared<PendingInviteCodePreference>(prefs);
  // Both pointers stay empty until open, so location, go, settle and the like may be used only
  // after it.
  std::unique_ptr<NavigationRouter> navigation;
  std::shared_ptr<tk::Router> router;

  // The handler captures this and matches on a part of the URL, the first match winning. It builds
  // its answers when a request arrives, not here, so a later change to state shows in the next
  // answer.
  NavigationRouterFixture() {
    http->setHandler([this](const platform::HttpRequest& request) -> std::optional<Http::Answer> {
      if (request.url.find("/rest/v1/remote_configs") != std::string::npos) {
        return Http::Answer::json(200, configRow());
      }
      if (request.url.find("/auth/v1/token") != std::string::npos) {
        return Http::Answer::json(
            200, {{"access_token", "access"}, {"token_type", "bearer"}, {"expires_in", 3600},
                  {"refresh_token", "refresh"},
                  {"user", {{"id", "user-1"}, {"email", "lea@b.test"}, {"is_anonymous", false}}}});
      }
      // The profile is answered as an array of one row, unlike the configuration above, which is a
      // single object. The row's id is the same "user-1" that the sign-in answer gives.
      if (request.url.find("/rest/v1/user_profiles") != std::string::npos) {
        auto row = profileRow("user-1");
        // An empty role is unequal to parent, so it would also be answered as a student.
        row["account_role"] = state.role == AccountRole::parent ? "parent" : "student";
        return Http::Answer::json(200, nlohmann::json::array({row}));
      }
      return std::nullopt;
    });
  }
  // The condition is never met, so it does not stop the loop early: work still queued gets to run
  // here, while the members it may use are alive, since a destructor's body runs before the
  // members are destroyed.
  ~NavigationRouterFixture() override { tester.loop().runUntil([] { return false; }); }

  // Only forced_version and full_maintenance follow the state; the other values are fixed. With
  // maintenance set to true, full_maintenance is enabled while the home and sheet creation alerts
  // stay off, so a test sees the effect of the full gate alone.
  [[nodiscard]] nlohmann::json configRow() const {
    const nlohmann::json off{{"is_enabled", false}, {"title", nullptr}, {"desc", nullptr}};
    const nlohmann::json full{{"is_enabled", state.maintenance}, {"title", nullptr}, {"desc", nullptr}};
    const nlohmann::json limit{{"max_count", 15}, {"max_size", 999}};
    return {{"id", 4},
            {"os", "ios"},
            {"forced_version", state.forcedVersion},
            {"flash_quiz_items_number", 10},
            {"maintenance_config", {{"home_alert", off}, {"sheet_creation_alert", off}, {"full_maintenance", full}}},
            {"ab_tests", nlohmann::json::array()},
            {"app_news_v2", nullptr},
            {"file_import_limits", {{"from_scan", limit}, {"from_doc", limit}, {"from_img", limit}}},
            {"is_pop_up_att_enabled", false},
            {"feature_flipping",
             {{"is_auth_enabled", true}, {"is_apple_auth_enabled", true}, {"is_google_auth_enabled", true},
              {"is_sheet_title_edit_enabled", true}, {"is_sheet_content_edit_enabled", true},
              {"create_sheet_from_scratch", true}, {"create_sheet_by_scan", true}, {"create_sheet_by_ia", true},
              {"create_sheet_by_doc", true}}}};
  }

  // Drives the tester's loop until the future is done and returns its value. Waiting on the future
  // without running that loop would get nowhere, as the requests run on it.
  template <class T>
  T await(const tk::Future<T>& future) {
    return tk::testing::awaitDone(tester.loop(), future);
  }

  // The app state of `s`, set as the launch sets it.
  void arrange(const AppStateCase& s) {
    // The state and the onboarding flag go in before onAppStart, so whatever it requests or reads
    // already finds the values of this case.
    state = s;
    prefs->setBool(AppManager::kOnboardingKey, s.onboarding);
    await(app->onAppStart("fr"));
    if (s.role) {
      // The profile fetch needs the session, so the sign-in comes first. A failed assertion here
      // returns from arrange only: the flags below are then left unset and the calling test goes
      // on.
      await(client->auth().signInWithPassword("lea@b.test", "pw"));
      ASSERT_TRUE(await(users->fetchUserProfile()));
    }
    // Written after the launch and the sign-in have finished, so the values of the case are the
    // last ones set.
    app->setWebToAppSessionId(s.webToAppSessionId);
    app->setInitialized(s.initialized);
    // Not launched yet: the start view shows, for a known user whose profile
    // the backend cannot give, so its chain leaves the flags alone.
    if (!s.initialized) prefs->setInt(UserManager::kUserProfileIdKey, 41);
  }

  // The router opened at `launch` (as a link would open the app), settled.
  void open(std::optional<std::string> launch = std::nullopt) {
    // The dependencies are handed over at this point, so a test that swaps one of them must do so
    // before it calls open. Without a launch location the router starts from its own default.
    navigation = std::make_unique<NavigationRouter>(NavigationRouter::Dependencies{.appManager = app,
                                                                                    .userManager = users,
                                                                                    .authManager = auth,
                                                                                    .pendingInvites = invites,
                                                                                    .onboarding = onboarding,
                                                                                    .launchLocation = std::move(launch)});
    router = navigation->goRouter();
    // What the root view provides above the router that the start view and
    // the tab shell read.
    tester.pumpWidget(tk::ProviderScope({tk::Provide<AppManager>::value(app), tk::Provide<UserManager>::value(users),
                                         tk::Provide<AuthManager>::value(auth)},
                                        router->view()));
    settle();
  }

  // A redirect may still be waiting for something, such as the save of a family code, so the loop
  // first runs until the router is no longer busy. Only then are frames pumped, which brings the
  // tree in line with the final location.
  void settle() {
    tester.loop().runUntil([&] { return !router->busy(); });
    tester.pumpAndSettle();
  }

  // The screens in the tree, outermost first: the placeholders by the screen
  // they stand for, the tab shell and the error page by name.
  std::vector<std::string> screens(bool offstageToo = false) const {
    // For a student at "/sheets" the result is "MainScreen", then "SheetsView": the shell comes
    // before the tab page inside it. The last entry is therefore the innermost or topmost screen,
    // which tests read with back().
    std::vector<std::string> out;
    auto finder = tk::find::byWidgetPredicate(
        [](const tk::Widget& w) {
          // typeid compares the exact type, so a widget derived from one of these is not found. A
          // type added here also needs its own branch in the chain of names below, whose last case
          // calls whatever is left "ErrorView".
          return typeid(w) == typeid(PlaceholderView) || typeid(w) == typeid(MainScreen) ||
                 typeid(w) == typeid(ErrorView) || typeid(w) == typeid(MaintenanceView) ||
                 typeid(w) == typeid(ForceUpdateScreen) || typeid(w) == typeid(StartView);
        },
        "screens");
    // Pages that stay in the tree under the top one are skipped unless asked for; the tab shell
    // test needs them to see "ProfileView" below the email setting.
    if (offstageToo) finder = finder.includingOffstage();
    for (auto* element : tester.findAll(finder)) {
      const auto& w = element->widget();
      if (const auto* p = dynamic_cast<const PlaceholderView*>(&w)) {
        out.push_back(p->screen());
      } else {
        out.push_back(typeid(w) == typeid(MainScreen)        ? "MainScreen"
                      : typeid(w) == typeid(StartView)       ? "StartView"
                      : typeid(w) == typeid(MaintenanceView) ? "MaintenanceView"
                      : typeid(w) == typeid(ForceUpdateScreen) ? "ForceUpdateScreen"
                                                              : "ErrorView");
      }
    }
    return out;
  }
};

}  // namespace quorvel::testing

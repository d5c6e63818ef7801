// The web sign-in link ("/auth/login?email=…&pseudo=<Base64 password>")
// through the real router, against the local backend.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/test/support/local_backend_client.hpp"
#include "app/lib/domains/main/modules/auth/infra/services/supabase_auth_service.hpp"
#include "app/lib/domains/main/modules/auth/presentation/manager/auth_manager.hpp"
#include "app/lib/domains/shared/managers/ab_tests_manager.hpp"
#include "app/lib/domains/shared/managers/app_manager.hpp"
#include "app/lib/domains/shared/managers/user_manager.hpp"
#include "app/lib/domains/shared/navigation/navigation_router.hpp"
#include "app/lib/domains/shared/navigation/placeholder_view.hpp"
#include "app/test/support/analytics_test_scope.hpp"
#include "devbackend/test/test_server.hpp"
#include "packages/vorlix_analytics/recording_vorlix_analytics_platform.hpp"
#include "packages/vorlix_core/scoped_platform.hpp"
#include "platform/http/curl_http_client.hpp"
#include "platform/signin/recording_apple_sign_in.hpp"
#include "platform/signin/recording_google_sign_in.hpp"
#include "platform/testing/fake_web_socket_connector.hpp"
#include "toolkit/testing/future_results.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/base/in_memory_preferences_store.hpp"
#include "toolkit/base/logger.hpp"
#include "toolkit/testing/finders.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/provider/provider_scope.hpp"

namespace quorvel::web_sign_in_test {

using ::testing::HasSubstr;
using ::testing::Not;

// Follows sign-in links through the app's router and checks which account the device ends up with.
// The fixture signs up two accounts, leaves the device signed in to the second and starts the app
// on its list of sheets. Each test then follows a link and waits for the router and the widgets to
// come to rest. It checks the route, the session, the profile and the app's flags together, since
// a switch must change them as one and a refusal must leave them alone. Logs, analytics and the
// screen are searched for the credentials a link carried.
constexpr const char* kDevicePassword = "device user's password";
constexpr const char* kWebPassword = "mot de passe été 2026";

// Stands in for the ads tracker the auth manager is given, and drops its events.
struct NoAds final : AdsEventTracker {
  void trackEvent(AdsTrackingEvent) override {}
};

// "%XX" for every byte but letters and digits: what a web page puts in a link.
std::string queryValue(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The bytes must be unsigned: with a signed char, a byte from 0x80 up would be negative, and
  // both isalnum() and the table index below would be undefined.
  for (unsigned char c : text) {
    if (std::isalnum(c) != 0) {
      out.push_back(static_cast<char>(c));
    } else {
      out += '%';
      // The high half of the byte gives the first digit, the low half the second. The two bytes of
      // "é", C3 and A9, become "%C3%A9": for C3 the indexes are 12 and 3.
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Both values are encoded because they can hold characters with a meaning in a query. "@" becomes
// "%40", and the "+" and "=" of Base64 become "%2B" and "%3D", where a bare "+" could be read as a
// space.
std::string loginLink(const std::string& email, const std::string& pseudo) {
  return "/auth/login?email=" + queryValue(email) + "&pseudo=" + queryValue(pseudo);
}

// The widget tester's loop is the app's: the HTTP client and the managers are
// made after it, so the backend's answers land on it.
class WebSignInLocalBackendTest : public ::testing::Test {
 protected:
  devbackend::testing::TestServer server;
  testing::AnalyticsTestScope analytics;
  tk::testing::WidgetTester tester;
  std::shared_ptr<platform::HttpClient> http;
  std::shared_ptr<tk::InMemoryPreferencesStore> prefs = std::make_shared<tk::InMemoryPreferencesStore>();
  std::shared_ptr<platform::supabase::SupabaseClient> client;
  std::shared_ptr<AppManager> app;
  std::shared_ptr<UserManager> users;
  std::shared_ptr<AuthManager> auth;
  std::shared_ptr<vorlix::RecordingVorlixAnalyticsPlatform> vorlix =
      std::make_shared<vorlix::RecordingVorlixAnalyticsPlatform>();
  // Initialised from `vorlix`, so it has to be declared after it.
  vorlix::ScopedPlatform<vorlix::VorlixAnalyticsPlatform> vorlixScope{vorlix};
  std::unique_ptr<NavigationRouter> navigation;
  std::shared_ptr<tk::Router> router;
  std::string deviceUser;
  std::string webUser;

  WebSignInLocalBackendTest() {
    tester.clock().setWallTime(std::chrono::time_point_cast<tk::Clock::WallTime::duration>(server.clock().now()));
    http = std::make_shared<platform::CurlHttpClient>();
    client = quorvel::testing::localBackendClient(server, prefs, http);
    // One auth service is shared by the user manager and the auth manager, so both act on the same
    // session.
    auto authService =
        SupabaseAuthService::create({.client = client,
                                     .apple = std::make_shared<platform::signin::RecordingAppleSignIn>(),
                                     .google = std::make_shared<platform::signin::RecordingGoogleSignIn>(),
                                     .googleSettings = {"app-client-id", "server-client-id"}});
    app = AppManager::create(
        {.preferences = prefs,
         .abTests = std::make_shared<ABTestsManager>(ABTestsManager::Options{.preferences = prefs})});
    users = UserManager::create({.userRepository = std::make_shared<UserRepository>(client),
                                 .authService = authService,
                                 .client = client,
                                 .preferences = prefs,
                                 .offlineCache = std::make_shared<OfflineLaunchCache>(prefs)});
    auth = AuthManager::create({.appState = app,
                                .userManager = users,
                                .authService = authService,
                                .client = client,
                                .preferences = prefs,
                                .adsTracking = std::make_shared<NoAds>()});
  }
  // Lets answers still under way arrive while the managers exist. The predicate stays false, so
  // the run ends by its own limit.
  ~WebSignInLocalBackendTest() override { tester.loop().runUntil([] { return false; }); }

  template <class T>
  T await(const tk::Future<T>& future) {
    return tk::testing::awaitDone(tester.loop(), future);
  }

  // Two accounts with profiles; the device is signed in to the first, launched.
  void SetUp() override {
    // Each sign-up also becomes the current session, so each profile is created right after its
    // own. The device's account comes last and is thus the one left signed in; the first session's
    // id has to be read before that.
    await(client->auth().signUp("web@quorvel.test", kWebPassword));
    ASSERT_TRUE(await(users->createUserProfile({.firstName = "Web", .lang = "fr"})));
    webUser = client->auth().currentUser()->id;
    await(client->auth().signUp("device@quorvel.test", kDevicePassword));
    ASSERT_TRUE(await(users->createUserProfile({.firstName = "Device", .lang = "fr"})));
    deviceUser = client->auth().currentUser()->id;
    await(auth->initAuth());
    // Both flags are set before the router exists, so that its first route is the list and not a
    // screen of the start-up. The assertion at the end of this method confirms it.
    app->setOnboarding(true);
    app->setInitialized(true);

    navigation = std::make_unique<NavigationRouter>(
        NavigationRouter::Dependencies{.appManager = app, .userManager = users, .authManager = auth});
    router = navigation->goRouter();
    tester.pumpWidget(tk::ProviderScope({tk::Provide<AppManager>::value(app), tk::Provide<UserManager>::value(users)},
                                        router->view()));
    settle();
    ASSERT_EQ(router->location(), "/sheets");
  }

  void settle() {
    // Following a link can involve requests to the backend, during which the router is busy.
    // Frames are pumped after that, so the screen shows the final route.
    EXPECT_TRUE(tester.loop().runUntil([&] { return !router->busy(); }));
    tester.pumpAndSettle();
  }

  void follow(const std::string& link) {
    router->go(link);
    settle();
  }

  // Reads through the current user, so it may be called only while someone is signed in.
  [[nodiscard]] std::string signedInUser() const { return client->auth().currentUser()->id; }

  // Nothing the app shows, logs or reports carries `secret`.
  void expectNowhere(const std::string& secret, const tk::Log::ScopedCapture& console) {
    // Goes through each place a link could leak to: log lines, screen names, event names and
    // properties, and the text on screen. The log capture must have started before the link was
    // followed. The router must also hold no error, whatever the secret.
    for (const auto& line : console.lines()) EXPECT_THAT(line, Not(HasSubstr(secret)));
    for (const auto& name : vorlix->screens) EXPECT_THAT(name, Not(HasSubstr(secret)));
    for (const auto& call : analytics.analytics->calls()) {
      EXPECT_THAT(call.name, Not(HasSubstr(secret)));
      if (call.properties) EXPECT_THAT(call.properties->dump(), Not(HasSubstr(secret)));
    }
    EXPECT_FALSE(tester.any(tk::find::byTextContaining(secret)));
    EXPECT_FALSE(router->state()->error.has_value());
  }

  void expectUnchanged() {
    EXPECT_EQ(router->location(), "/sheets");
    EXPECT_EQ(signedInUser(), deviceUser);
    // The profile is read through on the next line, so its presence is asserted first. It has to
    // agree with the session: one switching without the other would mix two users.
    ASSERT_TRUE(users->userProfile());
    EXPECT_EQ(users->userProfile()->uuid(), deviceUser);
    EXPECT_FALSE(app->shouldChangePassword());
    EXPECT_TRUE(app->initialized());
  }
};

TEST_F(WebSignInLocalBackendTest, ALinkForTheUserSignedInChangesNothing) {
  // The password in this link is not the account's, yet the link names the user already signed in,
  // so it must have no effect, not even a request for a new password.
  follow(loginLink("device@quorvel.test", tk::base64Encode("anything at all")));
  expectUnchanged();
}

TEST_F(WebSignInLocalBackendTest, ARefusedSignInLeavesTheSignedInUserAsTheyWere) {
  // `pseudo` is the value before percent-encoding, which loginLink() adds.
  struct Case {
    std::string name;
    std::string pseudo;
  };
  // The cases stop at different points. The first decodes well but is not the account's password.
  // The second reaches the app as typed, since its "%" signs are encoded too. The third is valid
  // Base64 for two bytes that are not UTF-8, with the length given explicitly. The last sends the
  // parameter with nothing in it.
  for (const auto& c : {Case{"wrong password", tk::base64Encode("not the password")},
                        Case{"not Base64", "%%%not base64"},
                        Case{"not UTF-8", tk::base64Encode(std::string("\xff\xfe", 2))},
                        Case{"absent", ""}}) {
    SCOPED_TRACE(c.name);
    // A new capture for each case, started before the link is followed, so its lines belong to
    // that case.
    tk::Log::ScopedCapture console;
    follow(loginLink("web@quorvel.test", c.pseudo));
    expectUnchanged();
    expectNowhere("not the password", console);
  }
}

TEST_F(WebSignInLocalBackendTest, ASignInToAnotherAccountSwitchesAndAsksForANewPassword) {
  // Kept in a variable because the encoded form gives the password away just as well, and is
  // searched for separately below.
  const std::string pseudo = tk::base64Encode(kWebPassword);
  tk::Log::ScopedCapture console;
  follow(loginLink("web@quorvel.test", pseudo));

  EXPECT_EQ(router->location(), "/sheets");
  // The session and the profile must both have moved to the other account.
  EXPECT_EQ(signedInUser(), webUser);
  ASSERT_TRUE(users->userProfile());
  EXPECT_EQ(users->userProfile()->uuid(), webUser);
  // This flag tells a completed switch by link from the refused ones, where it stays false.
  EXPECT_TRUE(app->shouldChangePassword());
  // The flags set at launch survive the change of user, so the new one is not sent through
  // onboarding again.
  EXPECT_TRUE(app->onboarding());
  EXPECT_TRUE(app->initialized());
  expectNowhere(kWebPassword, console);
  expectNowhere(pseudo, console);
  // Not even the parameter's name may turn up, which would show that the link had been logged or
  // reported with its query.
  expectNowhere("pseudo", console);
}

}  // namespace quorvel::web_sign_in_test

// The app's auth service and auth manager against the local backend on loopback.
#include <gtest/gtest.h>

#include "app/lib/domains/main/modules/auth/infra/services/supabase_auth_service.hpp"
#include "app/lib/domains/main/modules/auth/presentation/manager/auth_manager.hpp"
#include "devbackend/jwt.hpp"
#include "devbackend/test/test_server.hpp"
#include "platform/http/curl_http_client.hpp"
#include "platform/signin/recording_apple_sign_in.hpp"
#include "platform/signin/recording_google_sign_in.hpp"
#include "platform/testing/fake_web_socket_connector.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/in_memory_preferences_store.hpp"

namespace devbackend::testing {
namespace {

using quorvel::AuthManager;
using quorvel::AuthMethod;
using quorvel::UserProfile;

// Keeps one fact from the manager's calls: whether initialization was last switched off, which the
// tests read as the app having been sent back to its start.
class NoAppState final : public quorvel::AppLaunchState {
 public:
  void setOnboarding(bool) override {}
  // The flag follows the latest call: setInitialized(false) makes it true and a later
  // setInitialized(true) makes it false again, so a test sees the last state and not the history.
  void setInitialized(bool initialized) override { restarted = !initialized; }
  bool restarted = false;
};

class NoAds final : public quorvel::AdsEventTracker {
 public:
  void trackEvent(quorvel::AdsTrackingEvent) override {}
};

// The profile rows are another manager's: here an account has one or not.
class FixedProfiles final : public quorvel::UserProfileAccess {
 public:
  // The future is already complete, and `profile` is read at the time of the call. A test can
  // therefore change the outcome after device() has returned.
  tk::Future<std::optional<UserProfile>> fetchUserProfile() override {
    return tk::Future<std::optional<UserProfile>>::value(profile);
  }
  tk::Future<std::optional<UserProfile>> markSheetsDemoCompleted() override { return fetchUserProfile(); }
  std::optional<UserProfile> profile = UserProfile({.firstName = "Lea"});
};

// Devices of one test share the server, the loop and the HTTP client, but each has its own
// preference stores, so their sessions stay apart. Members are destroyed in reverse order, so the
// loop outlives the server and the client.
class AuthFlowTest : public ::testing::Test {
 protected:
  // Real time: the client talks to a real server on 127.0.0.1.
  tk::EventLoop loop;
  TestServer server;
  std::shared_ptr<platform::HttpClient> http = std::make_shared<platform::CurlHttpClient>();

  // One phone: its backend client, sign-in kits, auth service and manager.
  struct Device {
    std::shared_ptr<platform::supabase::SupabaseClient> client;
    std::shared_ptr<platform::signin::RecordingAppleSignIn> apple;
    std::shared_ptr<FixedProfiles> profiles;
    std::shared_ptr<NoAppState> appState;
    std::shared_ptr<AuthManager> manager;
    // Needs a current user, because the result is dereferenced unchecked. device() has already
    // waited for the anonymous sign-up when it hands a Device out.
    std::string userId() const { return client->auth().currentUser()->id; }
  };

  // Apple's identity token for `subject`, carrying the nonce hash of the request.
  std::string appleToken(const std::string& subject, const std::string& nonce) {
    // Taken from the server's clock and not the system's, so the token's 600 seconds are counted
    // on the clock the tests can move.
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(server.clock().now().time_since_epoch()).count();
    // The nonce goes in as given, so the caller must pass the hash and not the raw text.
    return Jwt::sign({{"sub", subject}, {"email", subject + "@apple.test"}, {"nonce", nonce}, {"exp", now + 600}},
                     kIdTokenKey);
  }

  // Two devices built with the same subject present the same Apple identity but start as separate
  // anonymous accounts. That is how the tests set up an identity that is already taken.
  Device device(const std::string& appleSubject) {
    Device d;
    d.client = std::make_shared<platform::supabase::SupabaseClient>(
        *platform::supabase::SupabaseSettings::make(server.url(""), kAnonKey, false), http,
        std::make_shared<platform::testing::FakeWebSocketConnector>(), std::make_shared<tk::InMemoryPreferencesStore>());
    d.apple = std::make_shared<platform::signin::RecordingAppleSignIn>();
    // Runs when Apple sign-in is requested, so the token carries that request's own hash. The
    // subject is captured by value because the lambda outlives this function's reference
    // parameter.
    d.apple->respond = [this, appleSubject](const platform::signin::RecordingAppleSignIn::Request& request) {
      return platform::signin::AppleIdCredential{.identityToken = appleToken(appleSubject, request.hashedNonce)};
    };
    d.profiles = std::make_shared<FixedProfiles>();
    d.appState = std::make_shared<NoAppState>();
    auto service = quorvel::SupabaseAuthService::create(
        {.client = d.client, .apple = d.apple, .google = std::make_shared<platform::signin::RecordingGoogleSignIn>()});
    d.manager = AuthManager::create({.appState = d.appState, .userManager = d.profiles, .authService = service,
                                     .client = d.client, .preferences = std::make_shared<tk::InMemoryPreferencesStore>(),
                                     .adsTracking = std::make_shared<NoAds>()});
    // EXPECT rather than ASSERT, since ASSERT macros return without a value and cannot be used in
    // a function that returns a Device.
    EXPECT_TRUE(await(d.manager->signUpAnonymously()));
    return d;
  }

  template <class T>
  T await(const tk::Future<T>& future) {
    // The loop has to run for the future to complete. If it stops before that, the failure is
    // recorded here and get() is still called.
    EXPECT_TRUE(loop.runUntil([&] { return future.isDone(); }));
    if constexpr (std::is_void_v<T>) future.get();
    else return future.get();
  }

  // Devices are locals of the test body and are gone by now; leftover callbacks run while the
  // server and HTTP client still exist.
  void TearDown() override { loop.runUntilIdle(); }
};

TEST_F(AuthFlowTest, AppleLinkWithTheNonceThenTheSameIdentityFromAnotherDevice) {
  auto first = device("apple-sub-1");
  const auto anonymousId = first.userId();
  auto linked = await(first.manager->linkIdentity(AuthMethod::apple));
  ASSERT_TRUE(linked) << linked.error();
  // An unchanged id shows that linking upgraded the anonymous account in place, which is why no
  // restart is expected below.
  EXPECT_EQ(linked->id(), anonymousId);
  EXPECT_FALSE(linked->isAnonymous());
  EXPECT_FALSE(first.appState->restarted);

  // A token made for another request's nonce is refused by the backend.
  auto replay = device("apple-sub-2");
  // The subject is this device's own and is not linked to another account, so the foreign nonce is
  // the reason for the refusal.
  const auto stolen = appleToken("apple-sub-2", "another-request-hash");
  replay.apple->respond = [stolen](const auto&) { return platform::signin::AppleIdCredential{.identityToken = stolen}; };
  auto refused = await(replay.manager->linkIdentity(AuthMethod::apple));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code(), "bad_oauth_callback");

  // The same Apple identity on a second phone: it signs in to the first account.
  auto second = device("apple-sub-1");
  // The identity already belongs to the first account, so the link ends as a sign-in: the user id
  // changes and the app restarts.
  auto signedIn = await(second.manager->linkIdentity(AuthMethod::apple));
  ASSERT_TRUE(signedIn) << signedIn.error();
  EXPECT_EQ(signedIn->id(), anonymousId);
  EXPECT_EQ(second.userId(), anonymousId);
  EXPECT_TRUE(second.appState->restarted);
}

TEST_F(AuthFlowTest, AnAccountWithoutProfileSendsTheDeviceBackToItsOwnAccount) {
  auto owner = device("apple-sub-3");
  ASSERT_TRUE(await(owner.manager->linkIdentity(AuthMethod::apple)));

  auto other = device("apple-sub-3");
  const auto ownAccount = other.userId();
  // Cleared after device(), so the sign-up ran with a profile and the lookup during linking finds
  // none.
  other.profiles->profile.reset();
  auto result = await(other.manager->linkIdentity(AuthMethod::apple));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code(), "fetch_user_profile_failed");
  EXPECT_EQ(other.userId(), ownAccount);
  EXPECT_TRUE(other.client->auth().currentUser()->isAnonymous);
  // The restored session works: its token refreshes.
  await(other.client->auth().refreshSession());
  EXPECT_EQ(other.userId(), ownAccount);
}

TEST_F(AuthFlowTest, EmailLinkOfATakenAddressSignsInOrRefusesAWrongPassword) {
  server.signUp("taken@b.test", "correct-horse");
  // The Apple subject plays no part here, because both attempts link by email and password.
  auto phone = device("unused");
  auto wrong = await(phone.manager->linkIdentity(AuthMethod::emailPassword,
                                                  {{"email", "taken@b.test"}, {"password", "wrong-horse"}}));
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error().code(), "invalid_credentials");
  EXPECT_EQ(wrong.error().message(), "auth.errors.invalid_credentials");
  // The failed attempt leaves the phone on its anonymous account, so the second attempt starts
  // from the same state.
  EXPECT_TRUE(phone.client->auth().currentUser()->isAnonymous);

  auto right = await(phone.manager->linkIdentity(AuthMethod::emailPassword,
                                                  {{"email", "taken@b.test"}, {"password", "correct-horse"}}));
  ASSERT_TRUE(right) << right.error();
  EXPECT_FALSE(right->isAnonymous());
  EXPECT_TRUE(phone.appState->restarted);
}

}  // namespace
}  // namespace devbackend::testing

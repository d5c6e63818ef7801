/*
 * Runs AuthManager against queued backend answers and recording collaborators, and checks what it
 * does and in which order. HTTP calls, profile fetches, app-state changes, ads events and
 * notifications go into one shared log, so a test can compare the whole sequence. A test queues
 * the answers in the order the manager will ask for them, waits for the operation to finish, then
 * looks at the result, the log, the client's session or the stored values. Most tests first call
 * startAnonymous, which empties the logs again.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/lib/domains/main/modules/auth/presentation/manager/auth_manager.hpp"
#include "app/test/support/auth_fixture.hpp"

namespace quorvel {
namespace {

using ::testing::ElementsAre;
using testing::Answer;
using testing::authError;
using testing::sessionJson;
using Log = std::vector<std::string>;

// Every effect lands in one log, with the account the client is signed in as.
struct Effects {
  Log log;
  std::shared_ptr<platform::supabase::SupabaseClient> client;
  // Asks the client at the moment of the call, so a log line shows the session a step ran under,
  // which may differ from the user the manager holds.
  std::string who() const {
    auto user = client->auth().currentUser();
    return user ? user->id : "nobody";
  }
};

class RecordingUserManager final : public UserProfileAccess {
 public:
  explicit RecordingUserManager(std::shared_ptr<Effects> effects) : _effects(std::move(effects)) {}
  tk::Future<std::optional<UserProfile>> fetchUserProfile() override {
    _effects->log.push_back("fetchUserProfile as " + _effects->who());
    return tk::Future<std::optional<UserProfile>>::value(profile);
  }
  tk::Future<std::optional<UserProfile>> markSheetsDemoCompleted() override {
    _effects->log.push_back("markSheetsDemoCompleted");
    return tk::Future<std::optional<UserProfile>>::value(profile);
  }
  // The uuid equals the id in sessionJson("other"), the account these tests sign in to. Resetting
  // the optional gives an account without a profile: the fetch still succeeds, but with nullopt,
  // which is not the same as a failed fetch.
  std::optional<UserProfile> profile = UserProfile({.firstName = "Lea", .uuid = "other"});

 private:
  std::shared_ptr<Effects> _effects;
};

// Puts the flag's value into the log line, so a comparison also catches a call made with the wrong
// value.
class RecordingAppState final : public AppLaunchState {
 public:
  explicit RecordingAppState(std::shared_ptr<Effects> effects) : _effects(std::move(effects)) {}
  void setOnboarding(bool completed) override {
    _effects->log.push_back(std::string("setOnboarding(") + (completed ? "true" : "false") + ")");
  }
  void setInitialized(bool initialized) override {
    _effects->log.push_back(std::string("setInitialized(") + (initialized ? "true" : "false") + ")");
  }

 private:
  std::shared_ptr<Effects> _effects;
};

class RecordingAds final : public AdsEventTracker {
 public:
  explicit RecordingAds(std::shared_ptr<Effects> effects) : _effects(std::move(effects)) {}
  void trackEvent(AdsTrackingEvent event) override {
    // The enum value serves as an index into the names, which works only while the enumerators
    // count up from 0 in the order of that table.
    _effects->log.push_back("ads " + std::string(EnumDescriptor<AdsTrackingEvent>::names[static_cast<int>(event)]));
  }

 private:
  std::shared_ptr<Effects> _effects;
};

// Member order matters here. The recorders copy the effects pointer, so effects is built before
// them, and listener comes last so that it is destroyed first, while the manager and the log it
// uses still exist.
struct AuthManagerTest : testing::AuthFixture {
  std::shared_ptr<Effects> effects = std::make_shared<Effects>(Effects{{}, client});
  std::shared_ptr<RecordingUserManager> userManager = std::make_shared<RecordingUserManager>(effects);
  std::shared_ptr<AuthManager> manager = AuthManager::create({
      .appState = std::make_shared<RecordingAppState>(effects),
      .userManager = userManager,
      .authService = service,
      .client = client,
      .preferences = prefs,
      .adsTracking = std::make_shared<RecordingAds>(effects),
      .translate = testing::markKey,
  });
  // The user is read inside the callback, so the line tells what a listener sees at that moment. A
  // notification sent before the user changed would show the old id.
  tk::ScopedListener listener{*manager, [this] {
                                auto user = manager->currentUser();
                                effects->log.push_back("notify " + (user ? user->id() : std::string("none")));
                              }};

  void SetUp() override {
    // Cuts the backend's base address off the URL and logs the path and query. Returning nullopt
    // leaves the reply to the queue, so logging does not disturb the answers a test has lined up.
    http->setHandler([this](const platform::HttpRequest& request) -> std::optional<Answer> {
      effects->log.push_back("http " + request.url.substr(std::string(testing::kBackendUrl).size()));
      return std::nullopt;
    });
  }

  // The device's anonymous account, known to the manager.
  void startAnonymous() {
    http->enqueue(Answer::json(200, sessionJson("anon", true)));
    ASSERT_TRUE(await(manager->signUpAnonymously()));
    // Both logs are emptied so that the expected sequences and the body() indexes count from the
    // operation under test, not from this sign-up.
    effects->log.clear();
    http->clearLog();
  }

  // The first check returns before error() is read on a success. The "tr:" prefix shows that the
  // message went through the translator given to the manager.
  static void expectNoProfileFailure(const FailureOr<AuthUser>& result) {
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), "tr:auth.errors.no_profile");
    EXPECT_EQ(result.error().code(), "fetch_user_profile_failed");
  }
};

TEST_F(AuthManagerTest, SignInRunsItsStepsInOrder) {
  startAnonymous();
  http->enqueue(Answer::json(200, sessionJson("other")));
  auto result = await(manager->signIn(AuthMethod::emailPassword, {{"email", "a@b.test"}, {"password", "pw"}}));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->id(), "other");
  EXPECT_EQ(manager->currentUser(), AuthUser("other", false));
  // The profile is fetched under the new session before anything else changes, because an account
  // without one must still be refused. Listeners hear of the new user after the app state is set,
  // and the ads event comes last, once the sign-in has succeeded.
  EXPECT_THAT(effects->log, ElementsAre("http /auth/v1/token?grant_type=password", "fetchUserProfile as other",
                                        "setOnboarding(true)", "setInitialized(false)", "markSheetsDemoCompleted",
                                        "notify other", "ads loginCompleted"));
}

TEST_F(AuthManagerTest, AFailedSignInChangesNothing) {
  startAnonymous();
  http->enqueue(authError(400, "invalid_credentials"));
  auto result = await(manager->signIn(AuthMethod::emailPassword, {{"email", "a@b.test"}, {"password", "bad"}}));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code(), "invalid_credentials");
  // One request and nothing more: no profile fetch, no app-state change, no notification and no
  // ads event.
  EXPECT_THAT(effects->log, ElementsAre("http /auth/v1/token?grant_type=password"));
  EXPECT_EQ(manager->currentUser(), AuthUser("anon", true));
}

// An account without a profile is refused, and the device goes back to the
// account it was signed in as, instead of staying under the refused one. The
// refused account's fetch dropped the profile held and its sign-in emptied
// the sheets and folders: the account that is back is loaded again.
TEST_F(AuthManagerTest, SignInToAnAccountWithoutProfileGoesBackToThePreviousSessionAndReloadsIt) {
  startAnonymous();
  userManager->profile.reset();
  // Three answers for three requests in a row: the password sign-in, the logout of the refused
  // account, and the refresh that brings the old session back.
  http->enqueue(Answer::json(200, sessionJson("other")));
  http->enqueue(Answer::empty(204));
  http->enqueue(Answer::json(200, sessionJson("anon", true, "rotated")));
  auto result = await(manager->signIn(AuthMethod::emailPassword, {{"email", "a@b.test"}, {"password", "pw"}}));
  expectNoProfileFailure(result);
  // No notify line appears, because the manager's user is anon before and after. There is no ads
  // event either, since the sign-in did not count.
  EXPECT_THAT(effects->log, ElementsAre("http /auth/v1/token?grant_type=password", "fetchUserProfile as other",
                                        "http /auth/v1/logout?scope=local",
                                        "http /auth/v1/token?grant_type=refresh_token", "fetchUserProfile as anon",
                                        "setInitialized(false)"));
  // Index 2 is the third request, the refresh. It must carry the token anon had before the
  // sign-in, so that token has to be kept aside: the sign-in replaced the client's session with
  // the other account's.
  EXPECT_EQ(body(2), nlohmann::json({{"refresh_token", "refresh-token-anon"}}));
  EXPECT_EQ(client->auth().currentUser()->id, "anon");
  EXPECT_EQ(manager->currentUser(), AuthUser("anon", true));
}

// Whether the service refuses the previous session or cannot be reached, the
// refused account is not left signed in: the launch starts again signed out.
TEST_F(AuthManagerTest, WhenThePreviousSessionCannotComeBackTheRefusedAccountIsSignedOutToo) {
  const auto offline = [] {
    return Answer::fail(platform::HttpError(platform::HttpError::Kind::connection, "POST project.test"));
  };
  struct Case {
    const char* name;
    Answer logout;
    Answer refresh;
  };
  // In the offline case even the logout gets no reply, yet the refresh is still tried and the
  // local session must still go.
  const std::vector<Case> cases{
      {"previous session refused", Answer::empty(204), authError(400, "refresh_token_not_found")},
      {"offline", offline(), offline()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Signs in anew each round, since the round before ended signed out, and clears what that
    // round logged.
    startAnonymous();
    userManager->profile.reset();
    http->enqueue(Answer::json(200, sessionJson("other")));
    http->enqueue(c.logout);
    http->enqueue(c.refresh);
    auto result = await(manager->signIn(AuthMethod::emailPassword, {{"email", "a@b.test"}, {"password", "pw"}}));
    expectNoProfileFailure(result);
    // Memory and storage are both checked: a session left in the preferences could come back at a
    // later launch.
    EXPECT_FALSE(client->auth().currentSession());
    EXPECT_FALSE(prefs->containsKey(testing::kSessionKey));
    EXPECT_EQ(manager->currentUser(), std::nullopt);
    // Unlike the successful return, the manager's user changes here, from anon to nobody, so
    // listeners are told before setInitialized(false).
    EXPECT_THAT(effects->log, ElementsAre("http /auth/v1/token?grant_type=password", "fetchUserProfile as other",
                                          "http /auth/v1/logout?scope=local",
                                          "http /auth/v1/token?grant_type=refresh_token", "notify none",
                                          "setInitialized(false)"));
  }
}

TEST_F(AuthManagerTest, LinkingToTheSameAccountKeepsTheRunningApp) {
  startAnonymous();
  // Same id, but no longer anonymous. With the id unchanged, no profile is fetched and the app
  // state is left alone; listeners are still notified, as the anonymous flag has changed.
  http->enqueue(Answer::json(200, sessionJson("anon", false)));
  auto result = await(manager->linkIdentity(AuthMethod::apple));
  ASSERT_TRUE(result);
  EXPECT_EQ(manager->currentUser(), AuthUser("anon", false));
  EXPECT_THAT(effects->log, ElementsAre("http /auth/v1/token?grant_type=id_token", "notify anon",
                                        "ads accountCreationCompleted"));
}

// The Apple identity already has an account: the service signs in to it, and
// the manager treats it as the sign-in it is.
TEST_F(AuthManagerTest, ALinkThatLandsInAnotherAccountTakesTheSignInPath) {
  startAnonymous();
  http->enqueue(authError(422, "identity_already_exists"));
  http->enqueue(Answer::json(200, sessionJson("other")));
  auto result = await(manager->linkIdentity(AuthMethod::apple));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->id(), "other");
  EXPECT_EQ(manager->currentUser(), AuthUser("other", false));
  // The first id_token request is the refused link, the second the sign-in. The steps after it are
  // those of signIn except for the event, which follows the operation called and not the account
  // it landed in.
  EXPECT_THAT(effects->log,
              ElementsAre("http /auth/v1/token?grant_type=id_token", "http /auth/v1/token?grant_type=id_token",
                          "fetchUserProfile as other", "setOnboarding(true)", "setInitialized(false)",
                          "markSheetsDemoCompleted", "notify other", "ads accountCreationCompleted"));
}

TEST_F(AuthManagerTest, ALinkThatLandsInAnAccountWithoutProfileIsRefused) {
  startAnonymous();
  userManager->profile.reset();
  http->enqueue(authError(422, "email_exists"));
  http->enqueue(Answer::json(200, sessionJson("other")));
  http->enqueue(Answer::empty(204));
  http->enqueue(Answer::json(200, sessionJson("anon", true, "rotated")));
  auto result = await(manager->linkIdentity(AuthMethod::emailPassword, {{"email", "a@b.test"}, {"password", "pw"}}));
  expectNoProfileFailure(result);
  EXPECT_EQ(client->auth().currentUser()->id, "anon");
  EXPECT_EQ(manager->currentUser(), AuthUser("anon", true));
  // The ads recorder's lines are the ones that start with "ads", so this shows that a refused link
  // does not report an account creation.
  for (const auto& line : effects->log) EXPECT_THAT(line, ::testing::Not(::testing::StartsWith("ads")));
}

TEST_F(AuthManagerTest, LogoutRemovesTheProfileIdEvenWhenItFails) {
  startAnonymous();
  prefs->setInt(AuthManager::kUserProfileIdKey, 12);
  http->enqueue(Answer::fail(platform::HttpError(platform::HttpError::Kind::connection, "POST project.test")));
  auto failed = await(manager->logout());
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().code(), "logout_failed");
  EXPECT_FALSE(prefs->containsKey(AuthManager::kUserProfileIdKey));
  // The failed logout removed the stored profile id but must not make the manager act as signed
  // out.
  EXPECT_EQ(manager->currentUser(), AuthUser("anon", true));

  // The failed attempt already removed the id, so it is put back; otherwise the check below would
  // pass whatever the second logout did.
  prefs->setInt(AuthManager::kUserProfileIdKey, 12);
  http->enqueue(Answer::empty(204));
  EXPECT_TRUE(await(manager->logout()));
  EXPECT_FALSE(prefs->containsKey(AuthManager::kUserProfileIdKey));
  EXPECT_EQ(manager->currentUser(), std::nullopt);
  EXPECT_EQ(effects->log.back(), "notify none");
}

TEST_F(AuthManagerTest, AFailedDeleteReportsTheFailureAndKeepsTheAccount) {
  startAnonymous();
  prefs->setInt(AuthManager::kUserProfileIdKey, 12);
  http->enqueue(Answer::json(500, {{"message", "boom"}}));
  auto failed = await(manager->deleteAccount());
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().code(), "delete_failed");
  // Unlike logout, a failed deletion keeps the stored id, since the account still exists. It goes
  // only once the backend has confirmed.
  EXPECT_EQ(prefs->getInt(AuthManager::kUserProfileIdKey), 12);
  EXPECT_EQ(manager->currentUser(), AuthUser("anon", true));

  http->enqueue(Answer::json(200, nullptr));
  EXPECT_TRUE(await(manager->deleteAccount()));
  EXPECT_FALSE(prefs->containsKey(AuthManager::kUserProfileIdKey));
  EXPECT_EQ(manager->currentUser(), std::nullopt);
  // The caller signs the session out.
  EXPECT_TRUE(client->auth().currentSession());
}

TEST_F(AuthManagerTest, InitAuthDropsASessionTheBackendNoLongerKnows) {
  // signInAs comes from the base fixture, so the session gets into the client without a call on
  // the manager.
  signInAs("user-1", false);
  // The code decides the outcome: this refresh token cannot renew the session any more, so keeping
  // it would leave a user whose requests fail.
  http->enqueue(authError(400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found"));
  await(manager->initAuth());
  EXPECT_EQ(manager->currentUser(), std::nullopt);
  EXPECT_FALSE(client->auth().currentSession());
  EXPECT_EQ(effects->log.back(), "notify none");
}

TEST_F(AuthManagerTest, InitAuthKeepsTheSessionWhenTheRefreshFailsOtherwise) {
  signInAs("user-1", false);
  // A connection error says nothing about whether the session is still valid, so being offline at
  // launch must not sign the user out.
  http->enqueue(Answer::fail(platform::HttpError(platform::HttpError::Kind::connection, "POST project.test")));
  await(manager->initAuth());
  EXPECT_EQ(manager->currentUser(), AuthUser("user-1", false));
  EXPECT_EQ(effects->log.back(), "notify user-1");
}

}  // namespace
}  // namespace quorvel

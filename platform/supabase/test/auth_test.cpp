/*
 * Drives AuthClient from end to end against a scripted HTTP client, a clock moved by hand and an
 * in-memory preferences store. A test queues the service's answers, makes the call and runs the
 * loop, then compares the request sent, the session in memory, the JSON saved in the preferences
 * and the events on the auth stream. Queued answers are taken in the order requests go out, so
 * each must be queued before the request it serves, and a refresh the client starts itself takes
 * one too. Several tests hand the client to the shared service context as its token source, so
 * that table queries trigger the refreshes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/supabase/auth_client.hpp"
#include "platform/supabase/postgrest_query_builder.hpp"
#include "platform/supabase/test/test_support.hpp"
#include "toolkit/base/in_memory_preferences_store.hpp"
#include "toolkit/base/logger.hpp"

namespace platform::supabase {
namespace {

using Answer = platform::testing::FakeHttpClient::Answer;
using nlohmann::json;
using testing::errorOf;
using ::testing::ElementsAre;

constexpr std::int64_t kStart = 1735689600;  // the fake clock's start, in Unix seconds

// An anonymous user carries an empty e-mail string rather than none, and the anonymous sign-in
// test relies on this to check that the client reads "" as no e-mail.
json userJson(const std::string& id = "user-1", bool anonymous = false) {
  return {{"id", id}, {"email", anonymous ? "" : "a@b.test"}, {"is_anonymous", anonymous},
          {"user_metadata", {{"user_profile_id", 5}}}, {"app_metadata", {{"provider", "email"}}}};
}

// Gives only the relative `expires_in`, with no `expires_at`, so the client has to work out the
// absolute expiry from its clock: with the default 3600, a sign-in at the start expires at kStart
// + 3600 = 1735693200.
json sessionJson(const std::string& access, const std::string& refresh, std::int64_t expiresIn = 3600,
                 const std::string& userId = "user-1", bool anonymous = false) {
  return {{"access_token", access}, {"token_type", "bearer"}, {"expires_in", expiresIn},
          {"refresh_token", refresh}, {"user", userJson(userId, anonymous)}};
}

// Holds one preferences store for the whole test, so whatever is written before makeClient() is
// what the new client finds there, as after a restart of the app.
struct AuthTest : testing::ServiceTest {
  std::shared_ptr<tk::InMemoryPreferencesStore> prefs = std::make_shared<tk::InMemoryPreferencesStore>();

  // The stored session is read during creation: tests look at currentSession() straight after this
  // call, without running the loop. storeSession() must therefore come first.
  std::shared_ptr<AuthClient> makeClient() { return AuthClient::create(testing::kBaseUrl, "anon-key", http, prefs); }

  // A session stored by an earlier run, expiring `expiresAt` seconds after the start.
  void storeSession(const std::string& access, const std::string& refresh, std::int64_t expiresAt) {
    // The absolute `expires_at` is added by hand because a stored session must make sense to a
    // later run. A negative offset gives a session already expired: -10 stores 1735689590, ten
    // seconds before the fake clock's start, although `expires_in` still says 3600.
    auto s = sessionJson(access, refresh);
    s["expires_at"] = kStart + expiresAt;
    prefs->setString("supabase.auth.session", s.dump());
  }

  // Keeps only the event kinds, so that a whole history can be compared in order with ElementsAre;
  // a missing, extra or swapped event then fails the test.
  static std::vector<AuthChangeEvent> events(const std::vector<AuthState>& states) {
    std::vector<AuthChangeEvent> out;
    for (const auto& s : states) out.push_back(s.event);
    return out;
  }
};

// Collects each state the stream gives from the moment of construction. The callback captures
// `this`, so a Recorder must stay where it was built and not be copied or moved.
struct Recorder {
  // Declared before `sub`, because members are built in declaration order and the callback passed
  // to listen() writes into this vector.
  std::vector<AuthState> states;
  tk::StreamSubscription<AuthState> sub;
  explicit Recorder(AuthClient& auth)
      : sub(auth.onAuthStateChange().listen([this](const AuthState& s) { states.push_back(s); })) {}
};

// Follows one sign-in through everything it should touch: the request, the returned session and
// user, the event stream and the saved JSON.
TEST_F(AuthTest, PasswordSignInSavesTheSessionAndTellsTheStream) {
  auto auth = makeClient();
  // Listening starts before the sign-in, which is why the history below opens with an
  // initialSession state that has no session.
  Recorder rec(*auth);
  http->enqueue(Answer::json(200, sessionJson("access-1", "refresh-1")));
  auto r = await(auth->signInWithPassword("a@b.test", "pw"));
  const auto& request = http->lastRequest();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.url, "https://project.test/auth/v1/token?grant_type=password");
  EXPECT_EQ(json::parse(request.body), json({{"email", "a@b.test"}, {"password", "pw"}}));
  EXPECT_EQ(request.headers.get("apikey"), "anon-key");
  // Nobody is signed in yet, so the anonymous key serves as the bearer as well as the `apikey`
  // header.
  EXPECT_EQ(request.headers.get("Authorization"), "Bearer anon-key");
  ASSERT_TRUE(r.session);
  // The answer said only "3600 seconds from now"; the client adds that to the loop's clock, which
  // has not moved since kStart.
  EXPECT_EQ(r.session->expiresAt, kStart + 3600);
  EXPECT_EQ(r.user->id, "user-1");
  EXPECT_EQ(r.user->userMetadata["user_profile_id"], 5);
  EXPECT_THAT(events(rec.states), ElementsAre(AuthChangeEvent::initialSession, AuthChangeEvent::signedIn));
  EXPECT_FALSE(rec.states[0].session);
  EXPECT_EQ(rec.states[1].session->accessToken, "access-1");
  // The saved copy must hold the refresh token and the absolute expiry, since a later run cannot
  // tell from a relative lifetime when it began.
  auto stored = json::parse(*prefs->getString("supabase.auth.session"));
  EXPECT_EQ(stored["refresh_token"], "refresh-1");
  EXPECT_EQ(stored["expires_at"], kStart + 3600);
}

// Checks that a new listener is told the present state once, whatever happened before it came:
// initialSession after a restore, signedOut after a sign-out.
TEST_F(AuthTest, TheStoredSessionIsRestoredAndALateListenerGetsTheCurrentState) {
  storeSession("stored-access", "stored-refresh", 3000);
  auto auth = makeClient();
  ASSERT_TRUE(auth->currentSession());
  EXPECT_EQ(auth->currentUser()->id, "user-1");
  Recorder first(*auth);
  // The first state reaches the listener through the loop, so nothing is checked before the loop
  // has run.
  loop.runUntilIdle();
  ASSERT_EQ(first.states.size(), 1u);
  EXPECT_EQ(first.states[0].event, AuthChangeEvent::initialSession);
  EXPECT_EQ(first.states[0].session->accessToken, "stored-access");

  http->enqueue(Answer::empty(204));
  await(auth->signOut());
  // Gets a single signedOut state without a session; the earlier initialSession is not replayed.
  // The first listener, in contrast, has seen both.
  Recorder late(*auth);
  loop.runUntilIdle();
  ASSERT_EQ(late.states.size(), 1u);
  EXPECT_EQ(late.states[0].event, AuthChangeEvent::signedOut);
  EXPECT_FALSE(late.states[0].session);
  EXPECT_THAT(events(first.states), ElementsAre(AuthChangeEvent::initialSession, AuthChangeEvent::signedOut));
}

TEST_F(AuthTest, AnUnreadableStoredSessionIsDiscarded) {
  // JSON cut off in the middle, as a partial write would leave it. The client must start signed
  // out and also remove the key, or the same broken text would be met at each start.
  prefs->setString("supabase.auth.session", "{\"access_token\": 12");
  auto auth = makeClient();
  EXPECT_FALSE(auth->currentSession());
  EXPECT_FALSE(prefs->containsKey("supabase.auth.session"));
}

// Pins the refresh to 30 seconds before expiry and shows that a refreshed session schedules the
// next refresh.
TEST_F(AuthTest, TheSessionIsRefreshedBeforeItExpiresOnTheLoopsClock) {
  auto auth = makeClient();
  Recorder rec(*auth);
  http->enqueue(Answer::json(200, sessionJson("access-1", "refresh-1", 3600)));
  await(auth->signInWithPassword("a@b.test", "pw"));
  // Empties the log so that the sign-in request is not counted in the checks that follow.
  http->clearLog();
  http->enqueue(Answer::json(200, sessionJson("access-2", "refresh-2", 3600)));
  // Stops at 3569 seconds, 31 before expiry, where nothing may be sent yet. One more second
  // reaches 3570, exactly 30 before expiry, and the refresh goes out.
  clock.advance(std::chrono::seconds(3600 - 31));
  EXPECT_TRUE(http->requests().empty());
  clock.advance(std::chrono::seconds(1));
  ASSERT_EQ(http->requests().size(), 1u);
  EXPECT_EQ(http->lastRequest().url, "https://project.test/auth/v1/token?grant_type=refresh_token");
  EXPECT_EQ(json::parse(http->lastRequest().body), json({{"refresh_token", "refresh-1"}}));
  // Lets the answer be processed; until then only the request is certain. Afterwards the new
  // tokens must be in memory and in the store, because the old refresh token has been exchanged.
  loop.runUntilIdle();
  EXPECT_EQ(auth->currentSession()->accessToken, "access-2");
  EXPECT_EQ(json::parse(*prefs->getString("supabase.auth.session"))["refresh_token"], "refresh-2");
  EXPECT_EQ(rec.states.back().event, AuthChangeEvent::tokenRefreshed);
  // And again before the new token expires.
  http->enqueue(Answer::json(200, sessionJson("access-3", "refresh-3", 3600)));
  // The second token was issued at 3570 seconds and also lives 3600, so its own refresh falls due
  // 3570 seconds after that.
  clock.advance(std::chrono::seconds(3600 - 30));
  EXPECT_EQ(auth->currentSession()->accessToken, "access-3");
}

// Two queries and an explicit refreshSession() all need a new token at the same time. They must
// share one exchange, since a second one would present a refresh token that the first is already
// trading in.
TEST_F(AuthTest, AnExpiredSessionIsRefreshedOnceForTwoConcurrentRequests) {
  storeSession("old-access", "old-refresh", -10);
  auto auth = makeClient();
  // Replaces the fixture's token source with the client itself, so that queries built on this
  // context ask it for a token and wait for its refresh.
  context->tokens = auth;
  http->deferNext();  // the refresh waits
  http->enqueue(Answer::json(200, json::array()));
  http->enqueue(Answer::json(200, json::array()));
  auto a = PostgrestQueryBuilder(context, "review_sheets").select().execute();
  auto b = PostgrestQueryBuilder(context, "review_sheet_folders").select().execute();
  auto c = auth->refreshSession();
  loop.runUntilIdle();
  // Only the refresh is on the wire: both queries are held back instead of leaving with the
  // expired token.
  ASSERT_EQ(http->requests().size(), 1u);
  EXPECT_EQ(http->requests()[0].url, "https://project.test/auth/v1/token?grant_type=refresh_token");
  http->pendingExchange()->respond(Answer::json(200, sessionJson("new-access", "new-refresh")));
  loop.runUntilIdle();
  // One refresh and two queries make three. The queries go out only after the answer, both with
  // the new token.
  ASSERT_EQ(http->requests().size(), 3u);
  EXPECT_EQ(http->requests()[1].headers.get("Authorization"), "Bearer new-access");
  EXPECT_EQ(http->requests()[2].headers.get("Authorization"), "Bearer new-access");
  EXPECT_TRUE(a.isDone() && b.isDone());
  EXPECT_EQ(c.get().accessToken, "new-access");
}

// expireAccessToken() moves the expiry into the past, in memory and in the store, without sending
// anything; the next query then finds the token stale and refreshes before it leaves.
TEST_F(AuthTest, AnAccessTokenExpiredByHandIsRefreshedByTheNextRequest) {
  storeSession("old-access", "old-refresh", 3000);
  auto auth = makeClient();
  context->tokens = auth;
  auth->expireAccessToken();
  EXPECT_LT(auth->currentSession()->expiresAt, kStart);
  EXPECT_LT(json::parse(*prefs->getString("supabase.auth.session"))["expires_at"].get<std::int64_t>(), kStart);
  EXPECT_EQ(auth->currentSession()->accessToken, "old-access");  // kept until the new one comes
  // The order matters: the refresh leaves first and takes the new session, and the query takes the
  // empty list.
  http->enqueue(Answer::json(200, sessionJson("new-access", "new-refresh")));
  http->enqueue(Answer::json(200, json::array()));
  await(PostgrestQueryBuilder(context, "review_sheets").select().execute());
  ASSERT_EQ(http->requests().size(), 2u);
  EXPECT_EQ(http->requests()[0].url, "https://project.test/auth/v1/token?grant_type=refresh_token");
  EXPECT_EQ(http->requests()[1].headers.get("Authorization"), "Bearer new-access");

  // Uses a store of its own, because the fixture's store still holds the session of the client
  // above and would sign this one in.
  auto signedOut = AuthClient::create(testing::kBaseUrl, "anon-key", http,
                                      std::make_shared<tk::InMemoryPreferencesStore>());
  signedOut->expireAccessToken();  // nothing to expire
  EXPECT_FALSE(signedOut->currentSession());
}

// A refresh token the service does not know can never work again, so this failure ends the
// session, clears the store and tells the stream, unlike a connection failure, which keeps all of
// it.
TEST_F(AuthTest, ARefreshTokenTheServiceNoLongerKnowsIsReportedWithItsCodeAndEndsTheSession) {
  // The same refusal in two shapes: one with the text code in `code` and the text in `message`,
  // the other with a numeric `code`, the text code in `error_code` and the text in `msg`. Both
  // must give the same exception.
  const std::vector<json> answers = {
      {{"code", "refresh_token_not_found"}, {"message", "Invalid Refresh Token: Refresh Token Not Found"}},
      {{"code", 400}, {"error_code", "refresh_token_not_found"}, {"msg", "Invalid Refresh Token: Refresh Token Not Found"}},
  };
  for (const auto& answer : answers) {
    // Stored anew on each pass, since the refusal in the pass before removed it.
    storeSession("a", "r", 3000);
    auto auth = makeClient();
    Recorder rec(*auth);
    http->enqueue(Answer::json(400, answer));
    auto f = auth->refreshSession();
    loop.runUntilIdle();
    auto e = errorOf<AuthException>(f);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->code(), "refresh_token_not_found");
    EXPECT_EQ(e->message(), "Invalid Refresh Token: Refresh Token Not Found");
    EXPECT_EQ(e->statusCode(), 400);
    EXPECT_TRUE(e->isRefreshTokenNotFound());
    EXPECT_THAT(e->what(), ::testing::HasSubstr("code: refresh_token_not_found)"));
    EXPECT_FALSE(auth->currentSession());
    EXPECT_FALSE(prefs->containsKey("supabase.auth.session"));
    EXPECT_EQ(rec.states.back().event, AuthChangeEvent::signedOut);
  }
}

// Being offline says nothing about whether the tokens are still good, so the session stays and the
// refresh is tried again, both by the next request and by a timer.
TEST_F(AuthTest, ARefreshThatCannotReachTheServiceKeepsTheSessionAndTriesAgain) {
  storeSession("old-access", "old-refresh", -10);
  // Queued before the client is made, because an expired stored session is refreshed at start-up
  // without anyone asking.
  http->enqueue(Answer::fail(HttpError(HttpError::Kind::connection, "offline")));
  auto auth = makeClient();
  context->tokens = auth;
  loop.runUntilIdle();  // the start-up refresh fails
  ASSERT_EQ(http->requests().size(), 1u);
  EXPECT_EQ(auth->currentSession()->accessToken, "old-access");
  // A request meanwhile goes with the old token (and would get a 401).
  http->enqueue(Answer::fail(HttpError(HttpError::Kind::connection, "offline")));
  http->enqueue(Answer::json(200, json::array()));
  // Asking for a token starts another refresh, which takes the queued failure; the query then
  // takes the empty list. Were the query to wait for a successful refresh instead, it would hang
  // for as long as the service is away.
  auto q = PostgrestQueryBuilder(context, "t").select().execute();
  loop.runUntilIdle();
  EXPECT_EQ(http->lastRequest().headers.get("Authorization"), "Bearer old-access");
  http->enqueue(Answer::json(200, sessionJson("new-access", "new-refresh")));
  // One second is enough for the timed retry to send the refresh again, this time to an answer
  // that carries a session.
  clock.advance(std::chrono::seconds(1));
  EXPECT_EQ(http->lastRequest().url, "https://project.test/auth/v1/token?grant_type=refresh_token");
  EXPECT_EQ(auth->currentSession()->accessToken, "new-access");
}

// Runs error bodies of several shapes through one sign-in call and checks what callers see: code,
// message, status and whether a retry makes sense.
TEST_F(AuthTest, ErrorAnswersMapToCodeAndMessage) {
  struct Case {
    int status;
    std::string body;
    std::string code;
    std::string message;
    bool retryable;
  };
  // The text code is taken from `error_code` when `code` is a number, as with 422 and
  // "email_exists". The `error` and `error_description` pair leaves the code empty and gives only
  // the message. A body that is not JSON becomes the message as it is, and an empty body falls
  // back to the status's standard phrase. Here the 5xx answers are retryable and the 4xx ones are
  // not.
  const std::vector<Case> cases = {
      {400, R"({"code":"invalid_credentials","message":"Invalid login credentials"})", "invalid_credentials",
       "Invalid login credentials", false},
      {422, R"({"code":422,"error_code":"email_exists","msg":"Email address already registered"})", "email_exists",
       "Email address already registered", false},
      {422, R"({"code":"weak_password","message":"Password too short","weak_password":{"reasons":["length"]}})",
       "weak_password", "Password too short", false},
      {400, R"({"error":"invalid_grant","error_description":"Invalid login credentials"})", "",
       "Invalid login credentials", false},
      {502, "Bad gateway", "", "Bad gateway", true},
      {500, "", "", "Internal Server Error", true},
  };
  auto auth = makeClient();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    // All bodies are labelled as JSON, even "Bad gateway" and the empty one, so the content type
    // alone cannot decide how a body is read.
    http->enqueue(Answer::text(c.status, c.body, "application/json"));
    auto f = auth->signInWithPassword("a@b.test", "pw");
    loop.runUntilIdle();
    auto e = errorOf<AuthException>(f);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->code(), c.code);
    EXPECT_EQ(e->message(), c.message);
    EXPECT_EQ(e->statusCode(), c.status);
    EXPECT_EQ(e->isRetryable(), c.retryable);
  }
  http->enqueue(Answer::text(422, R"({"code":"weak_password","message":"x","weak_password":{"reasons":["length","pwned"]}})"));
  // Refused before any request is made, as there is no session to update. The answer queued above
  // stays unused, and the request count stays at the six sign-ins of the table.
  auto f = auth->updateUser({.password = "1"});
  loop.runUntilIdle();
  EXPECT_EQ(errorOf<AuthException>(f)->code(), "session_not_found");  // nobody signed in: nothing sent
  EXPECT_EQ(http->requests().size(), cases.size());
}

// Walks through the ways to get a session without a password sign-in. Bodies are compared whole,
// so an optional field that was not given, such as the nonce in the Google call, must be absent
// rather than null or empty.
TEST_F(AuthTest, SignUpAnonymousAndIdTokenSignInsSendTheProtocolsBodies) {
  auto auth = makeClient();
  Recorder rec(*auth);
  // An e-mail sign-up awaiting confirmation answers with the user only.
  http->enqueue(Answer::json(200, userJson("user-9")));
  auto pending = await(auth->signUp("n@b.test", "pw", {{"lang", "fr"}}, "quorvel://auth/login"));
  EXPECT_FALSE(pending.session);
  EXPECT_EQ(pending.user->id, "user-9");
  // The redirect address travels as one query value: its slashes become %2F while the colon stays
  // as it is.
  EXPECT_EQ(http->lastRequest().url, "https://project.test/auth/v1/signup?redirect_to=quorvel:%2F%2Fauth%2Flogin");
  EXPECT_EQ(json::parse(http->lastRequest().body),
            json({{"email", "n@b.test"}, {"password", "pw"}, {"data", {{"lang", "fr"}}}}));
  // Still only the initialSession state: a sign-up awaiting confirmation has no session and must
  // not be announced as a sign-in.
  EXPECT_EQ(rec.states.size(), 1u);

  http->enqueue(Answer::json(200, sessionJson("anon-access", "anon-refresh", 3600, "anon-1", true)));
  auto anon = await(auth->signInAnonymously());
  EXPECT_EQ(http->lastRequest().url, "https://project.test/auth/v1/signup");
  // `data` is sent as an empty object even though no metadata was given.
  EXPECT_EQ(json::parse(http->lastRequest().body), json({{"data", json::object()}}));
  EXPECT_TRUE(anon.user->isAnonymous);
  EXPECT_FALSE(anon.user->email);

  http->enqueue(Answer::json(200, sessionJson("apple-access", "apple-refresh")));
  await(auth->signInWithIdToken({.provider = "apple", .idToken = "id-tok", .nonce = "raw-nonce"}));
  EXPECT_EQ(http->lastRequest().url, "https://project.test/auth/v1/token?grant_type=id_token");
  EXPECT_EQ(json::parse(http->lastRequest().body),
            json({{"provider", "apple"}, {"id_token", "id-tok"}, {"nonce", "raw-nonce"}}));

  http->enqueue(Answer::json(200, sessionJson("linked-access", "linked-refresh")));
  await(auth->linkIdentityWithIdToken({.provider = "google", .idToken = "g-id", .accessToken = "g-access"}));
  // Linking acts on the account already signed in, so it carries that user's token from the
  // previous step and not the anonymous key.
  EXPECT_EQ(http->lastRequest().headers.get("Authorization"), "Bearer apple-access");
  EXPECT_EQ(json::parse(http->lastRequest().body),
            json({{"provider", "google"}, {"id_token", "g-id"}, {"access_token", "g-access"}, {"link_identity", true}}));
  EXPECT_EQ(auth->currentSession()->accessToken, "linked-access");
  // The last event is userUpdated and not signedIn: linking brings new tokens, but the account
  // stays the same.
  EXPECT_THAT(events(rec.states), ElementsAre(AuthChangeEvent::initialSession, AuthChangeEvent::signedIn,
                                              AuthChangeEvent::signedIn, AuthChangeEvent::userUpdated));
}

// Covers calls that change the account or prove an e-mail address, and checks at the end that only
// two of the four produce an event.
TEST_F(AuthTest, UpdateUserRecoveryAndOneTimeCodes) {
  storeSession("access-1", "refresh-1", 3000);
  auto auth = makeClient();
  Recorder rec(*auth);
  auto updated = userJson();
  updated["email"] = "new@b.test";
  updated["user_metadata"] = {{"user_profile_id", 8}};
  // The service answers with the user alone, without tokens. The client must put that user into
  // the session it holds and save it again, which the checks on currentUser() and the stored JSON
  // confirm.
  http->enqueue(Answer::json(200, updated));
  auto user = await(auth->updateUser({.email = "new@b.test", .password = "pw2", .data = json{{"user_profile_id", 8}}}));
  EXPECT_EQ(http->lastRequest().method, "PUT");
  EXPECT_EQ(http->lastRequest().url, "https://project.test/auth/v1/user");
  EXPECT_EQ(http->lastRequest().headers.get("Authorization"), "Bearer access-1");
  EXPECT_EQ(json::parse(http->lastRequest().body),
            json({{"email", "new@b.test"}, {"password", "pw2"}, {"data", {{"user_profile_id", 8}}}}));
  EXPECT_EQ(user.email, "new@b.test");
  EXPECT_EQ(auth->currentUser()->userMetadata["user_profile_id"], 8);
  EXPECT_EQ(json::parse(*prefs->getString("supabase.auth.session"))["user"]["email"], "new@b.test");

  http->enqueue(Answer::json(200, json::object()));
  // Only asks for the e-mail to be sent: the session does not change and no event follows.
  await(auth->resetPasswordForEmail("a@b.test"));
  EXPECT_EQ(http->lastRequest().url, "https://project.test/auth/v1/recover");
  EXPECT_EQ(json::parse(http->lastRequest().body), json({{"email", "a@b.test"}}));

  http->enqueue(Answer::json(200, sessionJson("recovered", "r2")));
  // A recovery code yields a full session but is announced as passwordRecovery, so listeners can
  // tell it from an ordinary sign-in.
  await(auth->verifyOtp("a@b.test", "123456", OtpType::recovery));
  EXPECT_EQ(http->lastRequest().url, "https://project.test/auth/v1/verify");
  EXPECT_EQ(json::parse(http->lastRequest().body),
            json({{"type", "recovery"}, {"email", "a@b.test"}, {"token", "123456"}}));
  http->enqueue(Answer::json(403, {{"code", "otp_expired"}, {"message", "Token has expired or is invalid"}}));
  // Shows the wire name of the type, "email_change", and that a refused code adds no event to the
  // history.
  auto expired = auth->verifyOtp("a@b.test", "000000", OtpType::emailChange);
  loop.runUntilIdle();
  EXPECT_EQ(json::parse(http->lastRequest().body)["type"], "email_change");
  EXPECT_EQ(errorOf<AuthException>(expired)->code(), "otp_expired");
  EXPECT_THAT(events(rec.states), ElementsAre(AuthChangeEvent::initialSession, AuthChangeEvent::userUpdated,
                                              AuthChangeEvent::passwordRecovery));
}

// verifyOtp() may be answered with a bare user instead of a session. The result then has no
// session, but the client keeps its tokens and replaces the user inside the session it holds.
TEST_F(AuthTest, AConfirmationAnsweredWithTheUserOnlyUpdatesTheSignedInAccount) {
  storeSession("access-1", "refresh-1", 3000);
  auto auth = makeClient();
  Recorder rec(*auth);
  auto changed = userJson();
  changed["email"] = "changed@b.test";
  http->enqueue(Answer::json(200, changed));
  auto r = await(auth->verifyOtp("changed@b.test", "123456", OtpType::emailChange));
  EXPECT_FALSE(r.session);
  EXPECT_EQ(auth->currentSession()->accessToken, "access-1");
  EXPECT_EQ(auth->currentUser()->email, "changed@b.test");
  EXPECT_EQ(rec.states.back().event, AuthChangeEvent::userUpdated);
}

// Sets out when a sign-out ends the local session: not when the service is out of reach, not for
// the scope `others`, but yes when the service answers that it no longer has the session.
TEST_F(AuthTest, SignOutEndsTheSessionUnlessTheServiceCouldNotBeReached) {
  storeSession("access-1", "refresh-1", 3000);
  auto auth = makeClient();
  http->enqueue(Answer::fail(HttpError(HttpError::Kind::connection, "offline")));
  auto offline = auth->signOut();
  loop.runUntilIdle();
  // The failure is marked as retryable and the session stays, so the same call can be made again
  // once the connection is back.
  EXPECT_TRUE(errorOf<AuthException>(offline)->isRetryable());
  EXPECT_TRUE(auth->currentSession());

  http->enqueue(Answer::empty(204));
  // Ends the account's other sessions only; this one must stay usable, and the global sign-out
  // below does go out with its token.
  await(auth->signOut(SignOutScope::others));
  EXPECT_EQ(http->lastRequest().url, "https://project.test/auth/v1/logout?scope=others");
  EXPECT_TRUE(auth->currentSession());

  // The service had already forgotten the session: it ends here all the same.
  http->enqueue(Answer::json(404, {{"code", "session_not_found"}, {"message", "Session not found"}}));
  // The 404 counts as success: the call completes without an error and clears memory and store.
  await(auth->signOut(SignOutScope::global));
  EXPECT_EQ(http->lastRequest().url, "https://project.test/auth/v1/logout?scope=global");
  EXPECT_EQ(http->lastRequest().headers.get("Authorization"), "Bearer access-1");
  EXPECT_FALSE(auth->currentSession());
  EXPECT_FALSE(prefs->containsKey("supabase.auth.session"));
}

// Passes tokens and a password through a start-up refresh, a refused refresh and a sign-in. Each
// of these values contains the word "secret", so one search per log line covers them all; a new
// value added here must contain it too.
TEST_F(AuthTest, TokensNeverReachTheLog) {
  tk::Log::ScopedCapture capture;
  // Expired by five seconds, so the client refreshes at start-up and that path is captured as
  // well.
  storeSession("secret-access-0", "secret-refresh-0", -5);
  auto auth = makeClient();
  http->enqueue(Answer::json(200, sessionJson("secret-access-1", "secret-refresh-1")));
  loop.runUntilIdle();
  http->enqueue(Answer::json(400, {{"code", "refresh_token_not_found"}, {"message", "Refresh Token Not Found"}}));
  auto f = auth->refreshSession();
  loop.runUntilIdle();
  f.ignore();
  http->enqueue(Answer::json(200, sessionJson("secret-access-2", "secret-refresh-2")));
  await(auth->signInWithPassword("a@b.test", "secret-password"));
  // Without this check the loop below would also pass if nothing had been captured.
  EXPECT_FALSE(capture.lines().empty());
  for (const auto& line : capture.lines()) EXPECT_THAT(line, ::testing::Not(::testing::HasSubstr("secret")));
}

// A refresh token kept aside is enough to return to an earlier account, here an anonymous one left
// behind by a password sign-in.
TEST_F(AuthTest, SetSessionSignsBackIntoAKeptSession) {
  auto auth = makeClient();
  http->enqueue(Answer::json(200, sessionJson("anon-access", "anon-refresh", 3600, "anon-user", true)));
  await(auth->signInAnonymously());
  // `auto` makes a copy, which is needed because the next sign-in replaces the session this token
  // came from.
  const auto kept = auth->currentSession()->refreshToken;
  http->enqueue(Answer::json(200, sessionJson("other-access", "other-refresh", 3600, "other-user")));
  await(auth->signInWithPassword("a@b.test", "pw"));
  ASSERT_EQ(auth->currentUser()->id, "other-user");

  // Joins after two sign-ins, so its first signedIn is the present state of "other-user"; the
  // second comes from setSession().
  Recorder rec(*auth);
  http->enqueue(Answer::json(200, sessionJson("anon-access-2", "anon-refresh-2", 3600, "anon-user", true)));
  auto restored = await(auth->setSession(kept));
  // The kept token is exchanged at the service, which answers with a new pair. The store must end
  // up with "anon-refresh-2", as the kept token is now used up.
  EXPECT_EQ(json::parse(http->lastRequest().body), json({{"refresh_token", "anon-refresh"}}));
  EXPECT_EQ(restored.user.id, "anon-user");
  EXPECT_EQ(auth->currentUser()->id, "anon-user");
  EXPECT_EQ(json::parse(*prefs->getString("supabase.auth.session"))["refresh_token"], "anon-refresh-2");
  EXPECT_THAT(events(rec.states), ElementsAre(AuthChangeEvent::signedIn, AuthChangeEvent::signedIn));
  EXPECT_EQ(rec.states.back().session->user.id, "anon-user");

  // A refused token leaves the current session as it was.
  http->enqueue(Answer::json(400, {{"error_code", "refresh_token_not_found"}, {"msg", "Invalid Refresh Token"}}));
  // The same refusal ends the session in refreshSession(), but there the token is the session's
  // own. Here it is a foreign one, so the account in use must survive.
  auto refused = auth->setSession("unknown");
  loop.runUntilIdle();
  auto error = errorOf<AuthException>(refused);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), "refresh_token_not_found");
  EXPECT_EQ(auth->currentUser()->id, "anon-user");
}

}  // namespace
}  // namespace platform::supabase

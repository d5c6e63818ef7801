/*
 * Drives SupabaseAuthService with queued backend answers and adjustable Apple and Google sign-ins,
 * and checks the requests it sends as well as the result it returns. A login collects credentials,
 * sends them, and yields a user or a failure with a message and a code. An email or Apple link
 * first tries to attach the credentials to the current account, and repeats them as a plain
 * sign-in when the backend says they belong to an existing one. Answers are used up in the order
 * they were queued, and body() and paths() count requests since the last clearLog.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/test/support/auth_fixture.hpp"
#include "platform/signin/sign_in_exception.hpp"
#include "platform/signin/unavailable_apple_sign_in.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/base/logger.hpp"

namespace quorvel {
namespace {

using ::testing::ElementsAre;
using testing::Answer;
using testing::authError;
using testing::sessionJson;

struct AuthServiceTest : testing::AuthFixture {
  // Message and code are checked together because they fall back separately: a known code may have
  // no text of its own, and an error without a code takes the operation's name. The first check
  // returns before error() is read on a success.
  static void expectFailure(const FailureOr<AuthUser>& result, const std::string& message, const std::string& code) {
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(result.error().is<AuthFailure>());
    EXPECT_EQ(result.error().message(), message);
    EXPECT_EQ(result.error().code(), code);
  }
};

TEST_F(AuthServiceTest, MissingEmailOrPasswordMakesNoBackendCall) {
  // An empty password counts as missing, just like an absent key.
  const std::vector<AuthParams> cases{{}, {{"email", "a@b.test"}}, {{"password", "pw"}},
                                      {{"email", "a@b.test"}, {"password", ""}}};
  // With a session in place, a failed link can be put down to the parameters and not to being
  // signed out.
  signInAs("anon", true);
  for (const auto& params : cases) {
    expectFailure(await(service->login(AuthMethod::emailPassword, params)), "Email and password are required",
                  "login_failed");
    // The message is the same as for the login, but the code names the operation that was called.
    expectFailure(await(service->linkIdentity(AuthMethod::emailPassword, params)), "Email and password are required",
                  "link_identity_failed");
  }
  EXPECT_TRUE(http->requests().empty());
}

TEST_F(AuthServiceTest, EmailLoginGivesTheUserOrTheMappedFailure) {
  http->enqueue(Answer::json(200, sessionJson("user-1")));
  auto user = await(service->login(AuthMethod::emailPassword, {{"email", "a@b.test"}, {"password", "pw"}}));
  ASSERT_TRUE(user);
  EXPECT_EQ(*user, AuthUser("user-1", false));
  EXPECT_EQ(body(0), nlohmann::json({{"email", "a@b.test"}, {"password", "pw"}}));

  http->enqueue(authError(400, "invalid_credentials", "Invalid login credentials"));
  expectFailure(await(service->login(AuthMethod::emailPassword, {{"email", "a@b.test"}, {"password", "no"}})),
                "tr:auth.errors.invalid_credentials", "invalid_credentials");
  // A connection error has no code to read, so the failure gets the default message and the
  // fallback login_failed.
  http->enqueue(Answer::fail(platform::HttpError(platform::HttpError::Kind::connection, "POST project.test/auth")));
  expectFailure(await(service->login(AuthMethod::emailPassword, {{"email", "a@b.test"}, {"password", "pw"}})),
                "tr:auth.errors.default", "login_failed");
}

// Each existing-account code turns the link into a sign-in with the same
// values; a wrong password there gives the sign-in's failure.
TEST_F(AuthServiceTest, EmailLinkOfAnAddressWithAnAccountFallsBackToSignIn) {
  signInAs("anon", true);
  for (const char* code : {"email_exists", "user_already_exists", "identity_already_exists",
                           "email_conflict_identity_not_deletable"}) {
    // Restarts the count, so that body(0) and body(1) are this round's two requests.
    http->clearLog();
    http->enqueue(authError(422, code));
    http->enqueue(Answer::json(200, sessionJson("existing")));
    auto user = await(service->linkIdentity(AuthMethod::emailPassword, {{"email", "a@b.test"}, {"password", "pw"}}));
    ASSERT_TRUE(user) << code;
    EXPECT_EQ(user->id(), "existing");
    // The PUT tries to add the address to the current account; its refusal is what leads to the
    // password sign-in.
    EXPECT_THAT(paths(), ElementsAre("PUT /auth/v1/user", "POST /auth/v1/token?grant_type=password")) << code;
    EXPECT_EQ(body(0), nlohmann::json({{"email", "a@b.test"}, {"password", "pw"}}));
    EXPECT_EQ(body(1), nlohmann::json({{"email", "a@b.test"}, {"password", "pw"}}));
  }

  // The link's email_exists must not reach the caller here. The second request's wrong password is
  // what the user can act on, so its code and message win.
  http->enqueue(authError(422, "email_exists"));
  http->enqueue(authError(400, "invalid_credentials"));
  expectFailure(await(service->linkIdentity(AuthMethod::emailPassword, {{"email", "a@b.test"}, {"password", "bad"}})),
                "tr:auth.errors.invalid_credentials", "invalid_credentials");

  // Any other refusal is the link's own failure, without a sign-in.
  http->clearLog();
  // weak_password has no text of its own but is kept as the code, so a caller can still tell this
  // case from other failures with the default message.
  http->enqueue(authError(422, "weak_password"));
  expectFailure(await(service->linkIdentity(AuthMethod::emailPassword, {{"email", "a@b.test"}, {"password", "p"}})),
                "tr:auth.errors.default", "weak_password");
  EXPECT_EQ(http->requests().size(), 1u);
}

TEST_F(AuthServiceTest, RegistrationFallsBackToSignInForAnExistingAccount) {
  http->enqueue(authError(422, "user_already_exists"));
  http->enqueue(Answer::json(200, sessionJson("existing")));
  auto user = await(service->registerWithEmailAndPassword("a@b.test", "pw"));
  ASSERT_TRUE(user);
  EXPECT_EQ(user->id(), "existing");
  EXPECT_THAT(paths(), ElementsAre("POST /auth/v1/signup", "POST /auth/v1/token?grant_type=password"));

  // A refusal that is not about an existing account ends the registration, so only one answer is
  // queued.
  http->enqueue(authError(422, "weak_password"));
  expectFailure(await(service->registerWithEmailAndPassword("a@b.test", "p")), "tr:auth.errors.default",
                "weak_password");
}

TEST_F(AuthServiceTest, AppleSendsTheHashedNonceToAppleAndTheRawOneToTheBackend) {
  signInAs("anon", true);
  http->enqueue(Answer::json(200, sessionJson("anon", false)));
  auto user = await(service->linkIdentity(AuthMethod::apple, {}));
  ASSERT_TRUE(user);
  ASSERT_EQ(apple->requests.size(), 1u);
  EXPECT_THAT(apple->requests[0].scopes, ElementsAre(platform::signin::AppleIdScope::email));
  const auto request = body(0);
  EXPECT_EQ(paths()[0], "POST /auth/v1/token?grant_type=id_token");
  EXPECT_EQ(request["provider"], "apple");
  EXPECT_EQ(request["id_token"], "apple-id-token");
  // This flag, together with the bearer token checked below, makes the request a link: the Apple
  // identity is attached to anon's account instead of signing in on its own.
  EXPECT_EQ(request["link_identity"], true);
  const auto raw = request["nonce"].get<std::string>();
  EXPECT_EQ(raw.size(), 22u);
  // Apple copies the hash it is given into its ID token, and the backend hashes the raw nonce to
  // compare the two. Sending the same form to both sides would make that comparison fail.
  EXPECT_EQ(apple->requests[0].hashedNonce, tk::sha256Hex(raw));
  EXPECT_NE(apple->requests[0].hashedNonce, raw);
  EXPECT_EQ(http->requests()[0].headers.get("Authorization"), "Bearer access-anon");
}

TEST_F(AuthServiceTest, AppleIdentityOfAnotherAccountSignsInWithTheSameTokenAndNonce) {
  signInAs("anon", true);
  http->enqueue(authError(422, "identity_already_exists", "Identity is already linked to another user"));
  http->enqueue(Answer::json(200, sessionJson("other")));
  auto user = await(service->linkIdentity(AuthMethod::apple, {}));
  ASSERT_TRUE(user);
  EXPECT_EQ(user->id(), "other");
  ASSERT_EQ(http->requests().size(), 2u);
  // The ID token is bound to the hash of the first nonce, so the sign-in must repeat that nonce; a
  // fresh one would not match. The user is also not asked to go through Apple's dialog twice.
  EXPECT_EQ(body(1)["nonce"], body(0)["nonce"]);
  EXPECT_EQ(body(1)["id_token"], "apple-id-token");
  // Left out on the second request, since with the flag it would be another attempt to link.
  EXPECT_FALSE(body(1).contains("link_identity"));
  EXPECT_EQ(client->auth().currentUser()->id, "other");
}

TEST_F(AuthServiceTest, AppleFailuresBeforeTheBackend) {
  tk::Log::ScopedCapture log;
  // Apple reports no error here, it just gives a credential without a token. The service's own
  // message is passed on untranslated, with the operation's fallback code.
  apple->credential.identityToken.reset();
  expectFailure(await(service->login(AuthMethod::apple, {})), "Apple ID token is null", "login_failed");

  // The failure stays set for both calls below. The provider's code wins over the fallback, so
  // login and link both report canceled.
  apple->failure = std::make_exception_ptr(platform::signin::SignInException::canceled());
  expectFailure(await(service->login(AuthMethod::apple, {})), "tr:auth.errors.canceled", "canceled");
  expectFailure(await(service->linkIdentity(AuthMethod::apple, {})), "tr:auth.errors.canceled", "canceled");

  // A second service on the same client, for platforms without Apple sign-in. Its code
  // "unavailable" is kept, but has no text of its own and gets the default message.
  auto desktop = SupabaseAuthService::create({.client = client,
                                              .apple = std::make_shared<platform::signin::UnavailableAppleSignIn>(),
                                              .google = google,
                                              .translate = testing::markKey});
  expectFailure(await(desktop->login(AuthMethod::apple, {})), "tr:auth.errors.default", "unavailable");
  // Covers all the attempts above: each failed before a request was sent.
  EXPECT_TRUE(http->requests().empty());
}

TEST_F(AuthServiceTest, GoogleInitializesAuthenticatesAndAsksForTheEmailScope) {
  http->enqueue(Answer::json(200, sessionJson("g-user")));
  auto user = await(service->login(AuthMethod::google, {}));
  ASSERT_TRUE(user);
  // The ID token comes with the authenticated account, while the access token comes from the
  // separate scope authorization, hence the third call.
  EXPECT_THAT(google->calls, ElementsAre("initialize", "authenticate", "authorizationForScopes"));
  EXPECT_EQ(google->initializedWith.first, "app-client-id");
  EXPECT_EQ(google->initializedWith.second, "server-client-id");
  EXPECT_THAT(google->scopeHints[0], ElementsAre("email"));
  EXPECT_THAT(google->authorizedScopes[0], ElementsAre("email"));
  // Comparing the whole body also rules out extra fields: neither a nonce nor link_identity goes
  // with a Google login.
  EXPECT_EQ(body(0), nlohmann::json({{"provider", "google"}, {"id_token", "google-id-token"},
                                     {"access_token", "google-access-token"}}));

  google->authorization.reset();
  expectFailure(await(service->login(AuthMethod::google, {})), "Google authorization is null", "login_failed");
  // The authorization is put back so that the missing ID token is the only thing wrong in the next
  // call.
  google->authorization = platform::signin::GoogleAuthorization{"t"};
  google->account.authentication.idToken.reset();
  // The Google link reports login_failed here, unlike the email link, whose fallback is
  // link_identity_failed.
  expectFailure(await(service->linkIdentity(AuthMethod::google, {})), "Google ID token is null", "login_failed");
  EXPECT_EQ(http->requests().size(), 1u);
}

TEST_F(AuthServiceTest, ResetPasswordVerifiesTheCodeThenUpdatesThePassword) {
  // Verifying the code opens a session and the password update runs under it, so the two requests
  // cannot change places.
  http->enqueue(Answer::json(200, sessionJson("user-1")));
  http->enqueue(Answer::json(200, testing::authUserJson("user-1")));
  auto ok = await(service->resetPassword("a@b.test", "new-password", "123456"));
  EXPECT_TRUE(ok);
  EXPECT_THAT(paths(), ElementsAre("POST /auth/v1/verify", "PUT /auth/v1/user"));
  EXPECT_EQ(body(0), nlohmann::json({{"type", "recovery"}, {"email", "a@b.test"}, {"token", "123456"}}));
  EXPECT_EQ(body(1), nlohmann::json({{"password", "new-password"}}));

  // A refused code must stop the reset before any password update, so only one answer is queued.
  // The backend's code picks the message, while the failure's own code is reset_password_failed.
  http->enqueue(authError(403, "otp_expired", "Token has expired or is invalid"));
  auto expired = await(service->resetPassword("a@b.test", "new-password", "000000"));
  ASSERT_FALSE(expired);
  EXPECT_EQ(expired.error().message(), "Le code de réinitialisation est erroné ou a expiré.");
  EXPECT_EQ(expired.error().code(), "reset_password_failed");
}

TEST_F(AuthServiceTest, OtherOperationsReportTheirCodes) {
  // The star unwraps the result: being signed out is a success without a user, not a failure.
  EXPECT_EQ(*await(service->fetchUser()), std::nullopt);
  http->enqueue(Answer::json(200, sessionJson("anon", true)));
  auto anon = await(service->signUpAnonymously());
  ASSERT_TRUE(anon);
  EXPECT_TRUE(anon->isAnonymous());
  EXPECT_EQ(*await(service->fetchUser()), AuthUser("anon", true));

  http->enqueue(Answer::json(200, testing::authUserJson("anon", true)));
  EXPECT_TRUE(await(service->updateUserMetadata(Json{{"user_profile_id", 12}})));
  // Index 1, because the anonymous sign-up was request 0 and fetchUser reads the user without a
  // request. The values are sent wrapped in "data".
  EXPECT_EQ(body(1), nlohmann::json({{"data", {{"user_profile_id", 12}}}}));
  http->enqueue(authError(500, "unexpected_failure"));
  auto metadata = await(service->updateUserMetadata(Json::object()));
  ASSERT_FALSE(metadata);
  // The backend's unexpected_failure is not passed on; the code names the operation that failed.
  EXPECT_EQ(metadata.error().code(), "update_user_metadata_failed");

  http->enqueue(authError(422, "email_exists", "Email address already registered"));
  auto email = await(service->askEmailReset("taken@b.test"));
  ASSERT_FALSE(email);
  // Unlike the login failures, this one is plain: the message is the error's own text, with the
  // backend's code inside it, and not a translated key.
  EXPECT_EQ(email.error().kind(), Failure::Kind::plain);
  EXPECT_THAT(email.error().message(), ::testing::HasSubstr("email_exists"));

  http->clearLog();
  http->enqueue(Answer::json(200, nullptr));
  EXPECT_TRUE(await(service->deleteAccount()));
  // The deletion is a database function called through the REST interface, not an auth endpoint,
  // so its errors have the shape of the 500 answer below.
  EXPECT_THAT(paths(), ElementsAre("POST /rest/v1/rpc/delete_self"));
  http->enqueue(Answer::json(500, {{"message", "boom"}}));
  auto deleted = await(service->deleteAccount());
  ASSERT_FALSE(deleted);
  EXPECT_EQ(deleted.error().code(), "delete_failed");

  http->enqueue(Answer::fail(platform::HttpError(platform::HttpError::Kind::connection, "POST project.test")));
  auto logout = await(service->logout());
  ASSERT_FALSE(logout);
  EXPECT_EQ(logout.error().code(), "logout_failed");
  http->enqueue(Answer::empty(204));
  EXPECT_TRUE(await(service->logout()));
  // The local scope ends this session alone; the account stays signed in on other devices.
  EXPECT_EQ(http->lastRequest().url, "https://project.test/auth/v1/logout?scope=local");
  EXPECT_FALSE(client->auth().currentSession());
}

}  // namespace
}  // namespace quorvel

/*
 * Drives the local backend's /auth/v1 endpoints with hand-built requests and checks the status,
 * the error code and the account behind each session. The fixture holds one server, sends token
 * grants to it and reads mailed codes back from its outbox file. Tokens and codes returned by one
 * request feed the next, so the order of steps within a test matters. Time passes by advancing the
 * server's clock, and identity tokens are signed in the tests themselves. Some tests also call a
 * table endpoint, to see whether an access token still counts outside the auth routes.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "devbackend/jwt.hpp"
#include "devbackend/test/test_server.hpp"
#include "toolkit/base/crypto.hpp"

namespace devbackend::testing {
namespace {

using Json = nlohmann::json;

class AuthTest : public ::testing::Test {
 protected:
  TestServer server;

  // The grant type travels in the query string and the rest in the JSON body. The bearer is needed
  // when an identity is linked to an account that is already signed in.
  Reply token(const std::string& grant, const Json& body, const std::string& bearer = {}) {
    return server.request("POST", "/auth/v1/token?grant_type=" + grant, body.dump(), bearer);
  }

  // Returns the newest code mailed to `email`, or an empty string when there is no matching line
  // or no outbox file.
  std::string lastCode(const std::string& email) {
    std::ifstream in(server.dataDir() / "outbox.txt");
    std::stringstream text;
    text << in.rdbuf();
    std::smatch match;
    // Has to be a named string: the regex iterators below point into it, so a temporary would
    // leave them dangling.
    std::string all = text.str();
    std::string code;
    const std::regex line("to: " + email + " subject: \\w+ code: (\\d{6})");
    // Each match overwrites the one before, so after several mails to the same address the last
    // one in the file wins.
    for (std::sregex_iterator it(all.begin(), all.end(), line), end; it != end; ++it) code = (*it)[1];
    return code;
  }
};

TEST_F(AuthTest, PasswordSignUpSignInAndErrors) {
  // Registered in mixed case on purpose: the account reports the address in lower case, and the
  // later sign-in with ADA@ must reach the same user id.
  const Session created = server.signUp("Ada@Example.com", "correct horse");
  auto user = server.request("GET", "/auth/v1/user", "", created.accessToken).json();
  EXPECT_EQ(user["email"], "ada@example.com");
  EXPECT_EQ(user["is_anonymous"], false);

  auto wrong = token("password", {{"email", "ada@example.com"}, {"password", "wrong horse"}});
  EXPECT_EQ(wrong.status, 400);
  EXPECT_EQ(wrong.json()["error_code"], "invalid_credentials");
  // An unknown address gets the same code as a wrong password, so the reply does not tell whether
  // the account exists.
  EXPECT_EQ(token("password", {{"email", "nobody@example.com"}, {"password", "x"}}).json()["error_code"],
            "invalid_credentials");
  auto signedIn = token("password", {{"email", "ADA@example.com"}, {"password", "correct horse"}});
  EXPECT_EQ(TestServer::sessionOf(signedIn).userId, created.userId);

  // The password differs from the first one, so the refusal rests on the address alone.
  auto again = server.request("POST", "/auth/v1/signup", R"({"email":"ada@example.com","password":"another one"})");
  EXPECT_EQ(again.status, 422);
  EXPECT_EQ(again.json()["error_code"], "user_already_exists");
  EXPECT_EQ(server.request("POST", "/auth/v1/signup", R"({"email":"b@example.com","password":"123"})").json()["error_code"],
            "weak_password");
  // The six-character password avoids the weak_password answer of the case above, which leaves the
  // address as the cause.
  EXPECT_EQ(server.request("POST", "/auth/v1/signup", R"({"email":"not an email","password":"123456"})").json()["error_code"],
            "email_address_invalid");
  // The body is empty as well, yet the wrong API key decides the answer: 401 and not a validation
  // error.
  EXPECT_EQ(server.request("POST", "/auth/v1/signup", "{}", "", {"apikey: wrong"}).status, 401);
}

// Each refresh replaces the refresh token. Presenting a replaced one later counts as reuse and
// ends the sessions descended from it, including the one that was current.
TEST_F(AuthTest, RefreshRotatesAndReuseRevokesTheFamily) {
  const Session first = server.signUp("rot@example.com", "password-1");
  const Session second = TestServer::sessionOf(token("refresh_token", {{"refresh_token", first.refreshToken}}));
  EXPECT_NE(second.refreshToken, first.refreshToken);
  EXPECT_EQ(second.userId, first.userId);

  // Moves the clock before replaying the spent token, so this covers a late reuse. An immediate
  // retry is not tested here.
  server.clock().advance(std::chrono::seconds{11});
  auto reused = token("refresh_token", {{"refresh_token", first.refreshToken}});
  EXPECT_EQ(reused.status, 400);
  EXPECT_EQ(reused.json()["error_code"], "refresh_token_already_used");
  // The whole family is gone: the newest token and its access token too.
  EXPECT_EQ(token("refresh_token", {{"refresh_token", second.refreshToken}}).status, 400);
  // The next test moves the clock by 3601 seconds to see an expiry, so after 11 seconds this 401
  // comes from the revocation.
  EXPECT_EQ(server.request("GET", "/rest/v1/review_sheets", "", second.accessToken).status, 401);
  // A token the server has not issued gets its own code, distinct from that of a spent one.
  EXPECT_EQ(token("refresh_token", {{"refresh_token", "made-up"}}).json()["error_code"], "refresh_token_not_found");
}

TEST_F(AuthTest, AccessTokensExpireAndLogoutEndsThem) {
  const Session session = server.signUpAnonymously();
  EXPECT_EQ(server.request("GET", "/rest/v1/review_sheets", "", session.accessToken).status, 200);
  server.clock().advance(std::chrono::seconds{3601});
  auto expired = server.request("GET", "/rest/v1/review_sheets", "", session.accessToken);
  EXPECT_EQ(expired.status, 401);
  EXPECT_EQ(expired.json()["message"], "JWT expired");

  // Opened after the jump, so its token is fresh on the moved clock and the logout is what ends
  // it.
  const Session other = server.signUpAnonymously();
  EXPECT_EQ(server.request("POST", "/auth/v1/logout?scope=local", "", other.accessToken).status, 204);
  // For an ended session the auth route answers 403, while the table route in the previous test
  // answers 401.
  EXPECT_EQ(server.request("GET", "/auth/v1/user", "", other.accessToken).status, 403);
  // The expiry lies far ahead, so it cannot be the reason for the refusal; the token is signed
  // with a key that is not the server's.
  auto forged = Jwt::sign({{"sub", other.userId}, {"role", "authenticated"}, {"exp", 4102444800}}, "not-the-secret");
  EXPECT_EQ(server.request("GET", "/rest/v1/review_sheets", "", forged).status, 401);
}

// Upgrading an anonymous account takes effect at once: the address and password work for sign-in
// straight away and the user id stays. An account that already has an address must confirm a new
// one by code, as the recovery test shows.
TEST_F(AuthTest, AnonymousAccountTakesAnEmailPasswordAndMetadata) {
  const Session anonymous = server.signUpAnonymously();
  EXPECT_EQ(server.request("GET", "/auth/v1/user", "", anonymous.accessToken).json()["is_anonymous"], true);
  auto linked = server.request("PUT", "/auth/v1/user",
                               R"({"email":"linked@example.com","password":"linked-pass","data":{"user_profile_id":42}})",
                               anonymous.accessToken);
  ASSERT_EQ(linked.status, 200) << linked.body;
  EXPECT_EQ(linked.json()["is_anonymous"], false);
  EXPECT_EQ(linked.json()["user_metadata"]["user_profile_id"], 42);
  auto signedIn = token("password", {{"email", "linked@example.com"}, {"password", "linked-pass"}});
  EXPECT_EQ(TestServer::sessionOf(signedIn).userId, anonymous.userId);

  // The access token from before the upgrade is still accepted, so these refusals concern the
  // submitted values.
  auto same = server.request("PUT", "/auth/v1/user", R"({"password":"linked-pass"})", anonymous.accessToken);
  EXPECT_EQ(same.json()["error_code"], "same_password");
  server.signUp("taken@example.com", "whatever-1");
  auto taken = server.request("PUT", "/auth/v1/user", R"({"email":"taken@example.com"})", anonymous.accessToken);
  EXPECT_EQ(taken.json()["error_code"], "email_exists");
}

TEST_F(AuthTest, RecoveryAndEmailChangeCodesGoToTheOutbox) {
  const Session session = server.signUp("lost@example.com", "old-password");
  EXPECT_EQ(server.request("POST", "/auth/v1/recover", R"({"email":"lost@example.com"})").status, 200);
  // Asking for an unknown address also succeeds. The difference shows in the outbox, where no code
  // for it appears.
  EXPECT_EQ(server.request("POST", "/auth/v1/recover", R"({"email":"unknown@example.com"})").status, 200);
  const std::string code = lastCode("lost@example.com");
  // Stops the test here when no code was found, since the steps below would otherwise submit an
  // empty one.
  ASSERT_EQ(code.size(), 6u);
  EXPECT_TRUE(lastCode("unknown@example.com").empty());

  // Picks a code sure to differ from the real one: "000000" normally, "111111" if the real one
  // happens to be "000000".
  const std::string wrongCode = code == "000000" ? "111111" : "000000";
  auto wrong = server.request("POST", "/auth/v1/verify",
                              Json{{"type", "recovery"}, {"email", "lost@example.com"}, {"token", wrongCode}}.dump());
  EXPECT_EQ(wrong.status, 403);
  EXPECT_EQ(wrong.json()["error_code"], "otp_expired");
  // The right code still works after one wrong attempt, and the repeat below shows that success
  // uses it up.
  auto verified = server.request("POST", "/auth/v1/verify",
                                 Json{{"type", "recovery"}, {"email", "lost@example.com"}, {"token", code}}.dump());
  EXPECT_EQ(TestServer::sessionOf(verified).userId, session.userId);
  auto reused = server.request("POST", "/auth/v1/verify",
                               Json{{"type", "recovery"}, {"email", "lost@example.com"}, {"token", code}}.dump());
  EXPECT_EQ(reused.status, 403);

  // The reply lists the address as new_email; it becomes the account's email once the code sent to
  // the new address is verified.
  auto asked = server.request("PUT", "/auth/v1/user", R"({"email":"new@example.com"})", session.accessToken);
  EXPECT_EQ(asked.json()["new_email"], "new@example.com");
  auto changed = server.request("POST", "/auth/v1/verify",
                                Json{{"type", "email_change"}, {"email", "new@example.com"}, {"token", lastCode("new@example.com")}}.dump());
  ASSERT_EQ(changed.status, 200) << changed.body;
  EXPECT_EQ(changed.json()["user"]["email"], "new@example.com");
}

TEST_F(AuthTest, IdTokenSignInAndLinking) {
  const auto in10Minutes =
      std::chrono::duration_cast<std::chrono::seconds>(server.clock().now().time_since_epoch()).count() + 600;
  // Takes the raw nonce and puts its SHA-256 hash in the claim. The request must send the raw text
  // beside the token, as with "n1" below.
  const auto idToken = [&](const std::string& subject, const std::string& nonce) {
    return Jwt::sign({{"sub", subject}, {"email", subject + "@apple.test"}, {"nonce", tk::sha256Hex(nonce)},
                      {"exp", in10Minutes}},
                     kIdTokenKey);
  };
  auto first = token("id_token", {{"provider", "apple"}, {"id_token", idToken("s1", "n1")}, {"nonce", "n1"}});
  const Session session = TestServer::sessionOf(first);
  // A different nonce but the same subject leads back to the same account, so the subject
  // identifies the user.
  auto again = token("id_token", {{"provider", "apple"}, {"id_token", idToken("s1", "n2")}, {"nonce", "n2"}});
  EXPECT_EQ(TestServer::sessionOf(again).userId, session.userId);
  // The claim holds the hash of "n3" while the request sends "other", so the two do not match.
  EXPECT_EQ(token("id_token", {{"provider", "apple"}, {"id_token", idToken("s1", "n3")}, {"nonce", "other"}}).status, 400);
  auto forged = Jwt::sign({{"sub", "s1"}, {"exp", in10Minutes}}, "wrong-key");
  EXPECT_EQ(token("id_token", {{"provider", "apple"}, {"id_token", forged}}).status, 400);

  const Session anonymous = server.signUpAnonymously();
  // With link_identity set, an identity owned by another account is reported as a conflict;
  // without it, the same subject signed in above.
  auto conflict = token("id_token", {{"provider", "apple"}, {"id_token", idToken("s1", "n4")}, {"nonce", "n4"}, {"link_identity", true}},
                        anonymous.accessToken);
  EXPECT_EQ(conflict.json()["error_code"], "identity_already_exists");
  auto linked = token("id_token", {{"provider", "google"}, {"id_token", idToken("g1", "n5")}, {"nonce", "n5"}, {"link_identity", true}},
                      anonymous.accessToken);
  EXPECT_EQ(TestServer::sessionOf(linked).userId, anonymous.userId);
  // That token did not say its address was verified: the account does not take it.
  EXPECT_TRUE(linked.json()["user"].value("email", "").empty()) << linked.body;

  // A second anonymous account is used because the first already has an identity linked. Here
  // email_verified is true, and the account takes the address.
  const Session second = server.signUpAnonymously();
  auto verifiedToken = Jwt::sign({{"sub", "g2"}, {"email", "g2@apple.test"}, {"email_verified", true},
                                  {"nonce", tk::sha256Hex("n6")}, {"exp", in10Minutes}},
                                 kIdTokenKey);
  auto verified = token("id_token", {{"provider", "google"}, {"id_token", verifiedToken}, {"nonce", "n6"}, {"link_identity", true}},
                        second.accessToken);
  EXPECT_EQ(verified.json()["user"]["email"], "g2@apple.test");
}

TEST_F(AuthTest, IdTokenMustCarryTheHashOfTheSentNonce) {
  const auto in10Minutes =
      std::chrono::duration_cast<std::chrono::seconds>(server.clock().now().time_since_epoch()).count() + 600;
  // One row per form of the nonce claim. A null claim means that the token is built without one.
  struct Case {
    const char* name;
    Json nonceClaim;
    int status;
  };
  // The request sends "raw-nonce" in each row. The "raw" row fails although claim and sent text
  // are equal, because the claim has to be the hash.
  const std::vector<Case> cases{
      {"hashed", tk::sha256Hex("raw-nonce"), 200},
      {"raw", "raw-nonce", 400},
      {"absent", nullptr, 400},
      {"not text", 42, 400},
      {"other hash", tk::sha256Hex("other"), 400},
  };
  for (const auto& [name, nonceClaim, status] : cases) {
    // The row name makes a separate subject, such as "nonce-raw", so no row meets an identity
    // linked by an earlier one.
    Json claims{{"sub", std::string{"nonce-"} + name}, {"exp", in10Minutes}};
    // Leaves the key out entirely; a JSON null in the token would be a different case.
    if (!nonceClaim.is_null()) claims["nonce"] = nonceClaim;
    auto reply = token("id_token", {{"provider", "apple"}, {"id_token", Jwt::sign(claims, kIdTokenKey)}, {"nonce", "raw-nonce"}});
    EXPECT_EQ(reply.status, status) << name << ": " << reply.body;
    if (status == 400) EXPECT_EQ(reply.json()["msg"], "Nonces mismatch") << name << ": " << reply.body;
  }
}

TEST_F(AuthTest, IdTokenJoinsAnExistingAccountOnlyWithAVerifiedEmail) {
  const Session owner = server.signUp("owner@example.com", "owner-pass");
  const auto in10Minutes =
      std::chrono::duration_cast<std::chrono::seconds>(server.clock().now().time_since_epoch()).count() + 600;
  // Uses no nonce in either token or request, and spells the owner's address in another case,
  // which still matches the account.
  const auto signIn = [&](const std::string& subject, const Json& verified) {
    Json claims{{"sub", subject}, {"email", "Owner@Example.com"}, {"exp", in10Minutes}};
    if (!verified.is_null()) claims["email_verified"] = verified;
    return token("id_token", {{"provider", "google"}, {"id_token", Jwt::sign(claims, kIdTokenKey)}});
  };
  // The first value is null, so that token has no email_verified claim. The text "yes" is refused
  // like false; further down, the text "true" is accepted like the boolean.
  for (const Json& verified : {Json{}, Json(false), Json("false"), Json("yes")}) {
    auto refused = signIn("g-unverified", verified);
    EXPECT_EQ(refused.status, 422) << verified.dump() << ": " << refused.body;
    EXPECT_EQ(refused.json()["error_code"], "email_exists");
  }
  // The refusals linked nothing: a later verified token is the first to join.
  auto joined = signIn("g-verified", true);
  ASSERT_EQ(joined.status, 200) << joined.body;
  EXPECT_EQ(TestServer::sessionOf(joined).userId, owner.userId);
  EXPECT_EQ(TestServer::sessionOf(signIn("g-text", "true")).userId, owner.userId);
  // The subject refused in the loop is still refused after others have joined, so the earlier
  // attempts left no link behind.
  EXPECT_EQ(signIn("g-unverified", nullptr).status, 422);
}

}  // namespace
}  // namespace devbackend::testing

/*
 * Checks when a local session is dropped after a refresh attempt and when it has to survive.
 * recover() runs the recovery on the fixture's auth client, with the server's answers queued
 * beforehand. Only an unknown refresh token ends the session; a lost connection or a server error
 * leaves it in memory and in the preferences. The last test covers the function that tells these
 * errors apart.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/lib/domains/shared/services/auth_session_recovery.hpp"
#include "app/test/support/auth_fixture.hpp"
#include "toolkit/base/logger.hpp"

namespace quorvel {
namespace {

using platform::supabase::AuthException;
using testing::Answer;
using testing::authError;

struct AuthSessionRecoveryTest : testing::AuthFixture {
  tk::Future<void> recover() { return AuthSessionRecovery::clearInvalidLocalSessionIfNeeded(client->authClient()); }
};

TEST_F(AuthSessionRecoveryTest, NothingWithoutASession) {
  await(recover());
  EXPECT_TRUE(http->requests().empty());
}

TEST_F(AuthSessionRecoveryTest, ARefreshedSessionStays) {
  signInAs("user-1", false);
  http->enqueue(Answer::json(200, testing::sessionJson("user-1", false, "next")));
  await(recover());
  EXPECT_EQ(http->lastRequest().url, "https://project.test/auth/v1/token?grant_type=refresh_token");
  // The token must come from the queued answer, built with "next", which shows that the new
  // session replaced the old one.
  EXPECT_EQ(client->auth().currentSession()->refreshToken, "next-user-1");
}

TEST_F(AuthSessionRecoveryTest, AnUnknownRefreshTokenSignsOutLocally) {
  signInAs("user-1", false);
  http->enqueue(authError(400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found"));
  // The 400 answers the refresh; the empty 204 is there for a request sent while signing out.
  http->enqueue(Answer::empty(204));
  await(recover());
  EXPECT_FALSE(client->auth().currentSession());
  // The stored copy has to go as well as the one in memory, or a later start could bring back the
  // refused token.
  EXPECT_FALSE(prefs->containsKey(testing::kSessionKey));
}

// No network, or a server error: the session is kept for a later refresh.
TEST_F(AuthSessionRecoveryTest, AnyOtherRefreshFailureKeepsTheSession) {
  const std::vector<Answer> failures{
      Answer::fail(platform::HttpError(platform::HttpError::Kind::connection, "POST project.test/auth/v1/token")),
      authError(503, "unexpected_failure", "Service Unavailable"),
  };
  // Signed in once, outside the loop: the second failure meets the session that survived the
  // first.
  signInAs("user-1", false);
  for (const auto& failure : failures) {
    tk::Log::ScopedCapture log;
    http->enqueue(failure);
    auto f = recover();
    loop.runUntilIdle();
    ASSERT_TRUE(f.isDone());
    // The failure must not reach the caller; recovery ends normally and only logs it.
    EXPECT_FALSE(f.hasError());
    ASSERT_TRUE(client->auth().currentSession());
    EXPECT_EQ(client->auth().currentUser()->id, "user-1");
    EXPECT_TRUE(prefs->containsKey(testing::kSessionKey));
    EXPECT_EQ(http->lastRequest().url, "https://project.test/auth/v1/token?grant_type=refresh_token");
#ifndef NDEBUG
    // The log line is expected only where NDEBUG is not defined. The text between the brackets
    // depends on the failure and is left open.
    ASSERT_FALSE(log.lines().empty());
    EXPECT_THAT(log.lines().back(), ::testing::StartsWith("AuthSessionRecovery: refresh failed ("));
    EXPECT_THAT(log.lines().back(), ::testing::EndsWith("), keeping session"));
#endif
  }
}

// For an auth error either the code or the message is enough: "Invalid" with the right code
// matches, and so does the full message with an empty code. For other exceptions only the code's
// spelling inside the text counts, so the plain words "Refresh Token Not Found" do not match
// there.
TEST(IsRefreshTokenNotFoundError, ReadsAuthErrorsByCodeOrMessageAndOthersByText) {
  EXPECT_TRUE(AuthSessionRecovery::isRefreshTokenNotFoundError(AuthException("Invalid", 400, "refresh_token_not_found")));
  EXPECT_TRUE(AuthSessionRecovery::isRefreshTokenNotFoundError(
      AuthException("Invalid Refresh Token: Refresh Token Not Found", 400, "")));
  EXPECT_FALSE(AuthSessionRecovery::isRefreshTokenNotFoundError(AuthException("Session expired", 400, "session_expired")));
  EXPECT_TRUE(AuthSessionRecovery::isRefreshTokenNotFoundError(std::runtime_error("error: refresh_token_not_found")));
  EXPECT_FALSE(AuthSessionRecovery::isRefreshTokenNotFoundError(std::runtime_error("Refresh Token Not Found")));
  EXPECT_FALSE(AuthSessionRecovery::isRefreshTokenNotFoundError(std::runtime_error("timeout")));
}

}  // namespace
}  // namespace quorvel

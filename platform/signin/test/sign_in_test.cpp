#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/signin/google_sign_in_settings.hpp"
#include "platform/signin/sign_in_exception.hpp"
#include "platform/signin/unavailable_apple_sign_in.hpp"
#include "platform/signin/unavailable_google_sign_in.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/logger.hpp"

namespace platform::signin {
namespace {

// Gives the code of the SignInException a future failed with. A future that succeeded returns the
// fallback text, which then also fails the caller's comparison.
template <class T>
std::string errorCode(const tk::Future<T>& future) {
  EXPECT_TRUE(future.hasError());
  try {
    future.get();
  } catch (const SignInException& e) {
    return e.code();
  }
  return "no SignInException";
}

TEST(UnavailableSignIn, ReportsUnavailableAtOnceWithAReadableCode) {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  tk::Log::ScopedCapture log;
  UnavailableAppleSignIn apple;
  auto credential = apple.getAppleIdCredential({AppleIdScope::email}, "hash");
  EXPECT_EQ(errorCode(credential), "unavailable");

  UnavailableGoogleSignIn google;
  auto init = google.initialize("client", "server");
  EXPECT_FALSE(init.hasError());
  auto account = google.authenticate({"email"});
  EXPECT_EQ(errorCode(account), "unavailable");
  auto authorization = google.authorizationForScopes(GoogleSignInAccount{}, {"email"});
  EXPECT_EQ(errorCode(authorization), "unavailable");

  // The text carries the code in the form "code: <code>)".
  EXPECT_THAT(SignInException::canceled().what(), ::testing::EndsWith("code: canceled)"));
  // One line for each of the three failing calls; initialize succeeds and logs nothing.
  EXPECT_EQ(log.lines().size(), 3u);
}

TEST(GoogleSignInSettings, ComeFromTheEnvironment) {
  ::setenv("QUORVEL_GOOGLE_CLIENT_ID", "app-client", 1);
  ::setenv("QUORVEL_GOOGLE_SERVER_CLIENT_ID", "", 1);
  auto settings = GoogleSignInSettings::fromEnvironment();
  EXPECT_EQ(settings.clientId, "app-client");
  // A variable that is set but empty reads as absent, not as an empty identifier.
  EXPECT_EQ(settings.serverClientId, std::nullopt);
  ::unsetenv("QUORVEL_GOOGLE_CLIENT_ID");
  ::unsetenv("QUORVEL_GOOGLE_SERVER_CLIENT_ID");
}

}  // namespace
}  // namespace platform::signin

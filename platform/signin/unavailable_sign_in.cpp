/*
 * Answers sign-in requests on a device without these providers, using futures that are already
 * complete. The arguments are ignored, and the requests for a credential, an account or an
 * authorization share one helper that logs and builds the error.
 */
#include "platform/signin/sign_in_exception.hpp"
#include "platform/signin/unavailable_apple_sign_in.hpp"
#include "platform/signin/unavailable_google_sign_in.hpp"
#include "toolkit/base/logger.hpp"

namespace platform::signin {

namespace {
// Logs as a side effect, so call it once per failed request. The code "unavailable" is what
// callers can branch on; the provider name goes only into the text.
SignInException unavailable(const char* provider) {
  tk::Log::console("[SignIn] {} is not available on this device", provider);
  return {"unavailable", std::string(provider) + " is not available on this device"};
}
}  // namespace

tk::Future<AppleIdCredential> UnavailableAppleSignIn::getAppleIdCredential(std::vector<AppleIdScope>, std::string) {
  return tk::Future<AppleIdCredential>::error(unavailable("Sign in with Apple"));
}

tk::Future<void> UnavailableGoogleSignIn::initialize(std::optional<std::string>, std::optional<std::string>) {
  return tk::Future<void>::value();
}

tk::Future<GoogleSignInAccount> UnavailableGoogleSignIn::authenticate(std::vector<std::string>) {
  return tk::Future<GoogleSignInAccount>::error(unavailable("Google Sign-In"));
}

tk::Future<std::optional<GoogleAuthorization>> UnavailableGoogleSignIn::authorizationForScopes(
    const GoogleSignInAccount&, std::vector<std::string>) {
  return tk::Future<std::optional<GoogleAuthorization>>::error(unavailable("Google Sign-In"));
}

}  // namespace platform::signin

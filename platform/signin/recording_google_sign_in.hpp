/*
 * A scriptable Google Sign-In that answers at once, without a dialog or network. Each call is
 * first written to the log vectors and then answered from the public fields, so a caller sets the
 * answers before the call and reads the logs after it. Nothing is reset between calls.
 */
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "platform/signin/google_sign_in.hpp"

namespace platform::signin {

// Records every call in `calls` ("initialize", "authenticate",
// "authorizationForScopes") with its arguments; answers with the fields below,
// or fails with the matching failure when one is set.
class RecordingGoogleSignIn final : public GoogleSignIn {
 public:
  tk::Future<void> initialize(std::optional<std::string> clientId, std::optional<std::string> serverClientId) override {
    calls.push_back("initialize");
    // Only the latest pair is kept, while `calls` shows how often it was set.
    initializedWith = {std::move(clientId), std::move(serverClientId)};
    return tk::Future<void>::value();
  }

  tk::Future<GoogleSignInAccount> authenticate(std::vector<std::string> scopeHint) override {
    calls.push_back("authenticate");
    scopeHints.push_back(std::move(scopeHint));
    // Checked after recording, so a failed attempt still shows up in `calls` and `scopeHints`.
    if (authenticateFailure) return tk::Future<GoogleSignInAccount>::error(authenticateFailure);
    return tk::Future<GoogleSignInAccount>::value(account);
  }

  tk::Future<std::optional<GoogleAuthorization>> authorizationForScopes(const GoogleSignInAccount& forAccount,
                                                                       std::vector<std::string> scopes) override {
    calls.push_back("authorizationForScopes");
    authorizedAccounts.push_back(forAccount.id);
    authorizedScopes.push_back(std::move(scopes));
    if (authorizationFailure) return tk::Future<std::optional<GoogleAuthorization>>::error(authorizationFailure);
    return tk::Future<std::optional<GoogleAuthorization>>::value(authorization);
  }

  GoogleSignInAccount account{.id = "google-account", .email = "a@b.test", .authentication = {"google-id-token"}};
  // Set to none to play a user who has not granted the scopes.
  std::optional<GoogleAuthorization> authorization = GoogleAuthorization{"google-access-token"};
  std::exception_ptr authenticateFailure;
  std::exception_ptr authorizationFailure;

  std::vector<std::string> calls;
  std::pair<std::optional<std::string>, std::optional<std::string>> initializedWith;
  std::vector<std::vector<std::string>> scopeHints;
  // Runs parallel to `authorizedScopes`: the same index in both belongs to one authorization call.
  std::vector<std::string> authorizedAccounts;
  std::vector<std::vector<std::string>> authorizedScopes;
};

}  // namespace platform::signin

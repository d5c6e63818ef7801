#pragma once

#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/future.hpp"

namespace platform::signin {

// The account's authentication: the ID token whose audience is the server
// client identifier given at initialization.
struct GoogleSignInAuthentication {
  std::optional<std::string> idToken;
};

struct GoogleSignInAccount {
  std::string id;
  std::string email;
  std::optional<std::string> displayName;
  GoogleSignInAuthentication authentication;
};

// An OAuth authorization of some scopes for an account.
struct GoogleAuthorization {
  std::string accessToken;
};

// Google Sign-In. Failures are SignInException.
class GoogleSignIn {
 public:
  virtual ~GoogleSignIn() = default;

  // Once before the other calls; later calls with the same identifiers do nothing.
  virtual tk::Future<void> initialize(std::optional<std::string> clientId,
                                      std::optional<std::string> serverClientId) = 0;
  // Lets the user choose an account (the system dialog).
  virtual tk::Future<GoogleSignInAccount> authenticate(std::vector<std::string> scopeHint) = 0;
  // The account's authorization client: an authorization of `scopes`, or
  // none when the user has not granted them.
  virtual tk::Future<std::optional<GoogleAuthorization>> authorizationForScopes(const GoogleSignInAccount& account,
                                                                               std::vector<std::string> scopes) = 0;
};

}  // namespace platform::signin

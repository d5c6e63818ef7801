#pragma once

#include "platform/signin/google_sign_in.hpp"

namespace platform::signin {

// The desktop stand-in: initialization succeeds (so start-up code runs as on
// a phone) and every sign-in fails at once with SignInException "unavailable".
class UnavailableGoogleSignIn final : public GoogleSignIn {
 public:
  tk::Future<void> initialize(std::optional<std::string> clientId, std::optional<std::string> serverClientId) override;
  tk::Future<GoogleSignInAccount> authenticate(std::vector<std::string> scopeHint) override;
  tk::Future<std::optional<GoogleAuthorization>> authorizationForScopes(const GoogleSignInAccount& account,
                                                                       std::vector<std::string> scopes) override;
};

}  // namespace platform::signin

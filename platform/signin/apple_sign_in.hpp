#pragma once

#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/future.hpp"

namespace platform::signin {

enum class AppleIdScope { email, fullName };

// What Sign in with Apple gives back. The identity token is a signed JWT whose
// `nonce` claim is the hashed nonce of the request.
struct AppleIdCredential {
  std::optional<std::string> identityToken;
  std::optional<std::string> authorizationCode;
  std::optional<std::string> userIdentifier;
  std::optional<std::string> email;
  std::optional<std::string> givenName;
  std::optional<std::string> familyName;
};

// Sign in with Apple. Failures are SignInException.
class AppleSignIn {
 public:
  virtual ~AppleSignIn() = default;

  // Shows the system dialog. `hashedNonce` is what the identity token will
  // carry: the SHA-256 of the raw nonce, never the raw nonce itself.
  virtual tk::Future<AppleIdCredential> getAppleIdCredential(std::vector<AppleIdScope> scopes,
                                                             std::string hashedNonce) = 0;
};

}  // namespace platform::signin

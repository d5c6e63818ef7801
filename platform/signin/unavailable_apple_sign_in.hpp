#pragma once

#include "platform/signin/apple_sign_in.hpp"

namespace platform::signin {

// The desktop stand-in: there is no Apple account here. Every request fails
// at once with SignInException "unavailable", without a dialog.
class UnavailableAppleSignIn final : public AppleSignIn {
 public:
  tk::Future<AppleIdCredential> getAppleIdCredential(std::vector<AppleIdScope> scopes,
                                                     std::string hashedNonce) override;
};

}  // namespace platform::signin

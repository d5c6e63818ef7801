#pragma once

#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "platform/signin/apple_sign_in.hpp"

namespace platform::signin {

// Records every request; answers with `respond(request)` when set, else with
// `credential`, or fails with `failure` when one is set.
class RecordingAppleSignIn final : public AppleSignIn {
 public:
  struct Request {
    std::vector<AppleIdScope> scopes;
    std::string hashedNonce;
  };

  tk::Future<AppleIdCredential> getAppleIdCredential(std::vector<AppleIdScope> scopes,
                                                     std::string hashedNonce) override {
    requests.push_back({std::move(scopes), std::move(hashedNonce)});
    if (failure) return tk::Future<AppleIdCredential>::error(failure);
    if (respond) return tk::Future<AppleIdCredential>::value(respond(requests.back()));
    return tk::Future<AppleIdCredential>::value(credential);
  }

  std::function<AppleIdCredential(const Request&)> respond;
  AppleIdCredential credential{.identityToken = "apple-id-token"};
  std::exception_ptr failure;
  std::vector<Request> requests;
};

}  // namespace platform::signin

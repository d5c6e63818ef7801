#pragma once

#include <optional>
#include <string>

#include "packages/vorlix_core/vorlix_user_attributes.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/base/json.hpp"

namespace vorlix {

// The app-side facade of the engagement SDK's core, reached over the method
// channel "vorlix_core". Only the calls the app uses so far are here.
class VorlixCore {
 public:
  static constexpr const char* kChannelName = "vorlix_core";

  virtual ~VorlixCore() = default;

  // Method "track" with the arguments "name" and, when given, "props".
  // Completes when sent; every error is swallowed, so it never fails.
  virtual tk::Future<void> track(std::string name, std::optional<nlohmann::ordered_json> props) = 0;

  // Method "identify" with "externalId" and "attributes". A blank id fails
  // with std::invalid_argument ("must not be blank") before anything is sent;
  // the native side's errors reach the caller.
  virtual tk::Future<void> identify(std::string externalId, VorlixUserAttributes attributes) = 0;
  // Method "logout"; never fails.
  virtual tk::Future<void> logout() = 0;
  // Method "registerPushToken" with "token", "platform" ("ios") and
  // "pushOptIn". A blank token is not sent; never fails.
  virtual tk::Future<void> registerPushToken(std::string token, bool pushOptIn) = 0;
  // Method "updateUser" with "attributes"; the native side's errors reach the caller.
  virtual tk::Future<void> updateUser(VorlixUserAttributes attributes) = 0;
};

}  // namespace vorlix

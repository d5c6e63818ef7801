#pragma once

#include <optional>
#include <string>

#include "packages/vorlix_core/vorlix_user_attributes.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/base/json.hpp"

namespace vorlix {

// The app's side of the engagement SDK's core: configuration, events,
// identity and the push token, through VorlixCorePlatform::instance(). Every
// call but identify and updateUser is guarded: it never fails.
class VorlixCore {
 public:
  static VorlixCore& instance();

  // Method "configure" {"appId": the SDK application key}.
  tk::Future<void> configure();
  // Method "track" {"name"} and "props" only when given.
  tk::Future<void> track(std::string name, std::optional<nlohmann::ordered_json> props = std::nullopt);
  // Method "identify" {"externalId", "attributes"}. A blank id fails with an
  // ArgumentError before anything is sent; the native side's errors reach the caller.
  tk::Future<void> identify(std::string externalId, VorlixUserAttributes attributes);
  // Method "updateUser" {"attributes"}; errors reach the caller.
  tk::Future<void> updateUser(VorlixUserAttributes attributes);
  tk::Future<void> logout();
  // Method "registerPushToken" {"token", "platform": "ios", "pushOptIn"}; a
  // blank token sends nothing.
  tk::Future<void> registerPushToken(std::string token, bool pushOptIn);

 private:
  VorlixCore() = default;
};

}  // namespace vorlix

#pragma once

#include <memory>
#include <optional>
#include <string>

#include "packages/vorlix_core/vorlix_user_attributes.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/base/json.hpp"

namespace vorlix {

// What the facades VorlixCore and VorlixPush call. Only subclasses can stand
// in for the default (a fake in tests, another platform): the constructor is
// protected. Implementations may throw or fail; the facades decide what
// reaches the caller.
class VorlixCorePlatform {
 public:
  virtual ~VorlixCorePlatform() = default;
  VorlixCorePlatform(const VorlixCorePlatform&) = delete;
  VorlixCorePlatform& operator=(const VorlixCorePlatform&) = delete;

  // The current implementation; a VorlixCoreMethodChannel made at first use.
  static std::shared_ptr<VorlixCorePlatform> instance();
  // Replaces it; null goes back to a fresh default at the next use.
  static void setInstance(std::shared_ptr<VorlixCorePlatform> instance);

  virtual tk::Future<void> configure() = 0;
  virtual tk::Future<void> track(std::string name, std::optional<nlohmann::ordered_json> props) = 0;
  virtual tk::Future<void> identify(std::string externalId, VorlixUserAttributes attributes) = 0;
  virtual tk::Future<void> updateUser(VorlixUserAttributes attributes) = 0;
  virtual tk::Future<void> logout() = 0;
  virtual tk::Future<void> registerPushToken(std::string token, bool pushOptIn) = 0;
  // Whether the SDK took the push; false for a null answer.
  virtual tk::Future<bool> handlePushTap(nlohmann::ordered_json data) = 0;
  virtual tk::Future<bool> handlePushForeground(nlohmann::ordered_json data, std::optional<std::string> title,
                                                std::optional<std::string> body) = 0;
  virtual tk::Future<bool> handlePushMessage(nlohmann::ordered_json data) = 0;

 protected:
  VorlixCorePlatform() = default;
};

}  // namespace vorlix

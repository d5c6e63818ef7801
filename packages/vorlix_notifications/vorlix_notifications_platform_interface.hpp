#pragma once

#include <memory>

#include "packages/vorlix_core/vorlix_init_result.hpp"
#include "toolkit/async/future.hpp"

namespace vorlix {

// What the facade VorlixNotifications calls. Only subclasses can stand in for the default
// (the constructor is protected).
class VorlixNotificationsPlatform {
 public:
  virtual ~VorlixNotificationsPlatform() = default;
  VorlixNotificationsPlatform(const VorlixNotificationsPlatform&) = delete;
  VorlixNotificationsPlatform& operator=(const VorlixNotificationsPlatform&) = delete;

  // The current implementation; a VorlixNotificationsMethodChannel made at first use.
  static std::shared_ptr<VorlixNotificationsPlatform> instance();
  // Replaces it; null goes back to a fresh default at the next use.
  static void setInstance(std::shared_ptr<VorlixNotificationsPlatform> instance);

  virtual tk::Future<VorlixInitResult> initialize() = 0;
  virtual tk::Future<void> start() = 0;

 protected:
  VorlixNotificationsPlatform() = default;
};

}  // namespace vorlix

#pragma once

#include "packages/vorlix_core/vorlix_init_result.hpp"
#include "toolkit/async/future.hpp"

namespace vorlix {

// The SDK's push and in-app message framework, through VorlixNotificationsPlatform::instance().
// Neither call ever fails.
class VorlixNotifications {
 public:
  static VorlixNotifications& instance();

  // Method "initialize"; status unknown on any failure.
  tk::Future<VorlixInitResult> initialize();
  // Method "start" {"requestPushPermission": false,
  // "installsNotificationDelegate": true}: the app asks for the permission
  // itself; the framework only installs its notification delegate.
  tk::Future<void> start();

 private:
  VorlixNotifications() = default;
};

}  // namespace vorlix

#pragma once

#include "packages/vorlix_core/vorlix_init_result.hpp"
#include "toolkit/async/future.hpp"

namespace vorlix {

// The SDK's notifications part, over the method channel "vorlix_notifications".
// Neither call ever fails.
class VorlixNotifications {
 public:
  static constexpr const char* kChannelName = "vorlix_notifications";

  virtual ~VorlixNotifications() = default;

  // Method "initialize"; status unknown on any failure.
  virtual tk::Future<VorlixInitResult> initialize() = 0;
  // Method "start" {"requestPushPermission": false,
  // "installsNotificationDelegate": true}: the app asks for the permission
  // itself; the SDK only shows and routes its own notifications.
  virtual tk::Future<void> start() = 0;
};

}  // namespace vorlix

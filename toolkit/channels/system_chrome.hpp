#pragma once

#include <memory>
#include <vector>

#include "toolkit/async/future.hpp"
#include "toolkit/channels/binary_messenger.hpp"
#include "toolkit/channels/device_orientation.hpp"
#include "toolkit/channels/method_channel.hpp"
#include "toolkit/channels/system_ui_overlay_style.hpp"

namespace tk {

// The system's chrome around the app, through the host:
// "SystemChrome.setPreferredOrientations" (a list of orientation names; empty
// lets the device choose) and "SystemChrome.setSystemUIOverlayStyle". Never
// fails outward: a failure is a console line.
class SystemChrome {
 public:
  explicit SystemChrome(std::shared_ptr<BinaryMessenger> messenger);

  Future<void> setPreferredOrientations(const std::vector<DeviceOrientation>& orientations) const;
  Future<void> setSystemUiOverlayStyle(const SystemUiOverlayStyle& style) const;

 private:
  MethodChannel _channel;
};

}  // namespace tk

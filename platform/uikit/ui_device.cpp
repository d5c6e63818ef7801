/*
 * Reads the system version from the environment once, at construction; an unset or empty variable
 * gives the default.
 */
#include "platform/uikit/ui_device.hpp"

#include <cstdlib>

namespace ios {

UIDevice::UIDevice() {
  const char* version = std::getenv("QUORVEL_DEVICE_SYSTEM_VERSION");
  _systemVersion = version != nullptr && *version != '\0' ? version : kDefaultSystemVersion;
}

UIDevice& UIDevice::current() {
  static UIDevice device;
  return device;
}

}  // namespace ios

#include "platform/uikit/ui_device.hpp"

namespace ios {

UIDevice& UIDevice::current() {
  static UIDevice device;
  return device;
}

}  // namespace ios

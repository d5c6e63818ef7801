#pragma once

#include <string>
#include <utility>

namespace ios {

// The device as apps read it. Its system version is a setting of the host
// (QUORVEL_DEVICE_SYSTEM_VERSION; the stand-in runs on no real device). Main
// thread only.
class UIDevice {
 public:
  static constexpr const char* kDefaultSystemVersion = "17.0";

  static UIDevice& current();

  [[nodiscard]] const std::string& systemVersion() const { return _systemVersion; }
  void setSystemVersion(std::string version) { _systemVersion = std::move(version); }

 private:
  UIDevice();
  std::string _systemVersion;
};

}  // namespace ios

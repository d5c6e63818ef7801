#pragma once

#include <memory>
#include <string>

#include "toolkit/channels/binary_messenger.hpp"
#include "toolkit/channels/method_channel.hpp"

namespace platform::host {

// The host's end of "quorvel/package_info": "getAll" → {"appName",
// "version", "buildNumber"}, what the installed app says of itself.
class PackageInfoHost {
 public:
  static constexpr const char* kChannelName = "quorvel/package_info";

  struct Settings {
    std::string appName = "Quorvel";
    std::string version;
    std::string buildNumber;
  };
  // The version is the setting QUORVEL_APP_VERSION, else the project's own
  // version from the build; the build number QUORVEL_APP_BUILD_NUMBER, else "1".
  static Settings settingsFromEnvironment();

  explicit PackageInfoHost(std::shared_ptr<tk::BinaryMessenger> messenger,
                           Settings settings = settingsFromEnvironment());
  PackageInfoHost(const PackageInfoHost&) = delete;
  PackageInfoHost& operator=(const PackageInfoHost&) = delete;
  ~PackageInfoHost();

 private:
  tk::MethodChannel _channel;
};

}  // namespace platform::host

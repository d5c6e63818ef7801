#pragma once

#include <string>

namespace platform::plugins {

// What the installed app says of itself.
struct PackageInfo {
  std::string appName;
  std::string version;      // "1.4.2"
  std::string buildNumber;  // "57"

  friend bool operator==(const PackageInfo&, const PackageInfo&) = default;
};

}  // namespace platform::plugins

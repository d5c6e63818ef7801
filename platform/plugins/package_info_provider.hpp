#pragma once

#include "platform/plugins/package_info.hpp"
#include "toolkit/async/future.hpp"

namespace platform::plugins {

// The installed app's package information.
class PackageInfoProvider {
 public:
  PackageInfoProvider() = default;
  PackageInfoProvider(const PackageInfoProvider&) = delete;
  PackageInfoProvider& operator=(const PackageInfoProvider&) = delete;
  virtual ~PackageInfoProvider() = default;

  // Fails when the platform could not be asked or answered nonsense.
  virtual tk::Future<PackageInfo> fromPlatform() = 0;
};

}  // namespace platform::plugins

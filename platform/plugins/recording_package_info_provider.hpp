#pragma once

#include <exception>
#include <stdexcept>
#include <string>

#include "platform/plugins/package_info_provider.hpp"

namespace platform::plugins {

// Answers the package information the test set ("Quorvel" 1.0.0 build 1 by
// default), or fails after `fail`; counts the questions.
class RecordingPackageInfoProvider final : public PackageInfoProvider {
 public:
  tk::Future<PackageInfo> fromPlatform() override {
    ++calls;
    if (_failure) return tk::Future<PackageInfo>::error(_failure);
    return tk::Future<PackageInfo>::value(info);
  }

  void fail(const std::string& message) { _failure = std::make_exception_ptr(std::runtime_error(message)); }

  PackageInfo info{.appName = "Quorvel", .version = "1.0.0", .buildNumber = "1"};
  int calls = 0;

 private:
  std::exception_ptr _failure;
};

}  // namespace platform::plugins

#pragma once

#include <memory>

#include "platform/plugins/package_info_provider.hpp"
#include "toolkit/channels/binary_messenger.hpp"
#include "toolkit/channels/method_channel.hpp"

namespace platform::plugins {

// Package information over the method channel "quorvel/package_info":
//   "getAll" → {"appName": text, "version": text, "buildNumber": text}.
// A missing name or build number reads as empty; a missing or empty version,
// the host's errors and a malformed answer fail the call.
class ChannelPackageInfoProvider final : public PackageInfoProvider {
 public:
  static constexpr const char* kChannelName = "quorvel/package_info";

  explicit ChannelPackageInfoProvider(std::shared_ptr<tk::BinaryMessenger> messenger)
      : _channel(kChannelName, std::move(messenger)) {}

  tk::Future<PackageInfo> fromPlatform() override;

 private:
  tk::MethodChannel _channel;
};

}  // namespace platform::plugins

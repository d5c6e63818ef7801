#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/plugins/tracking_host.hpp"
#include "toolkit/channels/binary_messenger.hpp"
#include "toolkit/channels/method_channel.hpp"

namespace platform::plugins {

// The host's tracking facilities, over the method channel "quorvel/tracking":
//   "getTrackingAuthorizationStatus"  → status name ("notDetermined", "restricted",
//                                       "denied", "authorized", "notSupported")
//   "requestTrackingAuthorization"    → status name
//   "getAdvertisingIdentifier"        → text
//   "getIdentifierForVendor"          → text or null
// The host's errors (PlatformException, MissingPluginException when no host
// serves the channel) and an answer of another shape fail the call.
class ChannelTrackingHost final : public TrackingHost {
 public:
  static constexpr const char* kChannelName = "quorvel/tracking";

  explicit ChannelTrackingHost(std::shared_ptr<tk::BinaryMessenger> messenger)
      : _channel(kChannelName, std::move(messenger)) {}

  tk::Future<TrackingAuthorizationStatus> trackingAuthorizationStatus() override;
  tk::Future<TrackingAuthorizationStatus> requestTrackingAuthorization() override;
  tk::Future<std::string> advertisingIdentifier() override;
  tk::Future<std::optional<std::string>> identifierForVendor() override;

 private:
  tk::MethodChannel _channel;
};

}  // namespace platform::plugins

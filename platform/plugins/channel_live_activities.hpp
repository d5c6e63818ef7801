#pragma once

#include <memory>
#include <string>

#include "platform/plugins/live_activities.hpp"
#include "toolkit/channels/binary_messenger.hpp"
#include "toolkit/channels/method_channel.hpp"

namespace platform::plugins {

// The host's live activities over the method channel "live_activities":
//   "init" {"appGroupId": text, "urlScheme": text or null,
//           "requireNotificationPermission": bool}
//   "createActivity" {"activityId": text, "data": map,
//                     "removeWhenAppIsKilled": bool, "staleIn": seconds or null}
//     → the id the activity is kept under (text), or null for the one given
//   "updateActivity" {"activityId": text, "data": map}
//   "endActivity" {"activityId": text}
//   "endAllActivities" without argument.
// The host's errors (PlatformException, MissingPluginException when no host
// serves the channel) fail the call, and so does an id answer that is no text.
class ChannelLiveActivities final : public LiveActivities {
 public:
  static constexpr const char* kChannelName = "live_activities";

  explicit ChannelLiveActivities(std::shared_ptr<tk::BinaryMessenger> messenger)
      : _channel(kChannelName, std::move(messenger)) {}

  tk::Future<void> init(InitOptions options) override;
  tk::Future<std::string> createActivity(std::string activityId, tk::EncodableMap data, CreateOptions options) override;
  tk::Future<void> updateActivity(std::string activityId, tk::EncodableMap data) override;
  tk::Future<void> endActivity(std::string activityId) override;
  tk::Future<void> endAllActivities() override;

 private:
  tk::MethodChannel _channel;
};

}  // namespace platform::plugins

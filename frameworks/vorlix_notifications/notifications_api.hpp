#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "frameworks/vorlix_notifications/in_app_message.hpp"
#include "frameworks/vorlix_notifications/notification_events.hpp"
#include "platform/sdk_core/vorlix_core_types.hpp"
#include "toolkit/async/future.hpp"

namespace vorlix::native {

// The framework's calls of the SDK backend, through the core's client, and
// the automation events it hands to the core's analytics. Each call throws
// VorlixNotificationsError::notConfigured, sending nothing, while the core has
// no client; the client's errors pass unchanged. Main loop.
class NotificationsApi {
 public:
  static constexpr const char* kMessagesPath = "/api/sdk/notifications/v1/messages";
  static constexpr const char* kTrackPath = "/api/sdk/notifications/v1/track";

  using Properties = std::map<std::string, std::string>;

  struct CoreEvent {
    std::string name;
    std::optional<AnalyticsProps> props;
    friend bool operator==(const CoreEvent&, const CoreEvent&) = default;
  };

  NotificationsApi() = delete;

  // The messages waiting for this device's user, in the order received.
  static tk::Future<std::vector<InAppMessage>> fetchPendingMessages();
  // `buttonIndex` only for a button tap (counted from 0).
  static tk::Future<void> track(std::string deliveryId, TrackEvent event, std::optional<int> buttonIndex);
  static tk::Future<void> trackEvent(AutomationEvent event, std::optional<std::string> eventName,
                                     std::optional<Properties> properties);

  // The core event an automation event stands for, if any.
  static std::optional<CoreEvent> coreEvent(AutomationEvent event, const std::optional<std::string>& eventName,
                                            const std::optional<Properties>& properties);
};

}  // namespace vorlix::native

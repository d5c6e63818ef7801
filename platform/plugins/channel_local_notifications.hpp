#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/plugins/local_notifications.hpp"
#include "toolkit/channels/binary_messenger.hpp"
#include "toolkit/channels/method_channel.hpp"

namespace platform::plugins {

// The host's local notifications over the method channel
// "quorvel/local_notifications":
//   "initialize" {"requestAlertPermission", "requestSoundPermission",
//                 "requestBadgePermission", "presentAlert", "presentSound",
//                 "presentBadge", "presentBanner", "presentList": booleans}
//     → true
//   "zonedSchedule" {"id": integer, "title": text or null, "body": text or null,
//                    "scheduledDate": wall-clock time in the zone,
//                                     "YYYY-MM-DDTHH:MM:SS.mmm",
//                    "timeZone": tz database name,
//                    "matchDateTimeComponents": null, "time" or "dayOfWeekAndTime"}
//     → null
//   "cancel" {"id": integer} → null
//   "cancelAll" → null
//   "pendingNotificationRequests"
//     → [{"id": integer, "title": text or null, "body": text or null}]
// The host's errors and a malformed answer fail the call; a zone unknown here
// fails it before anything is sent.
class ChannelLocalNotifications final : public LocalNotifications {
 public:
  static constexpr const char* kChannelName = "quorvel/local_notifications";

  explicit ChannelLocalNotifications(std::shared_ptr<tk::BinaryMessenger> messenger)
      : _channel(kChannelName, std::move(messenger)) {}

  tk::Future<bool> initialize(Settings settings) override;
  tk::Future<void> zonedSchedule(Request request) override;
  tk::Future<void> cancel(std::int32_t id) override;
  tk::Future<void> cancelAll() override;
  tk::Future<std::vector<PendingRequest>> pendingNotificationRequests() override;

 private:
  tk::MethodChannel _channel;
};

}  // namespace platform::plugins

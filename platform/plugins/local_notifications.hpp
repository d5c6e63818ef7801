#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/future.hpp"
#include "toolkit/base/date_time.hpp"

namespace platform::plugins {

// The device's notifications scheduled by the app itself: each one shown at
// a moment of a named time zone, once or repeating on that zone's wall clock.
class LocalNotifications {
 public:
  // What the device repeats after the first delivery.
  enum class Repeat {
    time,              // every day at the same wall-clock time
    dayOfWeekAndTime,  // every week on the same weekday and wall-clock time
  };

  struct Settings {
    // Permissions asked for by `initialize` itself.
    bool requestAlertPermission = false;
    bool requestSoundPermission = false;
    bool requestBadgePermission = false;
    // How a notification shows while the app is in the foreground.
    bool presentAlert = true;
    bool presentSound = true;
    bool presentBadge = true;
    bool presentBanner = true;
    bool presentList = true;
  };

  struct Request {
    std::int32_t id = 0;
    std::optional<std::string> title;
    std::optional<std::string> body;
    // The first delivery; the zone gives its wall-clock time, which repeats follow.
    tk::DateTime date = tk::DateTime::utc(1970);
    std::string timeZone;
    std::optional<Repeat> repeat;
  };

  struct PendingRequest {
    std::int32_t id = 0;
    std::optional<std::string> title;
    std::optional<std::string> body;

    friend bool operator==(const PendingRequest&, const PendingRequest&) = default;
  };

  LocalNotifications() = default;
  LocalNotifications(const LocalNotifications&) = delete;
  LocalNotifications& operator=(const LocalNotifications&) = delete;
  virtual ~LocalNotifications() = default;

  virtual tk::Future<bool> initialize(Settings settings) = 0;
  // Replaces a pending notification with the same id. Fails for a one-shot
  // date in the past and for a zone the device does not know.
  virtual tk::Future<void> zonedSchedule(Request request) = 0;
  virtual tk::Future<void> cancel(std::int32_t id) = 0;
  virtual tk::Future<void> cancelAll() = 0;
  virtual tk::Future<std::vector<PendingRequest>> pendingNotificationRequests() = 0;
};

}  // namespace platform::plugins

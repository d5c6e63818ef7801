#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/main/modules/local_notifs/data/local_notif.hpp"
#include "platform/plugins/local_notifications.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/base/date_time.hpp"

namespace quorvel {

// Schedules and cancels the app's local notifications (the reminders and the
// focus mode's own). Every schedule is made in Europe/Paris, whatever the
// device's zone: the same instant, with repeats on Paris wall-clock time.
// Scheduling never fails outward; cancellations and pending-list reads fail
// to their caller. UI thread only.
//
// The process has one instance, set up at start-up with the host's facility;
// tests make their own.
class LocalNotifsManager {
 public:
  using Repeat = platform::plugins::LocalNotifications::Repeat;

  static constexpr const char* kTimeZone = "Europe/Paris";
  // A notification id of former versions, cancelled at every start.
  static constexpr std::int32_t kRetiredNotificationId = 8;

  // Made at first use, without a facility until start-up gives it one.
  static std::shared_ptr<LocalNotifsManager> instance();

  explicit LocalNotifsManager(std::shared_ptr<platform::plugins::LocalNotifications> notifications = nullptr)
      : _notifications(std::move(notifications)) {}
  LocalNotifsManager(const LocalNotifsManager&) = delete;
  LocalNotifsManager& operator=(const LocalNotifsManager&) = delete;

  // Until set, schedules are dropped (with their log line) and the other
  // operations fail.
  void setNotifications(std::shared_ptr<platform::plugins::LocalNotifications> notifications) {
    _notifications = std::move(notifications);
  }

  // Checks the zone database knows Europe/Paris, initializes the facility
  // without asking for any permission (notifications shown in the
  // foreground), cancels the retired id, then reads the pending list without
  // waiting for it.
  tk::Future<void> init();

  // A date already past moves 10 s later (the date itself, not now). Once
  // without `matchDateTimeComponents`; a pending notification of the same id is
  // replaced. Failures (a one-shot date still past) end in a debug line
  // "Error scheduling notification: ...".
  tk::Future<void> scheduleNotification(tk::DateTime date, LocalNotif notif,
                                        std::optional<Repeat> matchDateTimeComponents = std::nullopt);
  // Repeating every day at the date's Paris time of day; not awaited.
  void scheduleDailyNotification(tk::DateTime date, LocalNotif notif);
  // Repeating every week on the date's Paris weekday and time of day; not awaited.
  void scheduleWeeklyNotification(tk::DateTime date, LocalNotif notif);

  // The titles of the pending notifications ("" for one without a title).
  tk::Future<std::vector<std::string>> getPendingNotifications();
  // Then waits for a pending-list read.
  tk::Future<void> cancelNotification(std::int32_t id);
  // In list order, each awaited; the first failure ends it.
  tk::Future<void> cancelNotifications(std::vector<std::int32_t> ids);
  // Every notification of the app, the focus mode's included; then waits for
  // a pending-list read.
  tk::Future<void> cancelAllNotifications();

 private:
  static std::shared_ptr<LocalNotifsManager>& _instance();

  std::shared_ptr<platform::plugins::LocalNotifications> _notifications;
};

}  // namespace quorvel

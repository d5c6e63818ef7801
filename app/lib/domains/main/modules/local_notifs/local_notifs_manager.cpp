/*
 * Runs each notification operation as a coroutine on the plugin facility. The public methods pass
 * their own copy of the shared facility pointer to a helper in the unnamed namespace, which does
 * the work. All scheduling ends in scheduleOn, which turns failures into a debug line, while the
 * other helpers let them through. The facility has to be set before init or any other operation
 * can succeed.
 */
#include "app/lib/domains/main/modules/local_notifs/local_notifs_manager.hpp"

#include <chrono>
#include <exception>
#include <stdexcept>
#include <utility>

#include "toolkit/async/event_loop.hpp"
#include "toolkit/async/spawn.hpp"
#include "toolkit/base/local_zone.hpp"
#include "toolkit/base/logger.hpp"

namespace quorvel {

namespace {

using NotificationsFacility = std::shared_ptr<platform::plugins::LocalNotifications>;

// The operations run on their own copy of the facility: the manager may be
// replaced while they wait.
platform::plugins::LocalNotifications& facilityOf(const NotificationsFacility& notifications) {
  // Thrown from within the coroutine bodies; scheduleOn calls this inside its try, which is why a
  // schedule without a facility ends as a log line.
  if (!notifications) throw std::logic_error("LocalNotifsManager has no notifications facility");
  return *notifications;
}

tk::Future<void> initOn(NotificationsFacility notifications) {
  // The reference stays valid across the awaits because the by-value parameter lives in the
  // coroutine frame and keeps the facility alive.
  auto& facility = facilityOf(notifications);
  // Checked before the facility is used: an unknown zone ends init with nothing initialized or
  // cancelled, since every schedule names this zone.
  if (tk::findZone(LocalNotifsManager::kTimeZone) == nullptr) {
    throw std::runtime_error(std::string("the time zone database has no ") + LocalNotifsManager::kTimeZone);
  }
  // The defaults ask for no permission and show notifications in the foreground.
  co_await facility.initialize(platform::plugins::LocalNotifications::Settings{});
  co_await facility.cancel(LocalNotifsManager::kRetiredNotificationId);
  tk::spawn(facility.pendingNotificationRequests());
}

tk::Future<void> scheduleOn(NotificationsFacility notifications, tk::DateTime date, LocalNotif notif,
                            std::optional<LocalNotifsManager::Repeat> repeat) {
  try {
    auto& facility = facilityOf(notifications);
    // With the clock at 12:00:00, a date of 11:59:55 becomes 12:00:05 and lies ahead again, while
    // 11:00:00 becomes 11:00:10, still past, and is passed on as such.
    if (date.isBefore(tk::EventLoop::current().clock().nowUtc())) date = date.add(std::chrono::seconds(10));
    co_await facility.zonedSchedule({.id = notif.id,
                                     .title = notif.title,
                                     .body = notif.body,
                                     .date = date,
                                     .timeZone = LocalNotifsManager::kTimeZone,
                                     .repeat = repeat});
    // Inside the try too, so a failed read after a successful schedule is logged with the same
    // text.
    co_await facility.pendingNotificationRequests();
  } catch (const std::exception& error) {
    tk::Log::debug("Error scheduling notification: {}", error.what());
  } catch (...) {
    tk::Log::debug("Error scheduling notification: unknown error");
  }
}

tk::Future<std::vector<std::string>> pendingTitlesOn(NotificationsFacility notifications) {
  const auto pending = co_await facilityOf(notifications).pendingNotificationRequests();
  std::vector<std::string> titles;
  titles.reserve(pending.size());
  // A request without a title still takes a slot, so the result matches the pending list in length
  // and order.
  for (const auto& request : pending) titles.push_back(request.title.value_or(""));
  co_return titles;
}

tk::Future<void> cancelOn(NotificationsFacility notifications, std::int32_t id) {
  auto& facility = facilityOf(notifications);
  co_await facility.cancel(id);
  co_await facility.pendingNotificationRequests();
}

tk::Future<void> cancelEachOn(NotificationsFacility notifications, std::vector<std::int32_t> ids) {
  auto& facility = facilityOf(notifications);
  // One at a time: with ids {3, 5, 7} and a failure on 5, 3 is already cancelled and 7 is not
  // tried. An empty list cancels nothing but still needs a facility.
  for (auto id : ids) co_await facility.cancel(id);
}

tk::Future<void> cancelAllOn(NotificationsFacility notifications) {
  auto& facility = facilityOf(notifications);
  co_await facility.cancelAll();
  co_await facility.pendingNotificationRequests();
}

}  // namespace

std::shared_ptr<LocalNotifsManager>& LocalNotifsManager::_instance() {
  // Built once, on the first call, with a null facility; instance() hands out copies that share
  // its ownership.
  static std::shared_ptr<LocalNotifsManager> instance = std::make_shared<LocalNotifsManager>();
  return instance;
}

std::shared_ptr<LocalNotifsManager> LocalNotifsManager::instance() { return _instance(); }

tk::Future<void> LocalNotifsManager::init() { return initOn(_notifications); }

tk::Future<void> LocalNotifsManager::scheduleNotification(tk::DateTime date, LocalNotif notif,
                                                          std::optional<Repeat> matchDateTimeComponents) {
  return scheduleOn(_notifications, date, std::move(notif), matchDateTimeComponents);
}

void LocalNotifsManager::scheduleDailyNotification(tk::DateTime date, LocalNotif notif) {
  // Nobody holds this future, which works because scheduleOn catches its own failures.
  tk::spawn(scheduleNotification(date, std::move(notif), Repeat::time));
}

void LocalNotifsManager::scheduleWeeklyNotification(tk::DateTime date, LocalNotif notif) {
  tk::spawn(scheduleNotification(date, std::move(notif), Repeat::dayOfWeekAndTime));
}

tk::Future<std::vector<std::string>> LocalNotifsManager::getPendingNotifications() {
  return pendingTitlesOn(_notifications);
}

tk::Future<void> LocalNotifsManager::cancelNotification(std::int32_t id) { return cancelOn(_notifications, id); }

tk::Future<void> LocalNotifsManager::cancelNotifications(std::vector<std::int32_t> ids) {
  return cancelEachOn(_notifications, std::move(ids));
}

tk::Future<void> LocalNotifsManager::cancelAllNotifications() { return cancelAllOn(_notifications); }

}  // namespace quorvel

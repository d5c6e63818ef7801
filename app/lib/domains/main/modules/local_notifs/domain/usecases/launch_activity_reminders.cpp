/*
 * Schedules the streak and inactivity reminders, each once at its catalogue date, without waiting
 * for the scheduling to finish.
 */
#include "app/lib/domains/main/modules/local_notifs/domain/usecases/launch_activity_reminders.hpp"

#include "app/lib/domains/main/modules/local_notifs/domain/usecases/detail/reminder_scheduling.hpp"

namespace quorvel {

LaunchActivityReminders::LaunchActivityReminders(RemindersDependencies dependencies)
    : _manager(reminders_detail::managerOrInstance(std::move(dependencies.manager))),
      _translate(reminders_detail::translatorOrKeys(std::move(dependencies.translate))) {}

void LaunchActivityReminders::call(std::optional<tk::DateTime> /*dailyRevisionHour*/) const {
  // Dates count from the moment of the call: on Monday at 10:00 they are Tuesday 20:00 and, 72
  // hours on, Thursday 10:00.
  for (auto slug : {LocalNotifSlug::streakWillEnd, LocalNotifSlug::noRecentActivity}) {
    const auto notif = reminders_detail::reminderNow(slug, _translate);
    reminders_detail::scheduleOnce(*_manager, notif, notif.date);
  }
}

}  // namespace quorvel

/*
 * Arms the revision reminder and then the weekly recap, both through the manager settled at
 * construction.
 */
#include "app/lib/domains/main/modules/local_notifs/domain/usecases/launch_revision_reminders.hpp"

#include "app/lib/domains/main/modules/local_notifs/domain/usecases/detail/reminder_scheduling.hpp"

namespace quorvel {

LaunchRevisionReminders::LaunchRevisionReminders(RemindersDependencies dependencies)
    : _manager(reminders_detail::managerOrInstance(std::move(dependencies.manager))),
      _translate(reminders_detail::translatorOrKeys(std::move(dependencies.translate))) {}

void LaunchRevisionReminders::call(std::optional<tk::DateTime> dailyRevisionHour) const {
  const auto daily = reminders_detail::reminderNow(LocalNotifSlug::dailyRevision, _translate);
  // The caller's date goes in as a separate argument, so `daily` itself is unchanged; without one,
  // the notification's own date is used.
  reminders_detail::scheduleOnce(*_manager, daily, dailyRevisionHour.value_or(daily.date));
  const auto weekly = reminders_detail::reminderNow(LocalNotifSlug::weeklyRecap, _translate);
  _manager->scheduleWeeklyNotification(weekly.date, weekly);
}

}  // namespace quorvel

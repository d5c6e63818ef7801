/*
 * Arms the two onboarding reminders. The constructor settles the manager and the translator once;
 * each call then builds both notifications afresh, so their dates and texts are current, and hands
 * them over as daily repeats.
 */
#include "app/lib/domains/main/modules/local_notifs/domain/usecases/launch_onboarding_reminders.hpp"

#include "app/lib/domains/main/modules/local_notifs/domain/usecases/detail/reminder_scheduling.hpp"

namespace quorvel {

LaunchOnboardingReminders::LaunchOnboardingReminders(RemindersDependencies dependencies)
    : _manager(reminders_detail::managerOrInstance(std::move(dependencies.manager))),
      _translate(reminders_detail::translatorOrKeys(std::move(dependencies.translate))) {}

void LaunchOnboardingReminders::call() const {
  for (auto slug : {LocalNotifSlug::onboardingNotFinished, LocalNotifSlug::noSheetCreated}) {
    const auto notif = reminders_detail::reminderNow(slug, _translate);
    _manager->scheduleDailyNotification(notif.date, notif);
  }
}

}  // namespace quorvel

/*
 * Turns a sheet count into fire-and-forget calls on the notifications manager, the outcome of
 * which the caller never sees.
 */
#include "app/lib/domains/main/modules/local_notifs/domain/usecases/launch_sheets_reminders_impl.hpp"

#include "app/lib/domains/main/modules/local_notifs/domain/usecases/detail/reminder_scheduling.hpp"

namespace quorvel {

LaunchSheetsRemindersImpl::LaunchSheetsRemindersImpl(RemindersDependencies dependencies)
    : _manager(reminders_detail::managerOrInstance(std::move(dependencies.manager))),
      _translate(reminders_detail::translatorOrKeys(std::move(dependencies.translate))) {}

tk::Future<void> LaunchSheetsRemindersImpl::call(std::size_t sheetCount) {
  if (sheetCount < 2) tk::spawn(_manager->cancelNotification(LocalNotifsList::idOf(LocalNotifSlug::noSheetCreated)));
  if (sheetCount == 1) {
    const auto notif = reminders_detail::reminderNow(LocalNotifSlug::onlyOneSheet, _translate);
    reminders_detail::scheduleOnce(*_manager, notif, notif.date);
  } else {
    // Reached for 0 as well as for 2 and more, so going from 1 sheet to 2 and going from 1 back to
    // 0 both withdraw the single-sheet reminder.
    tk::spawn(_manager->cancelNotification(LocalNotifsList::idOf(LocalNotifSlug::onlyOneSheet)));
  }
  return tk::Future<void>::value();
}

}  // namespace quorvel

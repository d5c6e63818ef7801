#pragma once

#include <cstddef>
#include <memory>

#include "app/lib/domains/main/modules/local_notifs/domain/usecases/reminders_dependencies.hpp"
#include "app/lib/domains/shared/contracts/launch_sheets_reminders.hpp"

namespace quorvel {

// Below 2 sheets cancels "noSheetCreated"; at exactly 1 schedules
// "onlyOneSheet" once at its catalogue date, otherwise cancels it. The
// returned future is done at once: nothing started here is waited for (a
// failed cancellation goes to the loop's uncaught-error handler).
class LaunchSheetsRemindersImpl final : public LaunchSheetsReminders {
 public:
  explicit LaunchSheetsRemindersImpl(RemindersDependencies dependencies);

  tk::Future<void> call(std::size_t sheetCount) override;

 private:
  std::shared_ptr<LocalNotifsManager> _manager;
  Translator _translate;
};

}  // namespace quorvel

#pragma once

#include <memory>
#include <optional>

#include "app/lib/domains/main/modules/local_notifs/domain/usecases/reminders_dependencies.hpp"
#include "toolkit/base/date_time.hpp"

namespace quorvel {

// Schedules "streakWillEnd" and "noRecentActivity" once each at their
// catalogue dates, replacing the previous ones, so they move forward at each
// launch. Waits for none of it.
class LaunchActivityReminders {
 public:
  explicit LaunchActivityReminders(RemindersDependencies dependencies);

  // `dailyRevisionHour` is taken for the callers' sake and not used.
  void call(std::optional<tk::DateTime> dailyRevisionHour = std::nullopt) const;

 private:
  std::shared_ptr<LocalNotifsManager> _manager;
  Translator _translate;
};

}  // namespace quorvel

#pragma once

#include <memory>
#include <optional>

#include "app/lib/domains/main/modules/local_notifs/domain/usecases/reminders_dependencies.hpp"
#include "toolkit/base/date_time.hpp"

namespace quorvel {

// Schedules "dailyRevision" once, at `dailyRevisionHour` or else at its
// catalogue date, and "weeklyRecap" weekly from its catalogue date. Waits for
// none of it.
class LaunchRevisionReminders {
 public:
  explicit LaunchRevisionReminders(RemindersDependencies dependencies);

  void call(std::optional<tk::DateTime> dailyRevisionHour = std::nullopt) const;

 private:
  std::shared_ptr<LocalNotifsManager> _manager;
  Translator _translate;
};

}  // namespace quorvel

#pragma once

#include <memory>

#include "app/lib/domains/main/modules/local_notifs/domain/usecases/reminders_dependencies.hpp"

namespace quorvel {

// Schedules "onboardingNotFinished" and "noSheetCreated" daily from their
// catalogue dates; they repeat until something cancels them. Waits for none
// of it.
class LaunchOnboardingReminders {
 public:
  explicit LaunchOnboardingReminders(RemindersDependencies dependencies);

  void call() const;

 private:
  std::shared_ptr<LocalNotifsManager> _manager;
  Translator _translate;
};

}  // namespace quorvel

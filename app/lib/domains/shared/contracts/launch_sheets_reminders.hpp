#pragma once

#include <cstddef>

#include "toolkit/async/future.hpp"

namespace quorvel {

// Reschedules the local sheet reminders from the number of sheets the user
// now has (cancels "noSheetCreated" below 2, schedules "onlyOneSheet" at
// exactly 1). The reminders feature implements it.
class LaunchSheetsReminders {
 public:
  virtual ~LaunchSheetsReminders() = default;
  virtual tk::Future<void> call(std::size_t sheetCount) = 0;
};

}  // namespace quorvel

#pragma once

#include "app/lib/domains/shared/ui/widget_view_context.hpp"
#include "toolkit/async/future.hpp"

namespace quorvel {

// The launch loads the tab shell runs again after launch. Each reads the
// app-wide state above `view` and stops at once, or after any wait, when
// that screen is no longer shown. The start view's synchronization
// implements it.
class LaunchSynchronization {
 public:
  virtual ~LaunchSynchronization() = default;
  // Packs, folders and sheets, the activity reminders and the coach's advice.
  virtual tk::Future<void> syncLoggedInUserSecondaryData(WidgetViewContext view, bool allowEmptyRestoreFromCache) = 0;
  // The whole launch load again, for a user who has a profile.
  virtual tk::Future<void> syncFullLaunchForLoggedInUserIfPossible(WidgetViewContext view) = 0;
};

}  // namespace quorvel

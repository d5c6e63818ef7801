#pragma once

#include "app/lib/domains/shared/contracts/launch_synchronization.hpp"
#include "app/lib/domains/shared/ui/widget_view_context.hpp"
#include "toolkit/async/future.hpp"

namespace quorvel {

// The loads of a launch that the start view runs and the tab shell repeats
// later. Each reads the app-wide objects from the view's providers without
// listening, and stops where the view is no longer shown, checked before it
// starts and after every wait.
class LaunchDataSynchronization final : public LaunchSynchronization {
 public:
  // The user's predefined-sheet packs, folders and sheets (together), the
  // activity reminders when the profile has them on, then the coach's daily
  // advice (whose failure is ignored). `allowEmptyRestoreFromCache`: an empty
  // answer for the folders or sheets is replaced by their offline copy.
  tk::Future<void> syncLoggedInUserSecondaryData(WidgetViewContext view, bool allowEmptyRestoreFromCache) override;
  // The whole launch load again (session, profile, secondary data) for a
  // user who has a profile; nothing without one.
  tk::Future<void> syncFullLaunchForLoggedInUserIfPossible(WidgetViewContext view) override;
  // Folders and sheets again, in parallel.
  tk::Future<void> refreshFoldersAndSheets(WidgetViewContext view);
};

}  // namespace quorvel

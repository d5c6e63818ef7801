/*
 * Runs the loads of a launch in their order, against the managers that the view's providers hold.
 * The full load restores the session, then the profile, and hands over to the secondary load,
 * which fetches packs, folders and sheets together before it sets the reminders and asks for the
 * coach's advice. Between these steps the coroutine asks again whether the view is mounted, and
 * ends quietly when it is not.
 */
#include "app/lib/domains/shared/services/launch_data_synchronization.hpp"

#include <exception>
#include <memory>
#include <vector>

#include "app/lib/domains/main/modules/auth/presentation/manager/auth_manager.hpp"
#include "app/lib/domains/main/modules/local_notifs/domain/usecases/launch_activity_reminders.hpp"
#include "app/lib/domains/shared/contracts/coach_daily_advice.hpp"
#include "app/lib/domains/shared/locators/locator.hpp"
#include "app/lib/domains/shared/managers/review_sheet_folders_manager.hpp"
#include "app/lib/domains/shared/managers/review_sheets_manager.hpp"
#include "app/lib/domains/shared/managers/user_manager.hpp"
#include "toolkit/async/when_all.hpp"
#include "toolkit/base/logger.hpp"
#include "toolkit/ui/build_context.hpp"

namespace quorvel {

namespace {

// The locator the tree provides (tests give their own), else the process's.
Locator& launchSyncLocator(tk::BuildContext& context) {
  Locator* provided = context.maybeRead<Locator>();
  return provided != nullptr ? *provided : locator();
}

}  // namespace

tk::Future<void> LaunchDataSynchronization::syncLoggedInUserSecondaryData(WidgetViewContext view,
                                                                          bool allowEmptyRestoreFromCache) {
  if (!view.mounted()) co_return;
  auto& context = *view.context();
  // Shared handles are taken before the first wait: the context belongs to the view, which may be
  // unmounted while the fetches run, and the managers must still be there afterwards.
  auto users = context.readShared<UserManager>();
  auto sheets = context.readShared<ReviewSheetsManager>();
  auto folders = context.readShared<ReviewSheetFoldersManager>();
  auto coach = context.maybeReadShared<CoachDailyAdvice>();
  auto reminders = launchSyncLocator(context).get<LaunchActivityReminders>();

  // No fetch here takes another's result, so they are waited for together; the reminders and the
  // advice come only after all three.
  co_await tk::whenAll(std::vector<tk::Future<void>>{sheets->fetchPacks(users->userProfile()),
                                                     folders->fetchFolders(allowEmptyRestoreFromCache),
                                                     sheets->fetchSheets(allowEmptyRestoreFromCache)});
  if (!view.mounted()) co_return;

  // Read anew after the wait rather than kept from before it, since the manager's profile can
  // change or go while the fetches run.
  const auto& profile = users->userProfile();
  if (profile && profile->notifsConfig() && profile->notifsConfig()->reminders()) {
    reminders->call(profile->notifsConfig()->remindersAt());
  }

  if (!coach) co_return;
  try {
    co_await coach->getDailyCoachAdvice();
  } catch (const std::exception& e) {
    tk::Log::console("getDailyCoachAdvice skipped: {}", e.what());
  } catch (...) {
    tk::Log::console("getDailyCoachAdvice skipped: unknown error");
  }
}

tk::Future<void> LaunchDataSynchronization::syncFullLaunchForLoggedInUserIfPossible(WidgetViewContext view) {
  if (!view.mounted()) co_return;
  auto& context = *view.context();
  auto users = context.readShared<UserManager>();
  auto auth = context.readShared<AuthManager>();
  if (!users->userProfile()) co_return;

  // initUserProfile is handed the auth manager, so initAuth has to finish before it.
  co_await auth->initAuth();
  if (!view.mounted()) co_return;
  co_await users->initUserProfile(auth);
  // The profile is checked a second time because initUserProfile may leave none, and the secondary
  // load is for a user with one.
  if (!view.mounted() || !users->userProfile()) co_return;
  co_await syncLoggedInUserSecondaryData(view, false);
}

tk::Future<void> LaunchDataSynchronization::refreshFoldersAndSheets(WidgetViewContext view) {
  if (!view.mounted()) co_return;
  auto& context = *view.context();
  auto sheets = context.readShared<ReviewSheetsManager>();
  auto folders = context.readShared<ReviewSheetFoldersManager>();
  co_await tk::whenAll(std::vector<tk::Future<void>>{folders->fetchFolders(), sheets->fetchSheets()});
}

}  // namespace quorvel

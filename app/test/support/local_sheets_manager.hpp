/*
 * Builds a review sheets manager for tests against a live local backend. A sheet update goes from
 * the manager through the use case, the repository and the data source to `client`, which the
 * manager also holds directly. The offline cache and the manager share one preferences store.
 * Reminders, target language and navigation are created inside and can't be reached by the caller,
 * so a test that wants to read the banners must pass its own.
 */
#pragma once

#include <memory>

#include "app/lib/domains/main/modules/sheets/data/review_sheets_data_source_impl.hpp"
#include "app/lib/domains/main/modules/sheets/data/review_sheets_repository_impl.hpp"
#include "app/lib/domains/main/modules/sheets/domain/usecases/update_review_sheet.hpp"
#include "app/lib/domains/shared/managers/review_sheets_manager.hpp"
#include "app/lib/domains/shared/services/offline_launch_cache.hpp"
#include "app/test/support/sheets_manager_fixture.hpp"

namespace quorvel::testing {

// A sheets manager whose writes go through the real data source of `client`
// (the local backend), with recording stand-ins for the later subsystems.
inline std::shared_ptr<ReviewSheetsManager> localSheetsManager(
    std::shared_ptr<platform::supabase::SupabaseClient> client, std::shared_ptr<tk::PreferencesStore> prefs,
    std::shared_ptr<BannerPresenter> banners = std::make_shared<RecordingBanners>()) {
  auto repository = std::make_shared<ReviewSheetsRepositoryImpl>(std::make_shared<ReviewSheetsDataSourceImpl>(client));
  // `client` and `prefs` are copied because each is used in two places; only `banners`, used once,
  // is moved.
  return ReviewSheetsManager::create({.client = client,
                                      .updateReviewSheet = std::make_shared<UpdateReviewSheet>(repository),
                                      .launchSheetsReminders = std::make_shared<RecordingReminders>(),
                                      .appManager = std::make_shared<FixedTargetLanguage>(),
                                      .cache = std::make_shared<OfflineLaunchCache>(prefs),
                                      .preferences = prefs,
                                      .navigator = std::make_shared<RecordingNavigator>(),
                                      .banners = std::move(banners)});
}

}  // namespace quorvel::testing

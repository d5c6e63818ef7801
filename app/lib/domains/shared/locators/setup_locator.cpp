/*
 * Fills a locator with builders for the repositories, the ads and auth services and the use cases.
 * The dependencies move into one shared object that the builders capture, so they outlive the
 * setup call. A later request for a sheet use case runs its builder, which asks the locator for
 * the repository, whose builder in turn asks for the backend client. Running the setup again on a
 * filled locator throws at the first repeated registration.
 */
#include "app/lib/domains/shared/locators/setup_locator.hpp"

#include <utility>
#include <vector>

#include "app/lib/domains/main/modules/analytics/composite_ads_tracking_service.hpp"
#include "app/lib/domains/main/modules/analytics/facebook_ads_tracking_service.hpp"
#include "app/lib/domains/main/modules/analytics/tiktok_ads_tracking_service.hpp"
#include "app/lib/domains/main/modules/auth/infra/services/supabase_auth_service.hpp"
#include "app/lib/domains/main/modules/local_notifs/domain/usecases/launch_activity_reminders.hpp"
#include "app/lib/domains/main/modules/sheets/data/review_sheets_data_source_impl.hpp"
#include "app/lib/domains/main/modules/sheets/data/review_sheets_repository_impl.hpp"
#include "app/lib/domains/main/modules/sheets/domain/usecases/create_memo_card.hpp"
#include "app/lib/domains/main/modules/sheets/domain/usecases/create_quiz.hpp"
#include "app/lib/domains/main/modules/sheets/domain/usecases/delete_memo_card.hpp"
#include "app/lib/domains/main/modules/sheets/domain/usecases/delete_memocard_group.hpp"
#include "app/lib/domains/main/modules/sheets/domain/usecases/delete_quiz.hpp"
#include "app/lib/domains/main/modules/sheets/domain/usecases/update_memo_card.hpp"
#include "app/lib/domains/main/modules/sheets/domain/usecases/update_quiz.hpp"
#include "app/lib/domains/main/modules/sheets/domain/usecases/update_review_sheet.hpp"
#include "app/lib/domains/shared/locators/locator.hpp"
#include "app/lib/domains/shared/network/repositories/user_repository.hpp"

namespace quorvel {

namespace {

using SharedLocatorDependencies = std::shared_ptr<const LocatorDependencies>;

void _initRepositories(Locator& locator, const SharedLocatorDependencies& deps) {
  // The data source is created inside the builder and not registered, so it is reachable only
  // through this repository. An empty client function would fail here, at the first request, and
  // not during setup.
  locator.registerLazySingleton<ReviewSheetsRepository>([deps](Locator&) {
    return std::make_shared<ReviewSheetsRepositoryImpl>(std::make_shared<ReviewSheetsDataSourceImpl>(deps->client()));
  });
  // Registered under its own concrete type, unlike the repository above, which callers request by
  // its interface.
  locator.registerLazySingleton<UserRepository>(
      [deps](Locator&) { return std::make_shared<UserRepository>(deps->client()); });
}

void _initServices(Locator& locator, const SharedLocatorDependencies& deps) {
  // Callers asking for the interface get the composite. The two network services are not
  // registered themselves, so neither can be requested from the locator alone.
  locator.registerLazySingleton<AdsTrackingService>([deps](Locator&) {
    std::vector<std::shared_ptr<AdsTrackingService>> services{
        TiktokAdsTrackingService::create(
            {.sdk = deps->tiktokEvents, .tracking = deps->tracking, .settings = deps->tiktokSettings}),
        FacebookAdsTrackingService::create({.appEvents = deps->metaAppEvents, .tracking = deps->tracking}),
    };
    return std::make_shared<CompositeAdsTrackingService>(std::move(services));
  });
  // The provider pointers, settings and translator are copied out of the shared dependencies when
  // the service is first requested.
  locator.registerLazySingleton<AuthService>([deps](Locator&) {
    return SupabaseAuthService::create({.client = deps->client(),
                                        .apple = deps->apple,
                                        .google = deps->google,
                                        .googleSettings = deps->googleSettings,
                                        .translate = deps->translate});
  });
}

// A use case with one `call`, over the repository registered as R.
template <class UseCase, class R>
void registerUseCaseOver(Locator& locator) {
  // The repository is looked up when the use case is built, not now, so R may be registered later
  // than the use case. Use cases over the same R share the one instance the locator keeps.
  locator.registerLazySingleton<UseCase>(
      [](Locator& self) { return std::make_shared<UseCase>(self.get<R>()); });
}

void _initUsecases(Locator& locator, const SharedLocatorDependencies& deps) {
  registerUseCaseOver<DeleteMemocardGroup, ReviewSheetsRepository>(locator);
  registerUseCaseOver<UpdateReviewSheet, ReviewSheetsRepository>(locator);
  registerUseCaseOver<CreateQuiz, ReviewSheetsRepository>(locator);
  registerUseCaseOver<UpdateQuiz, ReviewSheetsRepository>(locator);
  registerUseCaseOver<DeleteQuiz, ReviewSheetsRepository>(locator);
  registerUseCaseOver<CreateMemoCard, ReviewSheetsRepository>(locator);
  registerUseCaseOver<UpdateMemoCard, ReviewSheetsRepository>(locator);
  registerUseCaseOver<DeleteMemoCard, ReviewSheetsRepository>(locator);
  // Needs only the translator and no repository, so it is registered by hand and not through the
  // helper above.
  locator.registerLazySingleton<LaunchActivityReminders>([deps](Locator&) {
    return std::make_shared<LaunchActivityReminders>(RemindersDependencies{.translate = deps->translate});
  });
}

}  // namespace

void setupLocator(Locator& locator, LocatorDependencies dependencies) {
  // One const copy serves all the builders that capture it. The locator keeps a builder even after
  // it has run, so this object lives until the locator is reset or destroyed.
  auto deps = std::make_shared<const LocatorDependencies>(std::move(dependencies));
  _initRepositories(locator, deps);
  _initServices(locator, deps);
  _initUsecases(locator, deps);
}

}  // namespace quorvel

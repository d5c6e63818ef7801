/*
 * Starts the support SDK and opens its messenger. Both launchSupportSheet overloads end in
 * openSupportMessenger, which logs the opening, sends the user's attributes, starts the push-token
 * registration and then presents the messenger.
 */
#include "app/lib/domains/shared/managers/support_manager.hpp"

#include "app/lib/domains/shared/managers/analytics_manager.hpp"
#include "app/lib/domains/shared/managers/user_manager.hpp"
#include "app/lib/domains/shared/managers/vorlix_manager.hpp"
#include "toolkit/async/spawn.hpp"
#include "toolkit/base/exception_text.hpp"
#include "toolkit/base/logger.hpp"
#include "toolkit/ui/build_context.hpp"
#include "toolkit/ui/widgets/locale_scope.hpp"

namespace quorvel {

namespace {

tk::Future<void> initializeSupport() {
  const auto result = co_await vorlix::VorlixSupport::instance().initialize();
  tk::Log::console("Vorlix Support: {}", result.toString());
}

// Takes its arguments by value, so the coroutine owns them across its waits and does not depend on
// the SupportManager that started it.
tk::Future<void> openSupportMessenger(SupportManager::Services services, std::string source, std::string language,
                                      std::optional<UserProfile> profile) {
  AnalyticsManager::instance().logEvent("support_opened", Json{{"source", std::move(source)}});
  // The shared pointer keeps the bridge alive through the waits below.
  auto vorlix = services.vorlix ? services.vorlix : VorlixManager::instance().shared_from_this();
  try {
    co_await vorlix->updateUserAttributes(std::move(language), std::move(profile));
  } catch (...) {
    // The messenger opens all the same; the next opening sends them again.
    tk::Log::console("[Support] user attributes not sent: {}", tk::describeException(std::current_exception()));
  }
  // Spawned and not awaited, so a slow registration does not hold up the messenger.
  tk::spawn(vorlix->registerPushToken());
  co_await vorlix::VorlixSupport::instance().presentMessenger();
}

}  // namespace

SupportManager& SupportManager::instance() {
  static SupportManager manager;
  return manager;
}

tk::Future<void> SupportManager::init() {
  return initializeSupport();
}

tk::Future<void> SupportManager::launchSupportSheet(tk::BuildContext& context, std::string source) {
  // Not a coroutine: the profile and language are read from `context` before the future is
  // returned, so `context` is not needed afterwards.
  std::optional<UserProfile> profile;
  if (auto* users = context.maybeRead<UserManager>()) profile = users->userProfile();
  return launchSupportSheet(std::move(source), tk::LocaleScope::of(context).languageCode(), std::move(profile));
}

tk::Future<void> SupportManager::launchSupportSheet(std::string source, std::string language,
                                                    std::optional<UserProfile> profile) {
  return openSupportMessenger(_services, std::move(source), std::move(language), std::move(profile));
}

}  // namespace quorvel

/*
 * Wraps the push-messaging client for the app and keeps the last push token in memory. `init`
 * subscribes to token refreshes, which overwrite the kept token, and `getFCMToken` answers from it
 * before it asks the client. Asking for permission also reports the answer to analytics and starts
 * the push token registration in VorlixManager. Without a messaging client, `init` and
 * `getFCMToken` do nothing, while the permission and topic calls fail.
 */
#include "app/lib/domains/shared/managers/notifications_manager.hpp"

#include <exception>
#include <stdexcept>

#include "toolkit/async/delay.hpp"
#include "toolkit/base/exception_text.hpp"
#include "toolkit/base/logger.hpp"

namespace quorvel {

namespace {

using platform::plugins::PushMessaging;

std::runtime_error noPushMessaging() { return std::runtime_error("NotificationsManager: no push messaging"); }

}  // namespace

NotificationsManager& NotificationsManager::instance() {
  // Held by a shared_ptr because the methods call `weak_from_this` and `shared_from_this`; on an
  // object without such an owner the latter throws.
  static const auto manager = std::make_shared<NotificationsManager>();
  return *manager;
}

NotificationsManager::NotificationsManager() : NotificationsManager(Dependencies{}) {}

NotificationsManager::NotificationsManager(Dependencies dependencies) : _deps(std::move(dependencies)) {}

VorlixManager& NotificationsManager::_vorlix() const {
  return _deps.vorlix != nullptr ? *_deps.vorlix : VorlixManager::instance();
}

AnalyticsManager& NotificationsManager::_analytics() const {
  return _deps.analytics != nullptr ? *_deps.analytics : AnalyticsManager::instance();
}

void NotificationsManager::init(TokenRefreshCallback onTokenRefresh) {
  if (_initialized) return;
  // Set before the client is looked at, so a call without a client uses up the one start:
  // dependencies must be in place first, or `reset` called in between.
  _initialized = true;
  if (!_deps.messaging) return;
  std::weak_ptr<NotificationsManager> weak = weak_from_this();
  _tokenRefreshSubscription = _deps.messaging->onTokenRefresh().listen(
      [weak, onTokenRefresh = std::move(onTokenRefresh)](const std::string& token) {
        auto self = weak.lock();
        if (!self) return;
        // Kept before the callback runs, so a callback that throws doesn't lose the token, and one
        // that calls `getFCMToken` gets the new one.
        self->_cachedToken = token;
        try {
          if (onTokenRefresh) onTokenRefresh(token);
        } catch (const std::exception& error) {
          tk::Log::console("NotificationsManager: onTokenRefresh error: {}", error.what());
        }
      },
      [](std::exception_ptr error) {
        tk::Log::console("NotificationsManager: onTokenRefresh error: {}", tk::describeException(error));
      });
}

// Returns early on a non-empty token and otherwise gives up silently after 24 reads with 250 ms
// after each, 6 s in all. The caller has to read the token again to learn which it was.
tk::Future<void> NotificationsManager::_waitForApnsToken() {
  auto self = shared_from_this();
  for (int read = 0; read < kApnsTokenReads; ++read) {
    const auto token = co_await _deps.messaging->getAPNSToken();
    if (token && !token->empty()) co_return;
    co_await tk::delay(kApnsTokenReadInterval);
  }
}

tk::Future<std::optional<std::string>> NotificationsManager::getFCMToken() {
  if (_cachedToken) co_return _cachedToken;
  if (!_deps.messaging) co_return std::nullopt;
  auto self = shared_from_this();
  std::exception_ptr failure;
  try {
    co_await _waitForApnsToken();
    const auto apnsToken = co_await _deps.messaging->getAPNSToken();
    if (!apnsToken || apnsToken->empty()) {
      tk::Log::console("NotificationsManager: APNS token not available, skipping FCM token fetch");
      co_return std::nullopt;
    }
    auto token = co_await _deps.messaging->getToken();
    // An empty answer isn't kept, so the next call goes through the whole wait again.
    if (token) _cachedToken = token;
    co_return token;
  } catch (...) {
    failure = std::current_exception();
  }
  tk::Log::console("NotificationsManager: failed to get FCM token: {}", tk::describeException(failure));
  co_return std::nullopt;
}

tk::Future<NotificationsManager::NotificationSettings> NotificationsManager::requestPermission() {
  if (!_deps.messaging) throw noPushMessaging();
  auto self = shared_from_this();
  const auto settings = co_await _deps.messaging->requestPermission(
      {.alert = true, .badge = true, .sound = true, .provisional = false, .providesAppNotificationSettings = false});
  _analytics().logEvent("notifications_status",
                        Json{{"status", "AuthorizationStatus." +
                                            std::string(PushMessaging::toString(settings.authorizationStatus))}});
  // Not awaited: the caller gets the settings without waiting for the registration.
  _vorlix().registerPushToken().ignore();
  co_return settings;
}

tk::Future<NotificationsManager::NotificationSettings> NotificationsManager::getPermissionSettings() {
  if (!_deps.messaging) return tk::Future<NotificationSettings>::error(noPushMessaging());
  return _deps.messaging->getNotificationSettings();
}

tk::Future<void> NotificationsManager::subscribeToTopic(std::string topic) {
  if (!_deps.messaging) return tk::Future<void>::error(noPushMessaging());
  return _deps.messaging->subscribeToTopic(std::move(topic));
}

}  // namespace quorvel

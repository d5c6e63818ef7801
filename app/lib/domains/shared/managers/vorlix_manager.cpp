/*
 * Keeps the Vorlix SDK in step with the signed-in user and passes push tokens and pushes on to it.
 * Auth events and attribute updates go through one serial chain, so identify, update and logout
 * calls do not overlap; token registration and push handling run outside it. _identifiedUserId and
 * _lastSentAttributes record what the SDK has accepted and let repeated requests end early, while
 * _desiredAttributes keeps the latest wish for the next sign-in. Failures of SDK calls are mostly
 * printed rather than passed on.
 */
#include "app/lib/domains/shared/managers/vorlix_manager.hpp"

#include <exception>
#include <map>

#include "app/lib/domains/shared/enums/account_role.hpp"
#include "app/lib/domains/shared/extensions/enum_descriptor.hpp"
#include "app/lib/domains/shared/utils/string_util.hpp"
#include "packages/vorlix_core/vorlix_core.hpp"
#include "packages/vorlix_core/vorlix_push.hpp"
#include "packages/vorlix_notifications/vorlix_notifications.hpp"
#include "toolkit/base/exception_text.hpp"
#include "toolkit/base/logger.hpp"

namespace quorvel {

namespace {

using platform::plugins::PushMessaging;

// Takes both arguments by value, so they live in the coroutine's frame until the task has
// finished, even after the caller has returned.
tk::Future<void> runAfter(tk::Future<void> previous, std::function<tk::Future<void>()> task) {
  co_await previous;  // the chain itself never fails
  co_await task();
}

tk::Future<void> settledQuietly(tk::Future<void> task) {
  try {
    co_await task;
  } catch (...) {  // the task's caller sees its failure; the chain goes on
  }
}

// Text of blanks alone counts as absent: "  " gives none, while " fr " gives "fr".
std::optional<std::string> trimmedOrNone(std::string_view text) {
  auto trimmed = StringUtil::trim(text);
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}

void printFailure(std::string_view what, const std::exception_ptr& failure) {
  tk::Log::console("VorlixManager: {}: {}", what, tk::describeException(failure));
}

}  // namespace

VorlixManager& VorlixManager::instance() {
  // Held by a shared_ptr although it is a static, because weak_from_this() and shared_from_this()
  // need such an owner.
  static const auto manager = std::make_shared<VorlixManager>();
  return *manager;
}

VorlixManager::VorlixManager(Dependencies dependencies) : _deps(std::move(dependencies)) {}

void VorlixManager::reset() {
  _authStateSubscription.reset();
  _tokenRefreshSubscription.reset();
  _openedAppSubscription.reset();
  _foregroundSubscription.reset();
  _identifiedUserId.reset();
  _lastSentAttributes.reset();
  _desiredAttributes.reset();
  _serialChain = tk::Future<void>::value();
  // Empty dependencies make _configured() false, so init, attribute updates and push handling do
  // nothing until new ones are set.
  _deps = {};
}

bool VorlixManager::_configured() const {
  return _deps.client && _deps.messaging;
}

void VorlixManager::init() {
  if (!_configured()) return;
  // The manager owns the subscriptions, so a strong pointer in their callbacks would form a cycle
  // and neither would be freed.
  std::weak_ptr<VorlixManager> weak = weak_from_this();
  // A repeated init keeps the existing listeners instead of adding a second set, but still
  // registers the token and starts notifications again.
  if (!_authStateSubscription) {
    _authStateSubscription = _deps.client->auth().onAuthStateChange().listen(
        [weak](const platform::supabase::AuthState& state) {
          auto self = weak.lock();
          if (!self) return;
          // Copied out of the event, since the queued task may run after the event object is gone.
          // An event without a session leaves it empty, which _syncIdentity treats as a sign-out.
          std::optional<User> user;
          if (state.session) user = state.session->user;
          self->_serialized([self, user] { return self->_syncIdentity(user); }).ignore();
        },
        [](std::exception_ptr error) { printFailure("auth state error", error); });
  }
  if (!_tokenRefreshSubscription) {
    _tokenRefreshSubscription = _deps.messaging->onTokenRefresh().listen(
        [weak](const std::string&) {
          if (auto self = weak.lock()) self->registerPushToken().ignore();
        },
        [](std::exception_ptr error) { printFailure("token refresh error", error); });
  }
  // Registers a token that is already there; the listener above covers later changes.
  registerPushToken().ignore();
  _startNotifications().ignore();
}

// Queues the task behind those added before it. The caller gets run, with its failure, while the
// chain keeps a quiet wrapper: if A fails, its caller sees the error and B still starts
// afterwards.
tk::Future<void> VorlixManager::_serialized(std::function<tk::Future<void>()> task) {
  auto run = runAfter(_serialChain, std::move(task));
  _serialChain = settledQuietly(run);
  return run;
}

std::optional<std::string> VorlixManager::_validEmail(const User& user) {
  if (!user.email) return std::nullopt;
  return trimmedOrNone(*user.email);
}

tk::Future<void> VorlixManager::_syncIdentity(std::optional<User> user) {
  auto self = shared_from_this();
  const std::optional<std::string> userId = user ? std::optional(user->id) : std::nullopt;
  // Repeated auth events for the same user, or a sign-out when nobody is identified, end here
  // without an SDK call.
  if (userId == _identifiedUserId) co_return;
  // The attributes sent before belonged to the former identity, so they must not make an equal
  // update for the next one look already done.
  _lastSentAttributes.reset();
  if (!user) {
    _identifiedUserId.reset();
    co_await vorlix::VorlixCore::instance().logout();
    co_return;
  }
  vorlix::VorlixUserAttributes attributes{.email = _validEmail(*user)};
  // Adds what the last updateUserAttributes call asked for; the email comes from the user being
  // identified.
  if (_desiredAttributes) {
    attributes.name = _desiredAttributes->name;
    attributes.language = _desiredAttributes->language;
    attributes.customAttributes = _desiredAttributes->customAttributes;
  }
  std::exception_ptr failure;
  try {
    co_await vorlix::VorlixCore::instance().identify(user->id, attributes);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // Still identified as before: the next task tries again.
    printFailure("failed to identify user", failure);
    co_return;
  }
  // Recorded after identify succeeded. Setting it earlier would make the check at the top skip the
  // retry after a failure.
  _identifiedUserId = user->id;
  _lastSentAttributes = std::move(attributes);
  // Registers the token again now that the user has changed; it is not awaited, so the chain does
  // not wait for it.
  registerPushToken().ignore();
}

tk::Future<void> VorlixManager::updateUserAttributes(std::string language, std::optional<UserProfile> profile) {
  if (!_configured()) return tk::Future<void>::value();
  auto user = _deps.client->auth().currentUser();
  if (!user) return tk::Future<void>::value();
  vorlix::VorlixUserAttributes attributes{.email = _validEmail(*user), .language = std::move(language)};
  if (profile) {
    // Without a profile, the name and the custom attributes stay unset.
    attributes.name = trimmedOrNone(profile->firstName());
    attributes.customAttributes =
        std::map<std::string, std::string>{{"account_role", std::string(enumName(profile->accountRole()))}};
  }
  // Stored at once, not when the task runs, so that a sign-in already waiting in the chain
  // identifies with these values.
  _desiredAttributes = attributes;
  auto self = shared_from_this();
  return _serialized([self, user = std::move(*user), attributes = std::move(attributes)] {
    return self->_sendAttributes(user, attributes);
  });
}

tk::Future<void> VorlixManager::_sendAttributes(User user, vorlix::VorlixUserAttributes attributes) {
  auto self = shared_from_this();
  // Calls _syncIdentity directly because this already runs inside the chain. Going through
  // _serialized would queue it behind the present task, and the two would wait for each other
  // forever.
  if (_identifiedUserId != user.id) co_await _syncIdentity(user);
  // Stops if identifying failed, or if the same attributes have gone out already. After a first
  // sign-in, identify has usually just sent them, so no second call follows.
  if (_identifiedUserId != user.id || _lastSentAttributes == attributes) co_return;
  std::exception_ptr failure;
  try {
    co_await vorlix::VorlixCore::instance().updateUser(attributes);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    printFailure("failed to update user", failure);
    co_return;
  }
  // Set after success, so attributes whose update failed are sent again when next requested.
  _lastSentAttributes = std::move(attributes);
}

tk::Future<void> VorlixManager::registerPushToken() {
  if (!_configured()) co_return;
  auto self = shared_from_this();
  std::exception_ptr failure;
  try {
    const auto token = co_await _deps.messaging->getAPNSToken();
    // Without an APNs token there is nothing to register yet; a token refresh event calls this
    // method again.
    if (!token || token->empty()) co_return;
    const auto settings = co_await _deps.messaging->getNotificationSettings();
    // Provisional permission counts as opted in. With any other status the token is still
    // registered, but with pushOptIn false.
    const bool pushOptIn = settings.authorizationStatus == PushMessaging::AuthorizationStatus::authorized ||
                           settings.authorizationStatus == PushMessaging::AuthorizationStatus::provisional;
    co_await vorlix::VorlixCore::instance().registerPushToken(*token, pushOptIn);
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  printFailure("failed to register push token", failure);
}

tk::Future<void> VorlixManager::_startNotifications() {
  auto self = shared_from_this();
  const auto result = co_await vorlix::VorlixNotifications::instance().initialize();
  tk::Log::console("Vorlix Notifications: {}", result.toString());
  // Starts after initialize reported ready; any other status is just printed.
  if (result.status == vorlix::VorlixInitStatus::ready) co_await vorlix::VorlixNotifications::instance().start();
}

// Chooses the route by how the push arrived: an opened one is a tap, one without a notification
// part goes on as plain data, and one with it also passes its title and body for showing in the
// foreground.
void VorlixManager::_handOver(const platform::plugins::PushMessage& message, bool opened) {
  // Not awaited; the router answers false rather than failing.
  if (opened) {
    vorlix::VorlixPush::instance().handleTap(message.data).ignore();
  } else if (!message.notification) {
    vorlix::VorlixPush::instance().handleMessage(message.data).ignore();
  } else {
    vorlix::VorlixPush::instance().handleForeground(message.data, message.notification->title, message.notification->body).ignore();
  }
}

tk::Future<void> VorlixManager::handlePushes() {
  if (!_configured()) co_return;
  auto self = shared_from_this();
  std::weak_ptr<VorlixManager> weak = self;
  const auto streamError = [](std::exception_ptr error) { printFailure("push stream error", error); };
  // Both listeners are set up before the launch push is awaited, so pushes that arrive during that
  // wait are handled. The checks keep a second call from handing each push over twice.
  if (!_openedAppSubscription) {
    _openedAppSubscription = _deps.messaging->onMessageOpenedApp().listen(
        [weak](const platform::plugins::PushMessage& message) {
          if (auto manager = weak.lock()) manager->_handOver(message, true);
        },
        streamError);
  }
  if (!_foregroundSubscription) {
    _foregroundSubscription = _deps.messaging->onMessage().listen(
        [weak](const platform::plugins::PushMessage& message) {
          if (auto manager = weak.lock()) manager->_handOver(message, false);
        },
        streamError);
  }
  std::optional<platform::plugins::PushMessage> launch;
  std::exception_ptr failure;
  try {
    launch = co_await _deps.messaging->getInitialMessage();
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    printFailure("failed to read the launch push", failure);
    // The listeners above stay active; a failed read costs the launch push alone.
    co_return;
  }
  // The push that launched the app was opened by the user, so it is handled as a tap.
  if (launch) co_await vorlix::VorlixPush::instance().handleTap(launch->data);
}

}  // namespace quorvel

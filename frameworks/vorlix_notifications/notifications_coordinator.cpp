/*
 * Runs the start sequence and then reacts to the app's lifecycle. start() subscribes, settles push
 * permission or the delegate chain, flushes a stored click and, if the app was active, fetches
 * messages; later foregrounds fetch through onForeground. stop() raises the generation, which a
 * start still waiting checks before it goes on.
 */
#include "frameworks/vorlix_notifications/notifications_coordinator.hpp"

#include <utility>

#include "platform/sdk_core/app_lifecycle.hpp"
#include "platform/uikit/ui_application.hpp"

namespace vorlix::native {

NotificationsCoordinator::NotificationsCoordinator(PushRegistration& registration, Hooks hooks)
    : _registration(registration), _hooks(std::move(hooks)) {}

tk::Future<void> NotificationsCoordinator::appOpenSync() {
  if (!_hooks.isReady || !_hooks.isReady() || !_hooks.fetchPendingMessages) co_return;
  try {
    auto messages = co_await _hooks.fetchPendingMessages();
    if (_hooks.enqueueMessages) _hooks.enqueueMessages(std::move(messages));
  } catch (...) {
    // Dropped: the next app open tries again.
  }
}

void NotificationsCoordinator::scheduleDeferredRefetch() {
  // Only one refetch is held: a new app open replaces the earlier timer and its delay begins
  // again.
  _deferredRefetch.reset();
  _deferredRefetch.emplace(tk::Timer::once(kRefetchDelay, [this] { appOpenSync().ignore(); }));
}

void NotificationsCoordinator::onForeground() {
  // Someone may have set a delegate meanwhile: it goes behind ours.
  _registration.installDelegateChain();
  appOpenSync().ignore();
  scheduleDeferredRefetch();
}

void NotificationsCoordinator::onBackground() { _deferredRefetch.reset(); }

tk::Future<void> NotificationsCoordinator::start(bool requestPushPermission) {
  if (!_hooks.isReady || !_hooks.isReady() || _started) co_return;
  // Set before the first wait, so a second call meanwhile returns at once.
  _started = true;
  const auto generation = ++_generation;
  // The flag alone is not enough: after start (1), stop (2) and start (3), _started is true again,
  // but the first start still holds 1 and ends.
  const auto current = [this, generation] { return _started && _generation == generation; };
  _requestPushOnStart = requestPushPermission;
  // Read before the permission request, whose prompt can itself make the app inactive.
  const bool wasActive = ios::UIApplication::shared().applicationState() == ios::UIApplication::State::active;
  _lifecycleToken.reset();
  _lifecycleToken = AppLifecycle::subscribe([this] { onForeground(); }, [this] { onBackground(); });
  if (requestPushPermission) {
    try {
      co_await _registration.requestAuthorization();
    } catch (...) {
      // The user can be asked again later; starting goes on.
    }
  } else {
    _registration.installDelegateChain();
  }
  if (_hooks.flushPendingPushClick && current()) co_await _hooks.flushPendingPushClick();
  if (!wasActive || !current()) co_return;
  co_await appOpenSync();
  if (current()) scheduleDeferredRefetch();
}

void NotificationsCoordinator::stop() {
  ++_generation;
  _lifecycleToken.reset();
  _deferredRefetch.reset();
  _started = false;
}

}  // namespace vorlix::native

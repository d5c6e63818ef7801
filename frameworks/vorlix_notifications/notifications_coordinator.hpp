#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <memory>
#include <vector>

#include "frameworks/vorlix_notifications/in_app_message.hpp"
#include "frameworks/vorlix_notifications/push_registration.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/async/timer.hpp"

namespace vorlix::native {

// Starts the framework once and follows the app: at every app open (the
// start while active, each foreground) the pending in-app messages are
// fetched and handed to the presenter, and fetched again 5 s later unless
// the app went to the background. Fetch and permission errors are dropped.
// Main loop.
class NotificationsCoordinator {
 public:
  static constexpr std::chrono::seconds kRefetchDelay{5};

  struct Hooks {
    std::function<bool()> isReady;
    std::function<tk::Future<std::vector<InAppMessage>>()> fetchPendingMessages;
    // The presenter's queue; null drops the messages.
    std::function<void(std::vector<InAppMessage>)> enqueueMessages;
    std::function<tk::Future<void>()> flushPendingPushClick;
  };

  NotificationsCoordinator(PushRegistration& registration, Hooks hooks);
  NotificationsCoordinator(const NotificationsCoordinator&) = delete;
  NotificationsCoordinator& operator=(const NotificationsCoordinator&) = delete;

  // Nothing while not ready or already started.
  tk::Future<void> start(bool requestPushPermission);
  // Ends the lifecycle subscription and the pending refetch; the rest stays.
  void stop();

  [[nodiscard]] bool started() const { return _started; }
  [[nodiscard]] bool refetchPending() const { return _deferredRefetch.has_value(); }
  [[nodiscard]] bool requestPushOnStart() const { return _requestPushOnStart; }

 private:
  tk::Future<void> appOpenSync();
  void scheduleDeferredRefetch();
  void onForeground();
  void onBackground();

  PushRegistration& _registration;
  Hooks _hooks;
  bool _started = false;
  // Which start is current: a start stopped while it waits goes no further.
  std::uint64_t _generation = 0;
  bool _requestPushOnStart = false;
  std::shared_ptr<void> _lifecycleToken;
  std::optional<tk::Timer> _deferredRefetch;
};

}  // namespace vorlix::native

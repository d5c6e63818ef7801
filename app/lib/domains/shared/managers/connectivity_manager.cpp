/*
 * Turns the device's raw connectivity reports into one offline flag and notifies when it flips.
 * Reports from the subscription and answers to a probe both go through _onResults, which clears
 * the flag directly but only starts a timer for a loss; the timer leads to _confirmOffline, the
 * one place that sets the flag. Callbacks and coroutines hold the manager weakly and check it
 * again after each wait.
 */
#include "app/lib/domains/shared/managers/connectivity_manager.hpp"

#include <exception>
#include <optional>
#include <utility>

#include "toolkit/async/spawn.hpp"
#include "toolkit/base/exception_text.hpp"
#include "toolkit/base/logger.hpp"

namespace quorvel {

using platform::plugins::ConnectivityResults;

namespace {

// The device's answer, or nothing when it could not tell.
tk::Future<std::optional<ConnectivityResults>> askDeviceConnectivity(
    std::shared_ptr<platform::plugins::Connectivity> connectivity) {
  try {
    co_return co_await connectivity->checkConnectivity();
  } catch (...) {
    tk::Log::debug("[Connectivity] check failed: {}", tk::describeException(std::current_exception()));
  }
  co_return std::nullopt;
}

}  // namespace

std::shared_ptr<ConnectivityManager> ConnectivityManager::create(
    std::shared_ptr<platform::plugins::Connectivity> connectivity) {
  auto manager = std::make_shared<ConnectivityManager>(Token{}, std::move(connectivity));
  // The manager owns the subscription, so a strong pointer in its callback could keep the manager
  // alive through itself.
  std::weak_ptr<ConnectivityManager> weak = manager;
  manager->_subscription = manager->_connectivity->onConnectivityChanged().listen(
      [weak](const ConnectivityResults& results) {
        if (auto self = weak.lock()) self->_onResults(results);
      },
      [](std::exception_ptr error) {
        tk::Log::console("[Connectivity] unreadable change: {}", tk::describeException(error));
      });
  // Asked after the subscription is in place, so a change that comes while the device answers is
  // not missed.
  tk::spawn(manager->probeConnectivity());
  return manager;
}

ConnectivityManager::ConnectivityManager(Token, std::shared_ptr<platform::plugins::Connectivity> connectivity)
    : _connectivity(std::move(connectivity)) {}

ConnectivityManager::~ConnectivityManager() = default;

void ConnectivityManager::dispose() {
  _offlineTimer.cancel();
  _subscription.cancel();
  tk::ChangeNotifier::dispose();
}

tk::Future<void> ConnectivityManager::probeConnectivity() {
  std::weak_ptr<ConnectivityManager> weak = weak_from_this();
  // The manager may be destroyed during this wait; from here on only the locked pointer is used,
  // not the object's own members.
  const auto results = co_await askDeviceConnectivity(_connectivity);
  auto self = weak.lock();
  if (!self || self->isDisposed()) co_return;
  if (results) {
    self->_onResults(*results);
  } else {
    self->notifyListeners();
  }
}

void ConnectivityManager::_onResults(const ConnectivityResults& results) {
  // An empty list tells nothing either way: it neither clears the flag nor starts the timer.
  if (results.empty()) return;
  if (!platform::plugins::isDisconnected(results)) {
    // Counted even when the flag is already online, because a confirmation may be waiting for its
    // answer right now.
    ++_onlineReports;
    _offlineTimer.cancel();
    if (_isOffline) {
      _isOffline = false;
      notifyListeners();
    }
    return;
  }
  if (_isOffline) return;
  std::weak_ptr<ConnectivityManager> weak = weak_from_this();
  _offlineTimer = tk::Timer::once(kOfflineDelay, [weak] {
    if (auto self = weak.lock()) self->_applyOfflineIfStillDisconnected();
  });
}

void ConnectivityManager::_applyOfflineIfStillDisconnected() {
  _offlineTimer.cancel();
  tk::spawn(_confirmOffline());
}

tk::Future<void> ConnectivityManager::_confirmOffline() {
  std::weak_ptr<ConnectivityManager> weak = weak_from_this();
  // Remembers the count before asking. If it is 3 here and a report with a connection makes it 4
  // during the wait, a "disconnected" answer is dropped.
  const auto onlineReports = _onlineReports;
  const auto results = co_await askDeviceConnectivity(_connectivity);
  auto self = weak.lock();
  if (!self || self->isDisposed()) co_return;
  if (!results) {
    self->notifyListeners();
    co_return;
  }
  // A connection reported while the device was asked wins over its answer.
  if (self->_onlineReports != onlineReports) co_return;
  // The flag is checked again because another confirmation may have set it during the wait, and
  // listeners should hear of the change once.
  if (platform::plugins::isDisconnected(*results) && !self->_isOffline) {
    self->_isOffline = true;
    self->notifyListeners();
  }
}

}  // namespace quorvel

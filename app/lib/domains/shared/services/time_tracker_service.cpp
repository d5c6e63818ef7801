/*
 * Runs a periodic timer while the app is in the foreground and turns each tick into a call on the
 * user manager that nothing waits for. Lifecycle events and the initialize/dispose pair share
 * _start and _stop, and repeating either one changes nothing.
 */
#include "app/lib/domains/shared/services/time_tracker_service.hpp"

#include "app/lib/domains/shared/managers/user_manager.hpp"
#include "toolkit/base/logger.hpp"

namespace quorvel {

namespace {

// Holds the manager, not the service: a tick may end after the shell closed.
tk::Future<void> addOneMinute(std::shared_ptr<UserManager> userManager) {
  // A failed tick is only logged; its minute is not retried here.
  try {
    co_await userManager->incrementTodayMinutes();
  } catch (const std::exception& e) {
    tk::Log::debug("TimeTrackerService tick failed: {}", e.what());
  }
}

}  // namespace

TimeTrackerService::TimeTrackerService(std::shared_ptr<UserManager> userManager, tk::WidgetsBinding& binding)
    : _userManager(std::move(userManager)), _binding(binding) {}

TimeTrackerService::~TimeTrackerService() { disposeService(); }

void TimeTrackerService::initialize() {
  // The flag keeps a second call from registering the observer twice.
  if (!_observing) {
    _binding.addObserver(*this);
    _observing = true;
  }
  _start();
}

void TimeTrackerService::disposeService() {
  if (_observing) {
    _binding.removeObserver(*this);
    _observing = false;
  }
  _stop();
}

void TimeTrackerService::didChangeAppLifecycleState(tk::AppLifecycleState state) {
  switch (state) {
    case tk::AppLifecycleState::resumed:
      _start();
      break;
    case tk::AppLifecycleState::inactive:
    case tk::AppLifecycleState::paused:
    case tk::AppLifecycleState::detached:
      _stop();
      break;
    // Neither starts nor stops: a running timer keeps its progress towards the next minute.
    case tk::AppLifecycleState::hidden:
      break;
  }
}

void TimeTrackerService::_start() {
  // A new timer would restart the 60 s, so a running one is kept.
  if (isTicking()) return;
  _timer = tk::Timer::periodic(kTickPeriod, [this] { _onTick(); });
}

void TimeTrackerService::_stop() { _timer.reset(); }

void TimeTrackerService::_onTick() { addOneMinute(_userManager).ignore(); }

}  // namespace quorvel

/*
 * Judges how busy the main thread is from a short list of wake-up times, which a run loop observer
 * fills and isMainThreadBusy reads.
 */
#include "frameworks/vorlix_analytics/replay_main_thread_activity.hpp"

#include <algorithm>
#include <chrono>

#include "platform/uikit/run_loop.hpp"
#include "toolkit/async/event_loop.hpp"

namespace vorlix::native {

ReplayMainThreadActivity::~ReplayMainThreadActivity() {
  if (_observer) ios::RunLoop::main().removeObserver(*_observer);
}

void ReplayMainThreadActivity::startObserving() {
  if (_observer) return;
  // The object must be owned by a shared_ptr, or this pointer is empty and no wake-up is recorded.
  // A strong capture would keep the object alive through its own observer.
  std::weak_ptr<ReplayMainThreadActivity> weak = weak_from_this();
  _observer = ios::RunLoop::main().addAfterWaitingObserver([weak] {
    auto self = weak.lock();
    auto* loop = tk::EventLoop::currentOrNull();
    if (!self || !loop) return;
    self->recordWakeup(std::chrono::duration<double>(loop->clock().monotonic()).count());
  });
}

void ReplayMainThreadActivity::stopObserving() {
  if (_observer) ios::RunLoop::main().removeObserver(*_observer);
  _observer.reset();
  _wakeups.clear();
}

void ReplayMainThreadActivity::recordWakeup(double time) {
  // Tested before the append: 64 entries and the new one make 65, cut to the newest 32.
  const bool trim = _wakeups.size() >= kTrimAt;
  _wakeups.push_back(time);
  if (trim) _wakeups.erase(_wakeups.begin(), _wakeups.end() - static_cast<std::ptrdiff_t>(kKeep));
}

bool ReplayMainThreadActivity::isMainThreadBusy(double now) const {
  // A wake-up exactly 0.25 s old still counts; five are not busy, six are.
  const auto recent = std::count_if(_wakeups.begin(), _wakeups.end(), [now](double t) { return now - t <= 0.25; });
  return recent > 5;
}

}  // namespace vorlix::native

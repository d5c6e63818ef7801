#pragma once

#include <cstdint>
#include <memory>

#include "toolkit/async/event_loop.hpp"

namespace tk {

// A one-shot or periodic timer on the current loop's clock. The handle owns the
// timer: destroying it cancels, so a timer never outlives the object that set it.
// Cancelling from inside the timer's own callback is allowed.
class Timer {
 public:
  Timer() = default;
  Timer(Timer&&) noexcept = default;
  Timer& operator=(Timer&& other) noexcept {
    if (this != &other) {
      cancel();
      _entry = std::move(other._entry);
    }
    return *this;
  }
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  ~Timer() { cancel(); }

  [[nodiscard]] static Timer once(Clock::Monotonic delay, EventLoop::Task callback) {
    return Timer(EventLoop::current().scheduleTimer(delay, Clock::Monotonic{0}, std::move(callback)));
  }
  // Fires every `period`, first after one period. A late loop catches up tick by tick.
  [[nodiscard]] static Timer periodic(Clock::Monotonic period, EventLoop::Task callback) {
    if (period <= Clock::Monotonic{0}) period = Clock::Monotonic{1};
    return Timer(EventLoop::current().scheduleTimer(period, period, std::move(callback)));
  }

  void cancel() noexcept {
    if (_entry) {
      _entry->cancelled = true;
      _entry->callback = nullptr;
      _entry.reset();
    }
  }
  bool isActive() const noexcept {
    return _entry && !_entry->cancelled && (_entry->period > Clock::Monotonic{0} || !_entry->fired);
  }
  // Times the callback has run.
  std::int64_t tick() const noexcept { return _entry ? _entry->ticks : 0; }

 private:
  explicit Timer(std::shared_ptr<detail::TimerEntry> e) : _entry(std::move(e)) {}
  std::shared_ptr<detail::TimerEntry> _entry;
};

}  // namespace tk

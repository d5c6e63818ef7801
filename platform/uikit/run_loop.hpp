#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace tk {
class EventLoop;
}

namespace ios {

// The main run loop as replay code reads it: whether a scroll is tracking (its
// current mode), and observers told each time the loop wakes up after
// waiting: `followWakeUps` ties them to the main thread's loop.
// Main thread only.
class RunLoop {
 public:
  static RunLoop& main();

  [[nodiscard]] bool isTracking() const { return _tracking; }
  void setTracking(bool tracking) { _tracking = tracking; }

  std::uint64_t addAfterWaitingObserver(std::function<void()> observer);
  void removeObserver(std::uint64_t id);
  [[nodiscard]] std::size_t observerCount() const { return _observers.size(); }
  void notifyAfterWaiting();
  // The observers hear each wake-up of `loop` (the host's UI loop) from now on.
  static void followWakeUps(tk::EventLoop& loop);

  void reset();

 private:
  RunLoop() = default;

  bool _tracking = false;
  std::vector<std::pair<std::uint64_t, std::function<void()>>> _observers;
  std::uint64_t _next = 1;
};

}  // namespace ios

#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <queue>
#include <utility>
#include <vector>

#include "toolkit/async/clock.hpp"
#include "toolkit/async/unique_function.hpp"
#include "toolkit/base/stack_trace.hpp"

namespace tk {

class WorkerPool;

namespace detail {
struct TimerEntry {
  Clock::Monotonic due{0};
  std::uint64_t seq = 0;
  Clock::Monotonic period{0};  // zero for one-shot timers
  UniqueFunction<void()> callback;
  bool cancelled = false;
  bool fired = false;
  std::int64_t ticks = 0;
};
}  // namespace detail

// The one loop of a UI thread: tasks, microtasks (run before the next task),
// timers on the injected clock, and a queue that other threads may post to.
// Everything scheduled here runs on the thread that owns the loop.
class EventLoop {
 public:
  using Task = UniqueFunction<void()>;
  using ErrorHandler = std::function<void(std::exception_ptr)>;
  // Answers whether it handled the error; one it did not is also written to stderr.
  using UncaughtErrorHandler = std::function<bool(std::exception_ptr, const StackTrace&)>;

  EventLoop();  // real time
  explicit EventLoop(Clock& clock);
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;
  ~EventLoop();

  // The loop of the calling thread; throws std::logic_error when there is none.
  static EventLoop& current();
  static EventLoop* currentOrNull() noexcept;

  Clock& clock() noexcept { return *_clock; }

  void post(Task task);
  void postMicrotask(Task task);
  void postAfter(Clock::Monotonic delay, Task task);
  // Safe from any thread while the loop is alive.
  void postFromAnyThread(Task task);

  // Runs everything that is runnable now, without letting time pass.
  void runUntilIdle();
  // Runs until quit(), waiting for timers (real clock) and posts from other threads.
  void run();
  // Runs until `done` holds, blocking on other threads' posts (and, on a real
  // clock, on timers) in between. Returns false if nothing could make progress.
  bool runUntil(const std::function<bool()>& done);
  void quit();  // any thread

  // Called on the loop's thread each time `run` or `runUntil` wakes up after
  // waiting (a post from another thread, a timer due, quit), before it runs
  // what woke it. One hook; an empty function removes it.
  void setWakeUpHook(Task hook) { _wakeUpHook = std::move(hook); }

  // Where errors nobody handled end up (a failing task, an un-awaited future).
  // A handler that answers nothing handles every error.
  void setUncaughtErrorHandler(ErrorHandler handler);
  void setUncaughtErrorHandler(UncaughtErrorHandler handler) { _errorHandler = std::move(handler); }
  void setUncaughtErrorHandler(std::nullptr_t) { _errorHandler = nullptr; }
  // The current handler (null when none), so that another can go in front of it.
  [[nodiscard]] const UncaughtErrorHandler& uncaughtErrorHandler() const noexcept { return _errorHandler; }
  // With the stack of the caller when none is given.
  void reportUncaught(std::exception_ptr error) noexcept;
  void reportUncaught(std::exception_ptr error, const StackTrace& stack) noexcept;

  WorkerPool& workers();

  // Held by whatever will post back from another thread (a worker job, a request
  // in flight), so that runUntil knows progress can still come from outside.
  class KeepAlive {
   public:
    explicit KeepAlive(EventLoop& loop);
    KeepAlive(KeepAlive&& other) noexcept : _loop(std::exchange(other._loop, nullptr)) {}
    KeepAlive& operator=(KeepAlive&&) = delete;
    KeepAlive(const KeepAlive&) = delete;
    ~KeepAlive();

   private:
    EventLoop* _loop;
  };

  // Timer plumbing (see Timer).
  std::shared_ptr<detail::TimerEntry> scheduleTimer(Clock::Monotonic delay, Clock::Monotonic period,
                                                    Task callback);
  std::size_t pendingTimerCount() const noexcept;
  bool isShuttingDown() const noexcept { return _shuttingDown; }

 private:
  friend class FakeClock;

  struct TimerOrder {
    bool operator()(const std::shared_ptr<detail::TimerEntry>& a,
                    const std::shared_ptr<detail::TimerEntry>& b) const noexcept {
      return a->due != b->due ? a->due > b->due : a->seq > b->seq;
    }
  };

  void drainMicrotasks();
  void runTask(Task& task) noexcept;
  bool runOneStep();  // one task or one due timer (with microtasks); false when nothing ran
  bool takeForeignPosts();
  bool fireNextDueTimer();
  void dropCancelledTimers();
  std::optional<Clock::Monotonic> nextTimerDue();
  void advanceTo(Clock::Monotonic target);  // FakeClock
  void waitForWork(bool forever);

  std::unique_ptr<Clock> _ownedClock;
  Clock* _clock;
  EventLoop* _previous = nullptr;
  std::deque<Task> _tasks;
  std::deque<Task> _microtasks;
  std::priority_queue<std::shared_ptr<detail::TimerEntry>, std::vector<std::shared_ptr<detail::TimerEntry>>,
                      TimerOrder>
      _timers;
  std::uint64_t _timerSeq = 0;

  mutable std::mutex _foreignMutex;
  std::condition_variable _foreignCv;
  std::vector<Task> _foreign;
  std::atomic<bool> _hasForeign{false};  // set with _foreign under the mutex
  bool _quit = false;
  int _keepAlive = 0;  // guarded by _foreignMutex

  UncaughtErrorHandler _errorHandler;
  std::unique_ptr<WorkerPool> _workers;
  bool _shuttingDown = false;
  Task _wakeUpHook;
};

}  // namespace tk

/*
 * Runs one thread's work in a fixed order: microtasks first, then one task, then, if no task
 * waits, one due timer. Other threads may only add to a locked list, which each step moves behind
 * the loop's own tasks. run() and runUntil() repeat such steps until idle and then sleep until a
 * post, a quit or the next timer. With a FakeClock, advanceTo() moves time instead, and timers
 * never end a sleep. Exceptions from tasks end in reportUncaught(), so one failing task doesn't
 * stop the loop.
 */
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/exception_text.hpp"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <thread>

#include "toolkit/async/worker_pool.hpp"

namespace tk {

namespace {
thread_local EventLoop* currentLoop = nullptr;

}  // namespace

void FakeClock::advance(std::chrono::nanoseconds by) {
  const auto target = _elapsed + by;
  if (_loop != nullptr) {
    _loop->advanceTo(target);
  }
  _elapsed = target;
}

EventLoop::EventLoop() : _ownedClock(std::make_unique<SystemClock>()), _clock(_ownedClock.get()) {
  // The new loop becomes the thread's current one and remembers the one before it. Nested loops
  // therefore have to be destroyed in reverse order, on the same thread.
  _previous = std::exchange(currentLoop, this);
}

EventLoop::EventLoop(Clock& clock) : _clock(&clock) {
  _previous = std::exchange(currentLoop, this);
  _clock->attach(this);
}

EventLoop::~EventLoop() {
  // From here on, errors go to stderr and no longer to the handler.
  _shuttingDown = true;
  // Workers first: after this no other thread of ours can post here.
  _workers.reset();
  // Dropping tasks can drop completers, which destroys the coroutines waiting on
  // them, which can post more: clear until nothing is left.
  for (;;) {
    // Moved into locals that die at the end of each round, so whatever their destructors post
    // lands in the members and is found by the next round.
    auto tasks = std::move(_tasks);
    auto micro = std::move(_microtasks);
    auto timers = std::move(_timers);
    std::vector<Task> foreign;
    {
      std::lock_guard lock(_foreignMutex);
      foreign.swap(_foreign);
    }
    if (tasks.empty() && micro.empty() && timers.empty() && foreign.empty()) break;
    while (!timers.empty()) {
      // Others may still hold the entry, since scheduleTimer() hands it out; popping alone would
      // not release the callback.
      timers.top()->callback = nullptr;
      timers.pop();
    }
  }
  _clock->detach(this);
  currentLoop = _previous;
}

EventLoop& EventLoop::current() {
  if (currentLoop == nullptr) throw std::logic_error("no event loop on this thread");
  return *currentLoop;
}

EventLoop* EventLoop::currentOrNull() noexcept { return currentLoop; }

void EventLoop::post(Task task) { _tasks.push_back(std::move(task)); }

void EventLoop::postMicrotask(Task task) { _microtasks.push_back(std::move(task)); }

void EventLoop::postAfter(Clock::Monotonic delay, Task task) {
  scheduleTimer(delay, Clock::Monotonic{0}, std::move(task));
}

void EventLoop::postFromAnyThread(Task task) {
  {
    std::lock_guard lock(_foreignMutex);
    _foreign.push_back(std::move(task));
    // Set under the lock that also guards the clearing in takeForeignPosts(), so a clear can't
    // hide a task that has just been added.
    _hasForeign.store(true, std::memory_order_release);
  }
  _foreignCv.notify_one();
}

void EventLoop::quit() {
  {
    std::lock_guard lock(_foreignMutex);
    _quit = true;
  }
  _foreignCv.notify_one();
}

void EventLoop::setUncaughtErrorHandler(ErrorHandler handler) {
  // Wrapping an empty handler would give a non-empty _errorHandler that fails on each call.
  if (!handler) {
    _errorHandler = nullptr;
    return;
  }
  _errorHandler = [handler = std::move(handler)](std::exception_ptr error, const StackTrace&) {
    handler(std::move(error));
    // True means handled. A handler that returns false lets the error go on to stderr.
    return true;
  };
}

void EventLoop::reportUncaught(std::exception_ptr error) noexcept {
  // The stack is captured only when there is a handler to receive it.
  if (_errorHandler && !_shuttingDown) {
    StackTrace stack;
    try {
      stack = StackTrace::current(1);
    } catch (...) {
      // Without a stack the error is still reported.
    }
    reportUncaught(std::move(error), stack);
    return;
  }
  reportUncaught(std::move(error), StackTrace::empty());
}

void EventLoop::reportUncaught(std::exception_ptr error, const StackTrace& stack) noexcept {
  if (_errorHandler && !_shuttingDown) {
    try {
      if (_errorHandler(error, stack)) return;
    } catch (...) {
      // A failing handler must not take the loop down; fall through to stderr.
    }
  }
  std::fprintf(stderr, "Uncaught error: %s\n", describeException(error).c_str());
}

WorkerPool& EventLoop::workers() {
  if (!_workers) {
    // Between 2 and 4 threads: 8 cores give 4, and a count of 0, which means unknown, gives 2.
    const auto n = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, 4);
    _workers = std::make_unique<WorkerPool>(n);
  }
  return *_workers;
}

std::shared_ptr<detail::TimerEntry> EventLoop::scheduleTimer(Clock::Monotonic delay, Clock::Monotonic period,
                                                             Task callback) {
  auto entry = std::make_shared<detail::TimerEntry>();
  // A negative delay counts as zero: the timer is due at once but still waits for its turn in a
  // step.
  entry->due = _clock->monotonic() + std::max(delay, Clock::Monotonic{0});
  entry->seq = _timerSeq++;
  entry->period = period;
  entry->callback = std::move(callback);
  _timers.push(entry);
  return entry;
}

std::size_t EventLoop::pendingTimerCount() const noexcept {
  // Counts cancelled entries not yet dropped as well; callers use it as an upper bound.
  return _timers.size();
}

void EventLoop::runTask(Task& task) noexcept {
  try {
    task();
  } catch (...) {
    reportUncaught(std::current_exception());
  }
}

void EventLoop::drainMicrotasks() {
  // Microtasks posted by a microtask run in this same drain, before any task or timer.
  while (!_microtasks.empty()) {
    Task task = std::move(_microtasks.front());
    _microtasks.pop_front();
    runTask(task);
  }
}

bool EventLoop::takeForeignPosts() {
  // Most steps find nothing from other threads: skip the lock then.
  if (!_hasForeign.load(std::memory_order_acquire)) return false;
  std::vector<Task> foreign;
  {
    std::lock_guard lock(_foreignMutex);
    foreign.swap(_foreign);
    _hasForeign.store(false, std::memory_order_relaxed);
  }
  for (auto& t : foreign) _tasks.push_back(std::move(t));
  // The tasks have been moved from, but the vector keeps its size, so this still tells whether any
  // came in.
  return !foreign.empty();
}

void EventLoop::dropCancelledTimers() {
  while (!_timers.empty() && _timers.top()->cancelled) _timers.pop();
}

std::optional<Clock::Monotonic> EventLoop::nextTimerDue() {
  // Only cancelled timers at the top are dropped; those further down stay until they get there.
  dropCancelledTimers();
  if (_timers.empty()) return std::nullopt;
  return _timers.top()->due;
}

bool EventLoop::fireNextDueTimer() {
  auto due = nextTimerDue();
  if (!due || *due > _clock->monotonic()) return false;
  auto entry = _timers.top();
  _timers.pop();
  // Run a moved-out callback: the timer may be cancelled (and its callback
  // released) from inside its own tick.
  Task callback = std::move(entry->callback);
  entry->fired = true;
  ++entry->ticks;
  runTask(callback);
  if (entry->period > Clock::Monotonic{0} && !entry->cancelled) {
    entry->callback = std::move(callback);
    // Counts from the planned time, so lateness doesn't add up: with a period of 100 ms, a tick
    // due at 100 that runs at 130 is next due at 200, not 230. After a long stall, missed ticks
    // follow one by one.
    entry->due += entry->period;
    entry->seq = _timerSeq++;
    _timers.push(entry);
  }
  drainMicrotasks();
  return true;
}

bool EventLoop::runOneStep() {
  drainMicrotasks();
  takeForeignPosts();
  if (!_tasks.empty()) {
    Task task = std::move(_tasks.front());
    _tasks.pop_front();
    runTask(task);
    drainMicrotasks();
    return true;
  }
  return fireNextDueTimer();
}

void EventLoop::runUntilIdle() {
  while (runOneStep()) {
  }
}

void EventLoop::advanceTo(Clock::Monotonic target) {
  auto& fake = static_cast<FakeClock&>(*_clock);
  runUntilIdle();
  for (;;) {
    auto due = nextTimerDue();
    if (!due || *due > target) break;
    // Time stops at each due timer, so its callback reads its own due time. Advancing a new clock
    // by 25 ms with a 10 ms periodic timer fires at 10 and 20, then ends at 25. The max keeps an
    // overdue timer from turning time back.
    fake._elapsed = std::max(fake._elapsed, *due);
    runUntilIdle();
  }
  fake._elapsed = target;
  runUntilIdle();
}

void EventLoop::waitForWork(bool forever) {
  std::unique_lock lock(_foreignMutex);
  auto ready = [this] { return _quit || !_foreign.empty(); };
  // Checked under the lock, so a post made after the last step is seen here and not slept through.
  if (ready()) return;
  auto due = nextTimerDue();
  if (_clock->isRealTime() && due) {
    const auto wait = *due - _clock->monotonic();
    if (wait > Clock::Monotonic{0}) _foreignCv.wait_for(lock, wait, ready);
  } else if (forever) {
    _foreignCv.wait(lock, ready);
  }
}

void EventLoop::run() {
  for (;;) {
    runUntilIdle();
    {
      std::lock_guard lock(_foreignMutex);
      if (_quit) {
        // Cleared so that the loop can be run again. The check follows runUntilIdle(), so work
        // already queued is done before run() returns.
        _quit = false;
        return;
      }
    }
    waitForWork(true);
    if (_wakeUpHook) _wakeUpHook();
  }
}

bool EventLoop::runUntil(const std::function<bool()>& done) {
  for (;;) {
    runUntilIdle();
    if (done()) return true;
    std::unique_lock lock(_foreignMutex);
    const bool timersCanHelp = _clock->isRealTime() && nextTimerDue().has_value();
    // Nothing is left that could change the answer: no post from another thread, no KeepAlive
    // announcing one and no real timer. Waiting would never end.
    if (_foreign.empty() && _keepAlive == 0 && !timersCanHelp) return false;
    auto ready = [this] { return _quit || !_foreign.empty() || _keepAlive == 0; };
    if (timersCanHelp) {
      const auto wait = *nextTimerDue() - _clock->monotonic();
      if (wait > Clock::Monotonic{0}) _foreignCv.wait_for(lock, wait, ready);
    } else {
      // The end of the last KeepAlive also wakes this wait, so the next round can give up with
      // false.
      _foreignCv.wait(lock, ready);
    }
    const bool quitting = std::exchange(_quit, false);
    lock.unlock();
    if (_wakeUpHook) _wakeUpHook();
    if (quitting) return done();
  }
}

// Tells runUntil() that a result is still to come from elsewhere. The count shares the lock of the
// foreign posts, because the waiting loop checks both together.
EventLoop::KeepAlive::KeepAlive(EventLoop& loop) : _loop(&loop) {
  std::lock_guard lock(_loop->_foreignMutex);
  ++_loop->_keepAlive;
}

EventLoop::KeepAlive::~KeepAlive() {
  if (_loop == nullptr) return;
  {
    std::lock_guard lock(_loop->_foreignMutex);
    --_loop->_keepAlive;
  }
  _loop->_foreignCv.notify_one();
}

}  // namespace tk

#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "toolkit/async/event_loop.hpp"
#include "toolkit/async/unique_function.hpp"

namespace tk {

// Thrown into nobody: used only to describe misuse of a completer.
class FutureAlreadyCompleted : public std::logic_error {
 public:
  FutureAlreadyCompleted() : std::logic_error("future already completed") {}
};

namespace detail {

struct Unit {};
template <class T>
using Stored = std::conditional_t<std::is_void_v<T>, Unit, T>;

// Resumes a suspended coroutine from a queued task; destroys it instead if the
// task is dropped unrun (a loop shutting down), so no frame is ever leaked.
class ResumeHandle {
 public:
  explicit ResumeHandle(std::coroutine_handle<> h) : _h(h) {}
  ResumeHandle(ResumeHandle&& o) noexcept : _h(std::exchange(o._h, {})) {}
  ResumeHandle& operator=(ResumeHandle&&) = delete;
  ~ResumeHandle() {
    if (_h) _h.destroy();
  }
  void operator()() { std::exchange(_h, {}).resume(); }

 private:
  std::coroutine_handle<> _h;
};

// What a future and its producer (a coroutine or a completer) share. Lives on the
// loop's thread only.
class StateBase {
 public:
  StateBase() : _loop(&EventLoop::current()) {}
  StateBase(const StateBase&) = delete;
  StateBase& operator=(const StateBase&) = delete;

  virtual ~StateBase() {
    if (_error && !_observed) _loop->reportUncaught(_error);
  }

  bool isDone() const noexcept { return _done; }
  bool hasError() const noexcept { return _error != nullptr; }
  std::exception_ptr error() const noexcept { return _error; }
  void markObserved() noexcept { _observed = true; }
  EventLoop& loop() const noexcept { return *_loop; }

  // Nearly every state has one waiter or one callback: the first of each is
  // kept inline, the rest (in order) in a vector.
  void addWaiter(std::coroutine_handle<> h) {
    if (!_firstWaiter) {
      _firstWaiter = h;
    } else {
      _waiters.push_back(h);
    }
  }
  void addCallback(UniqueFunction<void()> fn) {
    if (_done) {
      _loop->postMicrotask(std::move(fn));
    } else if (!_firstCallback) {
      _firstCallback = std::move(fn);
    } else {
      _callbacks.push_back(std::move(fn));
    }
  }

  // Completers count themselves here; the last one gone uncompleted abandons.
  void addProducer() noexcept { ++_producers; }
  void dropProducer() noexcept {
    if (--_producers == 0) abandon();
  }

  void setError(std::exception_ptr e) {
    if (_done) throw FutureAlreadyCompleted();
    _error = std::move(e);
    finish();
  }

  // The producer is gone without completing: nobody can ever resume the waiters,
  // so their frames are destroyed (running their destructors) instead of leaked.
  void abandon() noexcept {
    if (_done) return;
    auto first = std::exchange(_firstWaiter, nullptr);
    auto waiters = std::move(_waiters);
    _firstCallback = nullptr;
    _callbacks.clear();
    if (first) first.destroy();
    for (auto h : waiters) h.destroy();
  }

 protected:
  void finish() {
    _done = true;
    if (_firstWaiter) _loop->postMicrotask(ResumeHandle(std::exchange(_firstWaiter, nullptr)));
    for (auto h : _waiters) _loop->postMicrotask(ResumeHandle(h));
    _waiters.clear();
    if (_firstCallback) _loop->postMicrotask(std::exchange(_firstCallback, nullptr));
    for (auto& fn : _callbacks) _loop->postMicrotask(std::move(fn));
    _callbacks.clear();
  }

 private:
  EventLoop* _loop;
  std::coroutine_handle<> _firstWaiter;
  std::vector<std::coroutine_handle<>> _waiters;
  UniqueFunction<void()> _firstCallback;
  std::vector<UniqueFunction<void()>> _callbacks;
  int _producers = 0;
  std::exception_ptr _error;
  bool _done = false;
  bool _observed = false;
};

template <class T>
class State final : public StateBase {
 public:
  template <class... A>
  void setValue(A&&... args) {
    if (isDone()) throw FutureAlreadyCompleted();
    _value.emplace(std::forward<A>(args)...);
    finish();
  }
  // Precondition: done. Rethrows the error if there is one.
  const Stored<T>& get() {
    markObserved();
    if (hasError()) std::rethrow_exception(error());
    return *_value;
  }

 private:
  std::optional<Stored<T>> _value;
};

}  // namespace detail
}  // namespace tk

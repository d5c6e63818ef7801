#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

#include "toolkit/async/detail/future_state.hpp"

namespace tk {

template <class T>
class Future;

namespace detail {

template <class T>
class PromiseBase {
 public:
  PromiseBase() : _state(std::make_shared<State<T>>()) {}
  PromiseBase(const PromiseBase&) = delete;
  PromiseBase& operator=(const PromiseBase&) = delete;
  // Destroyed before completing means destroyed while suspended: whoever waits
  // on this coroutine would wait forever, so they go too.
  ~PromiseBase() { _state->abandon(); }

  Future<T> get_return_object() noexcept;
  // Eager, like an async function: the body runs at once up to its first suspension.
  std::suspend_never initial_suspend() const noexcept { return {}; }
  std::suspend_never final_suspend() const noexcept { return {}; }
  void unhandled_exception() { _state->setError(std::current_exception()); }

 protected:
  std::shared_ptr<State<T>> _state;
};

template <class T>
class Promise : public PromiseBase<T> {
 public:
  template <class V>
    requires std::is_convertible_v<V&&, T>
  void return_value(V&& value) {
    this->_state->setValue(std::forward<V>(value));
  }
};

template <>
class Promise<void> : public PromiseBase<void> {
 public:
  void return_void() { _state->setValue(); }
};

template <class T>
struct IsTkPromise : std::false_type {};
template <class T>
struct IsTkPromise<Promise<T>> : std::true_type {};

template <class T>
class FutureAwaiter {
 public:
  explicit FutureAwaiter(std::shared_ptr<State<T>> s) : _state(std::move(s)) {}
  bool await_ready() const noexcept { return _state->isDone(); }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    // Only our own coroutines may wait: an abandoned future destroys its waiters.
    static_assert(IsTkPromise<P>::value, "tk::Future can only be awaited inside a tk::Future coroutine");
    _state->addWaiter(h);
  }
  T await_resume() {
    if constexpr (std::is_void_v<T>) {
      _state->get();
    } else {
      return _state->get();
    }
  }

 private:
  std::shared_ptr<State<T>> _state;
};

}  // namespace detail

// The result of asynchronous work: a value or an error, later. A coroutine that
// returns Future<T> starts at once and resumes on the loop; `co_await` gives the
// value or rethrows the error. Copies share one result. A future whose error
// nobody observed is reported to the loop's uncaught-error handler when its last
// copy goes away. Futures must not outlive their loop.
template <class T>
class [[nodiscard]] Future {
 public:
  using promise_type = detail::Promise<T>;
  using value_type = T;

  static Future value(detail::Stored<T> v = {}) {
    auto s = std::make_shared<detail::State<T>>();
    if constexpr (std::is_void_v<T>) {
      s->setValue();
    } else {
      s->setValue(std::move(v));
    }
    return Future(std::move(s));
  }
  static Future error(std::exception_ptr e) {
    auto s = std::make_shared<detail::State<T>>();
    s->setError(std::move(e));
    return Future(std::move(s));
  }
  template <class E>
    requires(!std::is_same_v<std::decay_t<E>, std::exception_ptr>)
  static Future error(E e) {
    return error(std::make_exception_ptr(std::move(e)));
  }

  bool isDone() const noexcept { return _state->isDone(); }
  bool hasError() const noexcept { return _state->isDone() && _state->hasError(); }
  // For tests and for code that knows the future is done: the value, or the error rethrown.
  const detail::Stored<T>& get() const {
    if (!_state->isDone()) throw std::logic_error("future not completed yet");
    return _state->get();
  }
  // Runs `fn` on the loop once this future completes (at once if it has).
  void onComplete(UniqueFunction<void()> fn) const {
    _state->markObserved();
    _state->addCallback(std::move(fn));
  }
  // Marks a possible error as handled: for work whose failure is reported elsewhere.
  void ignore() const noexcept { _state->markObserved(); }

  detail::FutureAwaiter<T> operator co_await() const noexcept { return detail::FutureAwaiter<T>(_state); }

  explicit Future(std::shared_ptr<detail::State<T>> s) : _state(std::move(s)) {}

 private:
  template <class>
  friend class Completer;
  std::shared_ptr<detail::State<T>> _state;
};

template <class T>
Future<T> detail::PromiseBase<T>::get_return_object() noexcept {
  return Future<T>(_state);
}

}  // namespace tk

#pragma once

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

#include "toolkit/async/future.hpp"

namespace tk {

// Completes a future by hand. Copies share one future. When the last copy goes
// away uncompleted, the coroutines waiting on it are destroyed, never resumed.
template <class T>
class Completer {
 public:
  Completer() : _state(std::make_shared<detail::State<T>>()) { _state->addProducer(); }
  Completer(const Completer& other) : _state(other._state) {
    if (_state) _state->addProducer();
  }
  Completer(Completer&& other) noexcept = default;
  Completer& operator=(const Completer& other) {
    if (this != &other) {
      release();
      _state = other._state;
      if (_state) _state->addProducer();
    }
    return *this;
  }
  Completer& operator=(Completer&& other) noexcept {
    if (this != &other) {
      release();
      _state = std::move(other._state);
    }
    return *this;
  }
  ~Completer() { release(); }

  Future<T> future() const { return Future<T>(_state); }
  bool isCompleted() const noexcept { return _state->isDone(); }

  template <class... A>
    requires(std::is_void_v<T> ? sizeof...(A) == 0 : std::is_constructible_v<detail::Stored<T>, A&&...>)
  void complete(A&&... value) {
    _state->setValue(std::forward<A>(value)...);
  }
  void completeError(std::exception_ptr e) { _state->setError(std::move(e)); }
  template <class E>
    requires(!std::is_same_v<std::decay_t<E>, std::exception_ptr>)
  void completeError(E e) {
    completeError(std::make_exception_ptr(std::move(e)));
  }

 private:
  void release() noexcept {
    // Moved out first: abandoning can destroy frames that hold other copies.
    if (auto state = std::move(_state)) state->dropProducer();
  }

  std::shared_ptr<detail::State<T>> _state;
};

}  // namespace tk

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
  Completer()
      : _token(std::make_shared<detail::ProducerToken<T>>(std::make_shared<detail::State<T>>())) {}

  Future<T> future() const { return Future<T>(_token->state); }
  bool isCompleted() const noexcept { return _token->state->isDone(); }

  template <class... A>
    requires(std::is_void_v<T> ? sizeof...(A) == 0 : std::is_constructible_v<detail::Stored<T>, A&&...>)
  void complete(A&&... value) {
    _token->state->setValue(std::forward<A>(value)...);
  }
  void completeError(std::exception_ptr e) { _token->state->setError(std::move(e)); }
  template <class E>
    requires(!std::is_same_v<std::decay_t<E>, std::exception_ptr>)
  void completeError(E e) {
    completeError(std::make_exception_ptr(std::move(e)));
  }

 private:
  std::shared_ptr<detail::ProducerToken<T>> _token;
};

}  // namespace tk

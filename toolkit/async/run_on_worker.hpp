#pragma once

#include <exception>
#include <type_traits>
#include <utility>

#include "toolkit/async/completer.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/async/worker_pool.hpp"

namespace tk {

// Runs blocking work on the loop's worker pool and completes on the loop with its
// result or its exception. `fn` must own everything it touches.
template <class F, class R = std::invoke_result_t<F&>>
Future<R> runOnWorker(F fn) {
  auto& loop = EventLoop::current();
  Completer<R> completer;
  auto future = completer.future();
  loop.workers().submit([&loop, fn = std::move(fn), completer = std::move(completer),
                         keepAlive = EventLoop::KeepAlive(loop)]() mutable {
    std::exception_ptr error;
    std::optional<detail::Stored<R>> value;
    try {
      if constexpr (std::is_void_v<R>) {
        fn();
        value.emplace();
      } else {
        value.emplace(fn());
      }
    } catch (...) {
      error = std::current_exception();
    }
    loop.postFromAnyThread([completer = std::move(completer), value = std::move(value), error,
                            keepAlive = std::move(keepAlive)]() mutable {
      if (error) {
        completer.completeError(error);
      } else if constexpr (std::is_void_v<R>) {
        completer.complete();
      } else {
        completer.complete(std::move(*value));
      }
    });
  });
  return future;
}

}  // namespace tk

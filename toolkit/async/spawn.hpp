#pragma once

#include "toolkit/async/future.hpp"

namespace tk {

// Fire and forget: the work goes on by itself, and its error, if any, goes to the
// loop's uncaught-error handler as soon as it happens.
template <class T>
void spawn(const Future<T>& future) {
  future.onComplete([future] {
    if (future.hasError()) {
      try {
        future.get();
      } catch (...) {
        EventLoop::current().reportUncaught(std::current_exception());
      }
    }
  });
}

}  // namespace tk

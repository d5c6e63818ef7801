#pragma once

#include <chrono>

#include "toolkit/async/completer.hpp"
#include "toolkit/async/event_loop.hpp"

namespace tk {

// Completes after `d` on the loop's clock.
inline Future<void> delay(Clock::Monotonic d) {
  Completer<void> completer;
  auto future = completer.future();
  EventLoop::current().postAfter(d, [completer]() mutable { completer.complete(); });
  return future;
}

}  // namespace tk

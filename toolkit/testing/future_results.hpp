#pragma once

#include <gtest/gtest.h>

#include <type_traits>

#include "toolkit/async/event_loop.hpp"
#include "toolkit/async/future.hpp"

// What a test reads of a future once the loop has nothing left to do.
namespace tk::testing {

// Runs the loop until idle, then gives the future's value (its error rethrown).
// A future still pending is a test failure, then throws as get() does.
template <class T>
T settle(EventLoop& loop, const Future<T>& future) {
  loop.runUntilIdle();
  EXPECT_TRUE(future.isDone()) << "the future is still pending once the loop is idle";
  if constexpr (std::is_void_v<T>) {
    future.get();
  } else {
    return future.get();
  }
}

// Runs the loop until the future is done, waiting for other threads' posts (a
// worker's job, a request in flight) without letting the clock move; then gives
// its value (its error rethrown). One that can never finish is a test failure.
template <class T>
T awaitDone(EventLoop& loop, const Future<T>& future) {
  EXPECT_TRUE(loop.runUntil([&] { return future.isDone(); })) << "the future can no longer finish";
  if constexpr (std::is_void_v<T>) {
    future.get();
  } else {
    return future.get();
  }
}

// True when the (finished) future failed with an E; false on a value or any other error.
template <class E, class T>
bool failedWith(const Future<T>& future) {
  try {
    future.get();
  } catch (const E&) {
    return true;
  } catch (...) {
    return false;
  }
  return false;
}

// failedWith, once the loop is idle.
template <class E, class T>
bool failsWith(EventLoop& loop, const Future<T>& future) {
  loop.runUntilIdle();
  return failedWith<E>(future);
}

}  // namespace tk::testing

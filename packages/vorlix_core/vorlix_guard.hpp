#pragma once

#include "toolkit/async/future.hpp"

namespace vorlix {

// Runs an SDK call so that no error reaches the caller: one thrown while
// starting the call or one its future fails with gives `fallback` instead.
// `call` is taken by value: nothing of the caller is touched after it starts.
template <class T, class Call>
tk::Future<T> guarded(Call call, T fallback) {
  try {
    co_return co_await call();
  } catch (...) {
    // Guarded calls drop their errors without a word.
  }
  co_return fallback;
}

template <class Call>
tk::Future<void> guarded(Call call) {
  try {
    co_await call();
  } catch (...) {
    // Guarded calls drop their errors without a word.
  }
}

}  // namespace vorlix

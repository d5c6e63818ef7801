#pragma once

#include "toolkit/async/completer.hpp"
#include "toolkit/async/future.hpp"

namespace platform::supabase::detail {

// Completes when `future` does, without copying its value: read it in place
// with future.get() afterwards (which rethrows its error). For answers whose
// bodies are too large to copy on every request.
template <class T>
tk::Future<void> settled(const tk::Future<T>& future) {
  if (future.isDone()) return tk::Future<void>::value();
  tk::Completer<void> completer;
  auto done = completer.future();
  future.onComplete([completer]() mutable { completer.complete(); });
  return done;
}

}  // namespace platform::supabase::detail

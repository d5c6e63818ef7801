#pragma once

#include <coroutine>

#include "toolkit/async/future.hpp"

namespace platform::supabase::detail {

// `co_await settled(future)` resumes once `future` is done without copying its
// value out: read it in place with future.get() afterwards (which rethrows its
// error). For answers whose bodies are too large to copy on every request. As
// with any tk future, a coroutine waiting on one that is abandoned is destroyed.
template <class T>
class Settled {
 public:
  explicit Settled(const tk::Future<T>& future) : _future(future) {}
  bool await_ready() const noexcept { return _future.isDone(); }
  void await_suspend(std::coroutine_handle<> handle) const { _future.onComplete(tk::detail::ResumeHandle(handle)); }
  void await_resume() const noexcept {}

 private:
  const tk::Future<T>& _future;
};

template <class T>
Settled<T> settled(const tk::Future<T>& future) {
  return Settled<T>(future);
}

}  // namespace platform::supabase::detail

#pragma once

#include <exception>
#include <functional>

#include "toolkit/base/stack_trace.hpp"

namespace tk {
class EventLoop;
class WidgetsBinding;
}  // namespace tk

namespace vorlix {

// Reports one error with its stack; called inside the toolkit's error paths.
using CrashReport = std::function<void(std::exception_ptr error, const tk::StackTrace& stack)>;

// Puts `onError` in front of the error handlers of a binding and of a loop,
// once: the report comes first (whatever it throws is swallowed), then the
// handler that was there before runs with the same error. The loop's handler
// answers what the earlier one answers, or handled when there was none. A
// binding error with no earlier binding handler goes on to the loop's earlier
// handler, as the binding would have sent it, without a second report.
class CrashHandlers {
 public:
  // False when this object installed before (nothing changes then).
  bool install(CrashReport onError, tk::WidgetsBinding* binding, tk::EventLoop* loop);
  [[nodiscard]] bool installed() const noexcept { return _installed; }

 private:
  bool _installed = false;
};

// The process's CrashHandlers over the calling thread's binding and loop:
// the first call installs, later ones do nothing.
void installCrashHandlers(CrashReport onError);

}  // namespace vorlix

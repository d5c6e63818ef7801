/*
 * Sends errors from the toolkit and the event loop through one path to the console and the crash
 * reporter. `install` registers two handlers that differ in the fatal flag they pass to `route`,
 * and `uninstall` removes them. The handlers hold a pointer to this object, so `uninstall` must
 * run before it is destroyed.
 */
#include "app/lib/domains/shared/services/error_routing.hpp"

#include <optional>
#include <string>
#include <utility>

#include "platform/crash/crash_reporter.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/exception_text.hpp"
#include "toolkit/base/logger.hpp"
#include "toolkit/base/stack_trace.hpp"
#include "toolkit/ui/error_details.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace quorvel {

ErrorRouting::ErrorRouting(std::shared_ptr<platform::CrashReporter> crashReporter)
    : _crash(std::move(crashReporter)) {}

void ErrorRouting::install(tk::WidgetsBinding& binding, tk::EventLoop& loop) {
  // These are plain pointers without ownership, kept for `uninstall`. The binding and the loop
  // must still exist when it runs.
  _binding = &binding;
  _loop = &loop;
  binding.setErrorHandler([this](const tk::ErrorDetails& details) { reportToolkitError(details); });
  loop.setUncaughtErrorHandler(
      [this](std::exception_ptr error, const tk::StackTrace& stack) { return reportUncaught(std::move(error), stack); });
}

// Null pointers are skipped and both are cleared at the end, so a call without `install`, or a
// second call, does nothing.
void ErrorRouting::uninstall() {
  if (_binding != nullptr) _binding->setErrorHandler(nullptr);
  if (_loop != nullptr) _loop->setUncaughtErrorHandler(nullptr);
  _binding = nullptr;
  _loop = nullptr;
}

void ErrorRouting::reportToolkitError(const tk::ErrorDetails& details) { route(details.exception, details.stack, true); }

bool ErrorRouting::reportUncaught(std::exception_ptr error, const tk::StackTrace& stack) {
  route(error, stack, false);
  return true;
}

void ErrorRouting::route(const std::exception_ptr& error, const tk::StackTrace& stack, bool fatal) {
  const std::string text = tk::describeException(error);
  // The console line comes before the reporter test, so errors are still visible when no reporter
  // was given.
  tk::Log::console("[Errors] {} error: {}", fatal ? "fatal" : "uncaught", text);
  if (!_crash) return;
  std::string frames = stack.toString();
  // An empty trace is passed as no stack at all, not as an empty text.
  _crash->recordError({.error = text,
                       .stack = frames.empty() ? std::nullopt : std::optional(std::move(frames)),
                       .fatal = fatal});
}

}  // namespace quorvel

/*
 * Chains a report in front of the handlers already set on a binding and on a loop. install reads
 * the old handlers, wraps them in lambdas that share one report, and sets those;
 * installCrashHandlers does this for the current binding and loop through one static object.
 */
#include "packages/vorlix_analytics/src/crash_handlers.hpp"

#include <memory>

#include "toolkit/async/event_loop.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace vorlix {

namespace crash_handlers_detail {

void reportSwallowing(const CrashReport& onError, const std::exception_ptr& error, const tk::StackTrace& stack) {
  try {
    onError(error, stack);
  } catch (...) {
    // The report must never keep the app's own handlers from running.
  }
}

}  // namespace crash_handlers_detail

bool CrashHandlers::install(CrashReport onError, tk::WidgetsBinding* binding, tk::EventLoop* loop) {
  if (_installed) return false;
  // Set before the pointers are looked at, so a call with neither binding nor loop also uses up
  // the one install.
  _installed = true;
  auto report = std::make_shared<CrashReport>(std::move(onError));
  // Read before the loop gets its new handler below; otherwise the binding's lambda would fall
  // through to that one and report the error twice.
  tk::EventLoop::UncaughtErrorHandler earlierLoop = loop != nullptr ? loop->uncaughtErrorHandler() : nullptr;
  if (binding != nullptr) {
    binding->setErrorHandler([report, earlier = binding->errorHandler(), earlierLoop](const tk::ErrorDetails& details) {
      crash_handlers_detail::reportSwallowing(*report, details.exception, details.stack);
      if (earlier) {
        earlier(details);
      } else if (earlierLoop) {
        earlierLoop(details.exception, details.stack);
      }
    });
  }
  if (loop != nullptr) {
    loop->setUncaughtErrorHandler([report, earlierLoop](std::exception_ptr error, const tk::StackTrace& stack) {
      crash_handlers_detail::reportSwallowing(*report, error, stack);
      return earlierLoop ? earlierLoop(std::move(error), stack) : true;
    });
  }
  return true;
}

void installCrashHandlers(CrashReport onError) {
  static CrashHandlers handlers;
  handlers.install(std::move(onError), tk::WidgetsBinding::instanceOrNull(), tk::EventLoop::currentOrNull());
}

}  // namespace vorlix

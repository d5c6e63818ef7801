#pragma once

#include <exception>
#include <memory>


namespace platform {
class CrashReporter;
}
namespace tk {
class EventLoop;
class StackTrace;
class WidgetsBinding;
struct ErrorDetails;
}  // namespace tk

namespace quorvel {

// Where the errors nobody caught go: the toolkit's (a failed build or frame
// callback) are recorded as fatal, the loop's (a failed task, an un-awaited
// future) as non-fatal and handled. Once ready, the SDK's analytics puts its
// own report in front of these handlers.
class ErrorRouting {
 public:
  explicit ErrorRouting(std::shared_ptr<platform::CrashReporter> crashReporter);
  ErrorRouting(const ErrorRouting&) = delete;
  ErrorRouting& operator=(const ErrorRouting&) = delete;

  // Becomes the binding's and the loop's error handler.
  void install(tk::WidgetsBinding& binding, tk::EventLoop& loop);
  // Puts back the toolkit's defaults on what `install` took.
  void uninstall();

  // Recorded as fatal, with the stack it was reported from.
  void reportToolkitError(const tk::ErrorDetails& details);
  // Recorded as non-fatal; answers that the error was handled.
  bool reportUncaught(std::exception_ptr error, const tk::StackTrace& stack);

 private:
  void route(const std::exception_ptr& error, const tk::StackTrace& stack, bool fatal);

  std::shared_ptr<platform::CrashReporter> _crash;
  tk::WidgetsBinding* _binding = nullptr;
  tk::EventLoop* _loop = nullptr;
};

}  // namespace quorvel

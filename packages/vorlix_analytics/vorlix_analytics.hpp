#pragma once

#include <exception>
#include <string>
#include <vector>

#include "packages/vorlix_analytics/src/replay_reporter.hpp"
#include "packages/vorlix_core/vorlix_init_result.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/base/stack_trace.hpp"

namespace vorlix {

// The app's side of the SDK's analytics, through
// VorlixAnalyticsPlatform::instance(): initialization with crash reporting
// and session replay, screen views, and the app's errors with their stacks.
// Once analytics is ready it starts the replay mask reporter and puts its
// error report in front of the app's error handlers. No call ever fails.
class VorlixAnalytics {
 public:
  static VorlixAnalytics& instance();

  // Method "initialize" {"crashReporting": true, "sessionReplay": true};
  // status unknown on any failure. When ready: starts the mask reporter,
  // keeps `inAppPackages` and installs the crash handlers.
  tk::Future<VorlixInitResult> initialize(std::vector<std::string> inAppPackages = {});
  // Method "screen" {"name"}.
  tk::Future<void> screen(std::string name);
  // Method "recordBridgedError" with {"fatal": false, "type", "message", "frames"}.
  tk::Future<void> recordError(std::exception_ptr error, const tk::StackTrace& stack);

  // The packages whose frames count as the app's own (empty: all but the
  // toolkit's and the SDK's).
  [[nodiscard]] const std::vector<std::string>& inAppPackages() const noexcept { return _inAppPackages; }
  [[nodiscard]] ReplayMaskReporter& replayMaskReporter() noexcept { return _reporter; }

  // The bridged error map of an error and its stack.
  static tk::EncodableMap bridgedError(const std::exception_ptr& error, const tk::StackTrace& stack,
                                       const std::vector<std::string>& inAppPackages);

 private:
  VorlixAnalytics();

  std::vector<std::string> _inAppPackages;
  ReplayMaskReporter _reporter;
};

}  // namespace vorlix

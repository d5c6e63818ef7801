#pragma once

#include <string>

#include "packages/vorlix_core/vorlix_init_result.hpp"
#include "toolkit/async/future.hpp"

namespace vorlix {

// The SDK's analytics part (crash reporting, session replay, screen views),
// over the method channel "vorlix_analytics". Neither call ever fails.
class VorlixAnalytics {
 public:
  static constexpr const char* kChannelName = "vorlix_analytics";

  virtual ~VorlixAnalytics() = default;

  // Method "initialize" {"crashReporting": true, "sessionReplay": true};
  // status unknown on any failure.
  virtual tk::Future<VorlixInitResult> initialize() = 0;
  // Method "screen" {"name"}: one screen view.
  virtual tk::Future<void> screen(std::string name) = 0;
};

}  // namespace vorlix

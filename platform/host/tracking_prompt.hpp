#pragma once

#include "toolkit/async/future.hpp"

namespace platform::host {

// The host's own dialog for the tracking question: true when the user allows
// tracking, false when they ask the app not to track. Fails when it could not
// be shown.
class TrackingPrompt {
 public:
  TrackingPrompt() = default;
  TrackingPrompt(const TrackingPrompt&) = delete;
  TrackingPrompt& operator=(const TrackingPrompt&) = delete;
  virtual ~TrackingPrompt() = default;

  virtual tk::Future<bool> ask() = 0;
};

}  // namespace platform::host

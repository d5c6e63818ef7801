#pragma once

#include <optional>
#include <string>

#include "toolkit/async/future.hpp"

namespace platform::ads {

// The Meta app-event SDK, as the app uses it.
class MetaAppEvents {
 public:
  MetaAppEvents() = default;
  MetaAppEvents(const MetaAppEvents&) = delete;
  MetaAppEvents& operator=(const MetaAppEvents&) = delete;
  virtual ~MetaAppEvents() = default;

  // The SDK's automatic app events (installs, activations); turning them on starts it.
  virtual tk::Future<void> setAutoLogAppEventsEnabled(bool enabled) = 0;
  // Whether the SDK may use the advertising identifier.
  virtual tk::Future<void> setAdvertiserTracking(bool enabled) = 0;
  virtual tk::Future<void> logEvent(std::string name) = 0;
  // The identifier the SDK gives this installation.
  virtual tk::Future<std::optional<std::string>> getAnonymousId() = 0;
};

}  // namespace platform::ads

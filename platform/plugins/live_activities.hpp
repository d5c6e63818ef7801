#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "toolkit/async/future.hpp"
#include "toolkit/channels/encodable_value.hpp"

namespace platform::plugins {

// The host's live activities. An activity's data map is kept in the app-group
// store, one entry per key, where the widgets extension reads it.
class LiveActivities {
 public:
  struct InitOptions {
    // The app group shared with the widgets extension.
    std::string appGroupId;
    // The scheme of the links an activity opens; none for no links.
    std::optional<std::string> urlScheme;
    bool requireNotificationPermission = true;
  };

  struct CreateOptions {
    // The activity goes with the app when the app is terminated.
    bool removeWhenAppIsKilled = false;
    // After this long the system shows the activity as outdated; none: never.
    std::optional<std::chrono::seconds> staleIn;
  };

  LiveActivities() = default;
  LiveActivities(const LiveActivities&) = delete;
  LiveActivities& operator=(const LiveActivities&) = delete;
  virtual ~LiveActivities() = default;

  virtual tk::Future<void> init(InitOptions options) = 0;
  // Starts an activity under `activityId` (a UUID) showing `data`; completes
  // with the id the host keeps it under.
  virtual tk::Future<std::string> createActivity(std::string activityId, tk::EncodableMap data,
                                                 CreateOptions options) = 0;
  // Replaces the activity's data, without alerting the user.
  virtual tk::Future<void> updateActivity(std::string activityId, tk::EncodableMap data) = 0;
  virtual tk::Future<void> endActivity(std::string activityId) = 0;
  // Ends every activity of the app.
  virtual tk::Future<void> endAllActivities() = 0;
};

}  // namespace platform::plugins

#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/lib/domains/shared/contracts/json_serializable.hpp"
#include "platform/plugins/live_activities.hpp"

namespace quorvel {

// The host's live activities for the focus mode's activity. `data` is the
// focus engine's map (kind, mode, tag, subtitle, ended, isCountUp, endDate,
// startDate, sessionIndex, sessionTotal), a JSON object; the host keeps each
// entry in the app-group store where the widgets extension reads it.
//
// Every operation catches its own failures, prints "[LiveActivity] <operation>
// failed: " with the error and gives a neutral result. Only start and endAll
// initialize the facility first (once it succeeded, never again).
//
// A process-wide instance, as the system has it, whose facility is set at
// start-up; tests build their own.
class LiveActivityService {
 public:
  using UuidGenerator = std::function<std::string()>;

  static LiveActivityService& instance();
  // The build setting QUORVEL_APP_GROUP, shared with the widgets extension.
  static std::string_view defaultAppGroup();

  // Without a facility every operation fails (and is printed) until one is set.
  explicit LiveActivityService(std::shared_ptr<platform::plugins::LiveActivities> facility = nullptr,
                               UuidGenerator uuidGenerator = nullptr,
                               std::string appGroupId = std::string{defaultAppGroup()});
  LiveActivityService(const LiveActivityService&) = delete;
  LiveActivityService& operator=(const LiveActivityService&) = delete;

  void setLiveActivities(std::shared_ptr<platform::plugins::LiveActivities> facility);

  // A new activity under a fresh random (version 4) UUID, removed when the app
  // is terminated, never stale; its id, or nothing when it could not start.
  tk::Future<std::optional<std::string>> start(Json data);
  // Replaces the activity's data, without alert.
  tk::Future<void> update(std::string id, Json data);
  tk::Future<void> end(std::string id);
  // Ends every activity of the app.
  tk::Future<void> endAll();

  [[nodiscard]] bool isInitialized() const;

 private:
  struct State;

  static tk::Future<void> _ensureInit(std::shared_ptr<State> state);

  std::shared_ptr<State> _state;
};

}  // namespace quorvel

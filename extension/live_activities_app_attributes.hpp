#pragma once

#include <string>
#include <string_view>
#include <tl/expected.hpp>

#include "platform/ios/uuid.hpp"
#include "toolkit/base/json.hpp"

namespace widgets {

// The focus activity's attributes, shared by name and coded form with the
// host's live-activities plug-in that starts the activity. Only the id
// travels; what the activity shows lies in the app-group store under keys
// made from it.
struct LiveActivitiesAppAttributes {
  static constexpr std::string_view typeName = "LiveActivitiesAppAttributes";

  // Carries nothing: updates only tell the system to render again.
  struct ContentState {
    static tl::expected<ContentState, std::string> decode(const nlohmann::json& coded);
    [[nodiscard]] nlohmann::json encode() const { return nlohmann::json::object(); }
    friend bool operator==(const ContentState&, const ContentState&) = default;
  };

  // A fresh random id.
  LiveActivitiesAppAttributes() : id{ios::Uuid::random()} {}
  explicit LiveActivitiesAppAttributes(ios::Uuid activityId) : id{activityId} {}

  // {"id": "<UUID>"}; the id in either case.
  static tl::expected<LiveActivitiesAppAttributes, std::string> decode(const nlohmann::json& coded);
  [[nodiscard]] nlohmann::json encode() const { return {{"id", id.uuidString()}}; }

  ios::Uuid id;
};

}  // namespace widgets

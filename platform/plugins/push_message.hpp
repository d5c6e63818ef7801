#pragma once

#include <optional>
#include <string>

#include "toolkit/base/json.hpp"
#include "toolkit/channels/encodable_value.hpp"

namespace platform::plugins {

// A push as the app receives it: its custom data and, for a push the device
// shows, the notification part.
struct PushMessage {
  struct Notification {
    std::optional<std::string> title;
    std::optional<std::string> body;
    friend bool operator==(const Notification&, const Notification&) = default;
  };

  std::optional<std::string> messageId;
  nlohmann::ordered_json data = nlohmann::ordered_json::object();
  std::optional<Notification> notification;

  // {"messageId"?, "data": {...}, "notification"?: {"title"?, "body"?}}.
  [[nodiscard]] tk::EncodableValue toEncodable() const;
  // Throws std::invalid_argument for a value of another shape.
  static PushMessage fromEncodable(const tk::EncodableValue& value);

  friend bool operator==(const PushMessage&, const PushMessage&) = default;
};

}  // namespace platform::plugins

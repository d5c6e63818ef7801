#pragma once

#include <vector>

#include "frameworks/vorlix_notifications/in_app_message.hpp"
#include "platform/sdk_core/vorlix_core_types.hpp"
#include "toolkit/channels/encodable_value.hpp"

namespace vorlix::native {

// The framework's values as the channel carries them to the app.
class NotificationsChannelMaps {
 public:
  NotificationsChannelMaps() = delete;

  // {"status"} and, when unavailable, {"reason": "disabled"}.
  static tk::EncodableMap initResult(const VorlixInitResult& result);
  // The message's JSON keys and texts; absent texts and an absent button
  // list are left out, an empty button list stays an empty list.
  static tk::EncodableMap message(const InAppMessage& message);
  static tk::EncodableList messages(const std::vector<InAppMessage>& messages);
};

}  // namespace vorlix::native

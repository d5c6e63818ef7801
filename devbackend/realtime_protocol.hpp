#pragma once

#include <optional>
#include <string_view>

namespace devbackend {

// The frame shape a realtime connection speaks, chosen by the `vsn` query
// parameter of its WebSocket address: 1.0.0 sends JSON objects
// {topic, event, payload, ref, join_ref}, 2.0.0 JSON arrays
// [join_ref, ref, topic, event, payload].
enum class RealtimeProtocol { objects, arrays };

// Absent means 1.0.0; an unknown version is refused.
inline std::optional<RealtimeProtocol> realtimeProtocolFor(std::optional<std::string_view> vsn) {
  if (!vsn || *vsn == "1.0.0") return RealtimeProtocol::objects;
  if (*vsn == "2.0.0") return RealtimeProtocol::arrays;
  return std::nullopt;
}

}  // namespace devbackend

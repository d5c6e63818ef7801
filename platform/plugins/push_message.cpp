/*
 * Converts a push message to and from the map form used on channels. Writing leaves out absent
 * optional parts, while reading takes a missing key and a null alike as absent. Any other mismatch
 * throws, and the error prints the whole message even when the fault lies in a nested field.
 */
#include "platform/plugins/push_message.hpp"

#include <stdexcept>

namespace platform::plugins {

namespace {

std::invalid_argument malformedPushMessage(const tk::EncodableValue& value, const std::string& why) {
  return std::invalid_argument("push message " + value.debugString() + ": " + why);
}

// Reads an optional text from map; whole serves just for the error, so a bad title inside the
// notification is still reported with its full message.
std::optional<std::string> pushMessageText(const tk::EncodableMap& map, const char* key, const tk::EncodableValue& whole) {
  const auto* value = map.find(key);
  if (value == nullptr || value->isNull()) return std::nullopt;
  auto text = value->asString();
  if (!text) throw malformedPushMessage(whole, std::string(key) + " is not a text");
  return text;
}

}  // namespace

tk::EncodableValue PushMessage::toEncodable() const {
  tk::EncodableMap map;
  if (messageId) map.insertOrAssign("messageId", *messageId);
  // Written even when there is no custom data, unlike the optional keys around it.
  map.insertOrAssign("data", tk::EncodableValue::fromJson(data));
  if (notification) {
    tk::EncodableMap part;
    if (notification->title) part.insertOrAssign("title", *notification->title);
    if (notification->body) part.insertOrAssign("body", *notification->body);
    // A notification with neither title nor body is still written, as an empty map, so that it
    // reads back as present instead of absent.
    map.insertOrAssign("notification", std::move(part));
  }
  return map;
}

PushMessage PushMessage::fromEncodable(const tk::EncodableValue& value) {
  const auto* map = value.getIf<tk::EncodableMap>();
  if (map == nullptr) throw malformedPushMessage(value, "not a map");
  PushMessage message;
  message.messageId = pushMessageText(*map, "messageId", value);
  // Without data the message keeps its default, an empty object.
  if (const auto* data = map->find("data"); data != nullptr && !data->isNull()) {
    auto json = data->toJson();
    if (!json || !json->is_object()) throw malformedPushMessage(value, "data is not a map of texts to values");
    message.data = std::move(*json);
  }
  if (const auto* part = map->find("notification"); part != nullptr && !part->isNull()) {
    const auto* fields = part->getIf<tk::EncodableMap>();
    if (fields == nullptr) throw malformedPushMessage(value, "notification is not a map");
    message.notification = Notification{pushMessageText(*fields, "title", value), pushMessageText(*fields, "body", value)};
  }
  return message;
}

}  // namespace platform::plugins

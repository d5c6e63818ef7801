/*
 * Turns the framework's init results and in-app messages into the maps and lists sent over the
 * channel. messages() converts one message at a time through message(), which builds the content
 * map first, with buttonMap() for its buttons, and then wraps it with the ids. Enum values travel
 * as their toString() text, optional texts go through putText().
 */
#include "plugins/vorlix_notifications/notifications_channel_maps.hpp"

#include <string>

namespace vorlix::native {

namespace notifications_channel_maps_detail {

// An absent text leaves no key, rather than a null value; a text that is present but empty is
// still written.
void putText(tk::EncodableMap& map, const char* key, const std::optional<std::string>& text) {
  if (text) map.insertOrAssign(key, *text);
}

tk::EncodableMap buttonMap(const InAppButton& button) {
  tk::EncodableMap map{{"label", button.label}, {"action", toString(button.action)}};
  putText(map, "url", button.url);
  return map;
}

}  // namespace notifications_channel_maps_detail

namespace ncmd = notifications_channel_maps_detail;

tk::EncodableMap NotificationsChannelMaps::initResult(const VorlixInitResult& result) {
  switch (result.status) {
    case VorlixInitStatus::ready:
      return {{"status", "ready"}};
    case VorlixInitStatus::notConfigured:
      return {{"status", "notConfigured"}};
    case VorlixInitStatus::unavailable:
      // The reason is fixed here, not read from the result.
      return {{"status", "unavailable"}, {"reason", "disabled"}};
    case VorlixInitStatus::unknown:
      break;
  }
  // Reached for unknown and for a value outside the enum, so the app still gets a status.
  return {{"status", "unknown"}};
}

tk::EncodableMap NotificationsChannelMaps::message(const InAppMessage& message) {
  tk::EncodableMap content;
  ncmd::putText(content, "title", message.content.title);
  ncmd::putText(content, "body", message.content.body);
  ncmd::putText(content, "imageUrl", message.content.imageUrl);
  ncmd::putText(content, "deeplink", message.content.deeplink);
  if (message.content.buttons) {
    tk::EncodableList buttons;
    for (const auto& button : *message.content.buttons) buttons.emplace_back(ncmd::buttonMap(button));
    content.insertOrAssign("buttons", std::move(buttons));
  }
  return {{"id", message.id},
          {"campaignId", message.campaignId},
          {"deliveryId", message.deliveryId},
          {"channel", toString(message.channel)},
          {"format", toString(message.format)},
          {"content", std::move(content)}};
}

// Keeps the order of the input; no messages give an empty list.
tk::EncodableList NotificationsChannelMaps::messages(const std::vector<InAppMessage>& messages) {
  tk::EncodableList list;
  list.reserve(messages.size());
  for (const auto& message : messages) list.emplace_back(NotificationsChannelMaps::message(message));
  return list;
}

}  // namespace vorlix::native

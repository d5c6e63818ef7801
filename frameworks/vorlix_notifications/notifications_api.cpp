/*
 * Fetches pending messages, reports what happened to a delivery and forwards automation events to
 * the core's analytics. The two backend calls send through the client that requireClient returns.
 * trackEvent needs that client only as proof of configuration: it sends through VorlixCore::track
 * whatever coreEvent makes of the event.
 */
#include "frameworks/vorlix_notifications/notifications_api.hpp"

#include "frameworks/vorlix_notifications/in_app_message_list.hpp"
#include "frameworks/vorlix_notifications/vorlix_notifications_error.hpp"
#include "platform/sdk_core/vorlix_core.hpp"
#include "toolkit/base/json.hpp"

namespace vorlix::native {

namespace notifications_api_detail {

std::shared_ptr<ClientApi> requireClient() {
  auto client = VorlixCore::client();
  if (!client) throw VorlixNotificationsError(VorlixNotificationsError::Code::notConfigured);
  return client;
}

}  // namespace notifications_api_detail

tk::Future<std::vector<InAppMessage>> NotificationsApi::fetchPendingMessages() {
  // The shared pointer lives in the coroutine, which keeps the client alive across the wait.
  auto client = notifications_api_detail::requireClient();
  const auto body = co_await client->request(kMessagesPath, "GET", std::nullopt, {});
  co_return decodeInAppMessageList(body);
}

tk::Future<void> NotificationsApi::track(std::string deliveryId, TrackEvent event, std::optional<int> buttonIndex) {
  auto client = notifications_api_detail::requireClient();
  nlohmann::ordered_json body{{"deliveryId", std::move(deliveryId)}, {"event", toString(event)}};
  // Tests for presence, not value, so index 0 is sent; without an index the field is left out
  // rather than null.
  if (buttonIndex) body["buttonIndex"] = *buttonIndex;
  co_await client->requestVoid(kTrackPath, "POST", body.dump(), {});
}

tk::Future<void> NotificationsApi::trackEvent(AutomationEvent event, std::optional<std::string> eventName,
                                              std::optional<Properties> properties) {
  // Not configured fails even for an event that maps to nothing.
  notifications_api_detail::requireClient();
  // An event that maps to nothing completes normally.
  if (auto core = coreEvent(event, eventName, properties)) VorlixCore::track(std::move(core->name), std::move(core->props));
  // Makes this function a coroutine, as it awaits nothing.
  co_return;
}

std::optional<NotificationsApi::CoreEvent> NotificationsApi::coreEvent(AutomationEvent event,
                                                                       const std::optional<std::string>& eventName,
                                                                       const std::optional<Properties>& properties) {
  std::string name;
  switch (event) {
    // A purchase keeps its fixed name even when eventName is given.
    case AutomationEvent::purchase: name = "purchase"; break;
    case AutomationEvent::customEvent:
      // A custom event has no other name to go by, so without one it is not forwarded.
      if (!eventName) return std::nullopt;
      name = *eventName;
      break;
    case AutomationEvent::appOpen:
    case AutomationEvent::appBackground:
    case AutomationEvent::pushOptIn:
    case AutomationEvent::sessionStart: return std::nullopt;
  }
  // Absent properties stay absent, while an empty map becomes empty props.
  std::optional<AnalyticsProps> props;
  if (properties) {
    props.emplace();
    for (const auto& [key, value] : *properties) props->emplace(key, AnalyticsValue(value));
  }
  return CoreEvent{std::move(name), std::move(props)};
}

}  // namespace vorlix::native

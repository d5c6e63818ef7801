/*
 * Connects push messaging to the host in two ways. Questions go over the method channel through
 * coroutines that own a copy of it, wait for the answer and decode it. Refreshed tokens, messages
 * and opened messages arrive over three event channels, which the constructor pairs with a decoder
 * function. Messages from both ways are decoded by PushMessage::fromEncodable, so a question and
 * an event accept the same form.
 */
#include "platform/plugins/channel_push_messaging.hpp"

#include <stdexcept>

#include "toolkit/channels/encodable_value.hpp"

namespace platform::plugins {

namespace {

std::runtime_error malformedPushAnswer(const tk::EncodableValue& answer, const std::string& why) {
  return std::runtime_error("push messaging answered " + answer.debugString() + ": " + why);
}

PushMessaging::NotificationSettings pushSettingsOf(const tk::EncodableValue& answer) {
  const auto* map = answer.getIf<tk::EncodableMap>();
  if (map == nullptr) throw malformedPushAnswer(answer, "not a map");
  const auto* name = map->find("authorizationStatus");
  // A missing key, a value that is no text and an unknown status name all end as an empty
  // optional, so the single check below covers them.
  const auto text = name != nullptr ? name->asString() : std::nullopt;
  const auto status = text ? PushMessaging::authorizationStatusNamed(*text) : std::nullopt;
  if (!status) throw malformedPushAnswer(answer, "no known authorization status");
  return {.authorizationStatus = *status};
}

// Null means there is no token. An empty text is passed on as it is, unlike in pushTokenEvent,
// which refuses it.
std::optional<std::string> pushOptionalText(const tk::EncodableValue& answer) {
  if (answer.isNull()) return std::nullopt;
  auto text = answer.asString();
  if (!text) throw malformedPushAnswer(answer, "not a text");
  return text;
}

// Decoder for the token stream. It throws std::invalid_argument, the type askPushInitialMessage
// also catches from PushMessage::fromEncodable.
std::string pushTokenEvent(const tk::EncodableValue& event) {
  auto text = event.asString();
  if (!text || text->empty()) throw std::invalid_argument("token refresh event " + event.debugString() + " is not a token");
  return std::move(*text);
}

tk::Future<PushMessaging::NotificationSettings> askPushSettings(tk::MethodChannel channel, std::string method,
                                                            tk::EncodableValue arguments) {
  // Permission requests and plain settings queries get the same kind of answer, so both are
  // decoded here.
  co_return pushSettingsOf(co_await channel.invokeMethod(std::move(method), std::move(arguments)));
}

tk::Future<std::optional<std::string>> askPushText(tk::MethodChannel channel, std::string method) {
  co_return pushOptionalText(co_await channel.invokeMethod(std::move(method)));
}

tk::Future<void> subscribePushTopic(tk::MethodChannel channel, std::string topic) {
  co_await channel.invokeMethod("subscribeToTopic", tk::EncodableMap{{"topic", std::move(topic)}});
}

tk::Future<std::optional<PushMessage>> askPushInitialMessage(tk::MethodChannel channel) {
  const auto answer = co_await channel.invokeMethod("getInitialMessage");
  // Null must be handled before decoding: it means there is no initial message, not a malformed
  // one.
  if (answer.isNull()) co_return std::nullopt;
  // The decoder's std::invalid_argument is turned into the std::runtime_error used for other
  // malformed answers, with the answer quoted and the decoder's reason kept.
  try {
    co_return PushMessage::fromEncodable(answer);
  } catch (const std::invalid_argument& error) {
    throw malformedPushAnswer(answer, error.what());
  }
}

}  // namespace

// The messenger is copied into the four channels. Moving it into one of them would leave a null
// pointer for those initialized later, and that order follows the member declarations in the
// class, not this list.
ChannelPushMessaging::ChannelPushMessaging(std::shared_ptr<tk::BinaryMessenger> messenger)
    : _channel(kChannelName, messenger),
      _tokenRefresh(tk::EventChannel(kTokenRefreshChannelName, messenger), pushTokenEvent),
      _messages(tk::EventChannel(kMessagesChannelName, messenger), PushMessage::fromEncodable),
      _openedMessages(tk::EventChannel(kOpenedMessagesChannelName, messenger), PushMessage::fromEncodable) {}

tk::Future<PushMessaging::NotificationSettings> ChannelPushMessaging::requestPermission(PermissionOptions options) {
  return askPushSettings(_channel, "requestPermission",
                     tk::EncodableMap{{"alert", options.alert},
                                      {"badge", options.badge},
                                      {"sound", options.sound},
                                      {"provisional", options.provisional},
                                      {"criticalAlert", options.criticalAlert},
                                      {"announcement", options.announcement},
                                      {"carPlay", options.carPlay},
                                      {"providesAppNotificationSettings", options.providesAppNotificationSettings}});
}

// Reads the status through askPushSettings like requestPermission, but sends no options.
tk::Future<PushMessaging::NotificationSettings> ChannelPushMessaging::getNotificationSettings() {
  return askPushSettings(_channel, "getNotificationSettings", {});
}

tk::Future<std::optional<std::string>> ChannelPushMessaging::getAPNSToken() { return askPushText(_channel, "getAPNSToken"); }

tk::Future<std::optional<std::string>> ChannelPushMessaging::getToken() { return askPushText(_channel, "getToken"); }

tk::Future<void> ChannelPushMessaging::subscribeToTopic(std::string topic) { return subscribePushTopic(_channel, std::move(topic)); }

tk::Future<std::optional<PushMessage>> ChannelPushMessaging::getInitialMessage() { return askPushInitialMessage(_channel); }

}  // namespace platform::plugins

#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/plugins/detail/decoded_event_stream.hpp"
#include "platform/plugins/push_messaging.hpp"
#include "toolkit/channels/binary_messenger.hpp"
#include "toolkit/channels/method_channel.hpp"

namespace platform::plugins {

// The host's push messaging, over the method channel "quorvel/push":
//   "requestPermission" {"alert", "badge", "sound", "provisional", "criticalAlert",
//                        "announcement", "carPlay", "providesAppNotificationSettings"}
//                                  → {"authorizationStatus": status name}
//   "getNotificationSettings"      → {"authorizationStatus": status name}
//   "getAPNSToken"                 → text or null
//   "getToken"                     → text or null
//   "subscribeToTopic" {"topic"}   → null
//   "getInitialMessage"            → message or null
// and the event channels "quorvel/push/token_refresh" (texts),
// "quorvel/push/messages" and "quorvel/push/opened_messages" (messages, in the
// form of PushMessage::toEncodable). The host's errors (PlatformException,
// MissingPluginException when no host serves the channel) and an answer of
// another shape fail the call; a malformed event arrives as an error.
class ChannelPushMessaging final : public PushMessaging {
 public:
  static constexpr const char* kChannelName = "quorvel/push";
  static constexpr const char* kTokenRefreshChannelName = "quorvel/push/token_refresh";
  static constexpr const char* kMessagesChannelName = "quorvel/push/messages";
  static constexpr const char* kOpenedMessagesChannelName = "quorvel/push/opened_messages";

  explicit ChannelPushMessaging(std::shared_ptr<tk::BinaryMessenger> messenger);

  tk::Future<NotificationSettings> requestPermission(PermissionOptions options) override;
  tk::Future<NotificationSettings> getNotificationSettings() override;
  tk::Future<std::optional<std::string>> getAPNSToken() override;
  tk::Future<std::optional<std::string>> getToken() override;
  tk::Future<void> subscribeToTopic(std::string topic) override;
  tk::Future<std::optional<PushMessage>> getInitialMessage() override;

  tk::Stream<std::string> onTokenRefresh() override { return _tokenRefresh.stream(); }
  tk::Stream<PushMessage> onMessage() override { return _messages.stream(); }
  tk::Stream<PushMessage> onMessageOpenedApp() override { return _openedMessages.stream(); }

 private:
  tk::MethodChannel _channel;
  detail::DecodedEventStream<std::string> _tokenRefresh;
  detail::DecodedEventStream<PushMessage> _messages;
  detail::DecodedEventStream<PushMessage> _openedMessages;
};

}  // namespace platform::plugins

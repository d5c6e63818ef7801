#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/plugins/push_message.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/async/stream.hpp"

namespace platform::plugins {

// The push-messaging client: the notification permission, the device token
// of the system's push service, the app's registration token with the push
// provider, topics, and the pushes the app receives.
class PushMessaging {
 public:
  enum class AuthorizationStatus { authorized, denied, notDetermined, provisional };

  struct NotificationSettings {
    AuthorizationStatus authorizationStatus = AuthorizationStatus::notDetermined;
    friend bool operator==(const NotificationSettings&, const NotificationSettings&) = default;
  };

  // What a permission request asks for.
  struct PermissionOptions {
    bool alert = true;
    bool badge = true;
    bool sound = true;
    bool provisional = false;
    bool criticalAlert = false;
    bool announcement = false;
    bool carPlay = false;
    // Whether the system settings show a link to the app's own notification settings.
    bool providesAppNotificationSettings = false;
  };

  // "authorized", "denied", "notDetermined", "provisional".
  static std::string_view toString(AuthorizationStatus status);
  static std::optional<AuthorizationStatus> authorizationStatusNamed(std::string_view name);

  PushMessaging() = default;
  PushMessaging(const PushMessaging&) = delete;
  PushMessaging& operator=(const PushMessaging&) = delete;
  virtual ~PushMessaging() = default;

  // Asks the user when the question is still open; answers the settings then.
  virtual tk::Future<NotificationSettings> requestPermission(PermissionOptions options) = 0;
  // The settings as they stand, without asking.
  virtual tk::Future<NotificationSettings> getNotificationSettings() = 0;
  // The system push service's device token; nothing until the device registered.
  virtual tk::Future<std::optional<std::string>> getAPNSToken() = 0;
  // The registration token; fails while the device token is missing.
  virtual tk::Future<std::optional<std::string>> getToken() = 0;
  // Fails for a topic name the provider refuses.
  virtual tk::Future<void> subscribeToTopic(std::string topic) = 0;
  // The push whose opening launched the app, given once.
  virtual tk::Future<std::optional<PushMessage>> getInitialMessage() = 0;

  // Broadcast streams, so several services may listen.
  // Each new registration token.
  virtual tk::Stream<std::string> onTokenRefresh() = 0;
  // Pushes received while the app is in front.
  virtual tk::Stream<PushMessage> onMessage() = 0;
  // Pushes opened while the app ran in the background.
  virtual tk::Stream<PushMessage> onMessageOpenedApp() = 0;
};

}  // namespace platform::plugins

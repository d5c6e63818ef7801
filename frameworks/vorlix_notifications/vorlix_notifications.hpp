#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "frameworks/vorlix_notifications/in_app_message.hpp"
#include "frameworks/vorlix_notifications/notification_events.hpp"
#include "frameworks/vorlix_notifications/vorlix_notifications_error.hpp"
#include "frameworks/vorlix_notifications/vorlix_notifications_export.hpp"
#include "platform/sdk_core/client_api.hpp"
#include "platform/sdk_core/vorlix_core_types.hpp"
#include "toolkit/async/future.hpp"

namespace vorlix::native {

// The push and in-app message framework's API. Call it on the main loop.
// Calls of the SDK backend throw VorlixNotificationsError::notConfigured while
// the core has no client (nothing is sent) and the client's ClientApiError
// otherwise.
class VORLIX_NOTIFICATIONS_API VorlixNotifications {
 public:
  VorlixNotifications() = delete;

  // Asks the core whether notifications are available: ready registers the
  // framework's push handler, anything else unregisters it. The result is
  // the core's, unchanged.
  static tk::Future<VorlixInitResult> initialize();
  // Whether the last initialize answered ready.
  [[nodiscard]] static bool isReady();
  // Once, when ready: follows the app between foreground and background and
  // fetches the pending messages at each app open. Off for
  // `installsNotificationDelegate` gives the notification centre back the
  // delegate it had before.
  static tk::Future<void> start(bool requestPushPermission, bool installsNotificationDelegate);
  static void stop();
  // Whether pushes are allowed; the system's error passes unchanged.
  static tk::Future<bool> requestPushAuthorization();
  // Puts the framework in front of the centre's current delegate again.
  static void ensurePushNotificationDelegate();
  // The application's token callbacks.
  static tk::Future<void> didRegisterForRemoteNotifications(std::vector<std::uint8_t> deviceToken);
  static void didFailToRegisterForRemoteNotifications();

  // The in-app messages waiting for this device's user; one that does not
  // decode is left out.
  static tk::Future<std::vector<InAppMessage>> fetchPendingMessages();
  // The same, for the app's own use at an app open: nothing is shown.
  static tk::Future<std::vector<InAppMessage>> syncOnAppOpen();
  // Fetches them and shows those not seen yet, one after the other.
  static tk::Future<void> presentPendingMessages();
  // Reports what happened to a delivery; `buttonIndex` for a button tap only.
  static tk::Future<void> track(std::string deliveryId, TrackEvent event,
                                std::optional<int> buttonIndex = std::nullopt);
  // Hands the event to the core's analytics when it maps to one ("purchase",
  // or a custom event's own name); other events send nothing.
  static tk::Future<void> trackEvent(AutomationEvent event, std::optional<std::string> eventName = std::nullopt,
                                     std::optional<std::map<std::string, std::string>> properties = std::nullopt);
};

}  // namespace vorlix::native

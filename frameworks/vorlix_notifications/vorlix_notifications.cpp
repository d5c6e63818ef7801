/*
 * Passes the framework's public calls on to the shared registration and coordinator and to the API
 * functions; the class holds no state of its own. Only initialize() decides something: it prepares
 * push capture, asks the core for availability, stores the readiness flag and registers or removes
 * the push handler to match. isReady() and the handler read that flag, so they follow the latest
 * initialize().
 */
#include "frameworks/vorlix_notifications/vorlix_notifications.hpp"

#include <utility>

#include "frameworks/vorlix_notifications/notifications_api.hpp"
#include "frameworks/vorlix_notifications/notifications_push_handler.hpp"
#include "frameworks/vorlix_notifications/notifications_shared.hpp"
#include "platform/sdk_core/vorlix_core.hpp"
#include "platform/sdk_core/vorlix_push.hpp"

namespace vorlix::native {

namespace vorlix_notifications_detail {

// Installs nothing yet: it hands the core a callback, and the chain goes in when the core runs it.
void useDelegateChainForPushCapture() {
  VorlixCore::setPushCapturePreparer([] { NotificationsShared::pushRegistration().installDelegateChain(); });
}

}  // namespace vorlix_notifications_detail

tk::Future<VorlixInitResult> VorlixNotifications::initialize() {
  vorlix_notifications_detail::useDelegateChainForPushCapture();
  // Comes before the wait below, so that push capture does not depend on the availability answer.
  VorlixCore::preparePushCapture();
  const auto result = co_await VorlixCore::availability(VorlixProduct::notifications);
  // Stored before the handler is registered, since the handler reads it. A result that is not
  // ready also clears the flag of an earlier, ready call.
  NotificationsShared::setReady(result.isReady());
  if (result.isReady()) {
    VorlixCore::reportMissingPushToken(VorlixProduct::notifications);
    // The handler gets functions and not values, so it sees the readiness of the moment it asks.
    VorlixPush::registerHandler(
        VorlixProduct::notifications,
        std::make_shared<NotificationsPushHandler>(NotificationsPushHandler::Framework{
            [] { return NotificationsShared::isReady(); }, [] { return NotificationsApi::fetchPendingMessages(); },
            [](std::vector<InAppMessage> messages) { NotificationsShared::enqueueMessages(std::move(messages)); }}));
  } else {
    VorlixCore::reportUnavailable(VorlixProduct::notifications, result);
    // Removes the handler that an earlier, ready initialize() may have left registered.
    VorlixPush::unregister(VorlixProduct::notifications);
  }
  co_return result;
}

bool VorlixNotifications::isReady() { return NotificationsShared::isReady(); }

tk::Future<void> VorlixNotifications::start(bool requestPushPermission, bool installsNotificationDelegate) {
  // Set before the coordinator starts, so that the choice already holds while start() runs.
  NotificationsShared::pushRegistration().setInstallsDelegate(installsNotificationDelegate);
  return NotificationsShared::coordinator().start(requestPushPermission);
}

void VorlixNotifications::stop() { NotificationsShared::coordinator().stop(); }

tk::Future<bool> VorlixNotifications::requestPushAuthorization() {
  return NotificationsShared::pushRegistration().requestAuthorization();
}

void VorlixNotifications::ensurePushNotificationDelegate() {
  // Also sets the callback, so this works without a prior initialize(); the next line installs the
  // chain at once.
  vorlix_notifications_detail::useDelegateChainForPushCapture();
  NotificationsShared::pushRegistration().installDelegateChain();
}

tk::Future<void> VorlixNotifications::didRegisterForRemoteNotifications(std::vector<std::uint8_t> deviceToken) {
  return NotificationsShared::pushRegistration().registerDeviceToken(std::move(deviceToken));
}

void VorlixNotifications::didFailToRegisterForRemoteNotifications() {
  NotificationsShared::pushRegistration().clearLastToken();
}

tk::Future<std::vector<InAppMessage>> VorlixNotifications::fetchPendingMessages() {
  return NotificationsApi::fetchPendingMessages();
}

tk::Future<std::vector<InAppMessage>> VorlixNotifications::syncOnAppOpen() {
  return NotificationsApi::fetchPendingMessages();
}

tk::Future<void> VorlixNotifications::presentPendingMessages() {
  // If the fetch fails, its error leaves here through the returned future and nothing is enqueued.
  auto messages = co_await NotificationsApi::fetchPendingMessages();
  NotificationsShared::enqueueMessages(std::move(messages));
}

tk::Future<void> VorlixNotifications::track(std::string deliveryId, TrackEvent event,
                                            std::optional<int> buttonIndex) {
  return NotificationsApi::track(std::move(deliveryId), event, buttonIndex);
}

tk::Future<void> VorlixNotifications::trackEvent(AutomationEvent event, std::optional<std::string> eventName,
                                                 std::optional<std::map<std::string, std::string>> properties) {
  return NotificationsApi::trackEvent(event, std::move(eventName), std::move(properties));
}

}  // namespace vorlix::native

/*
 * The facade holds no state: each call fetches the current platform from one process-wide slot and
 * runs it inside guarded().
 */
#include "packages/vorlix_notifications/vorlix_notifications.hpp"

#include "packages/vorlix_notifications/vorlix_notifications_method_channel.hpp"
#include "packages/vorlix_core/vorlix_guard.hpp"

namespace vorlix {

namespace vorlix_notifications_detail {

// A static local exists from its first use on, whatever the start-up order; the reference lets
// setInstance() replace what instance() reads.
std::shared_ptr<VorlixNotificationsPlatform>& platformSlot() {
  static std::shared_ptr<VorlixNotificationsPlatform> platform;
  return platform;
}

}  // namespace vorlix_notifications_detail

std::shared_ptr<VorlixNotificationsPlatform> VorlixNotificationsPlatform::instance() {
  auto& slot = vorlix_notifications_detail::platformSlot();
  if (!slot) slot = std::make_shared<VorlixNotificationsMethodChannel>();
  return slot;
}

void VorlixNotificationsPlatform::setInstance(std::shared_ptr<VorlixNotificationsPlatform> instance) {
  vorlix_notifications_detail::platformSlot() = std::move(instance);
}

VorlixNotifications& VorlixNotifications::instance() {
  static VorlixNotifications facade;
  return facade;
}

tk::Future<VorlixInitResult> VorlixNotifications::initialize() {
  // The capture shares ownership, so setInstance() cannot destroy the platform while the lambda
  // lives. The fallback result has status unknown.
  return guarded([platform = VorlixNotificationsPlatform::instance()] { return platform->initialize(); }, VorlixInitResult{});
}

tk::Future<void> VorlixNotifications::start() {
  return guarded([platform = VorlixNotificationsPlatform::instance()] { return platform->start(); });
}

}  // namespace vorlix

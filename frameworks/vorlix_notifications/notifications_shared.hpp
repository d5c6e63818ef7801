#pragma once

#include <functional>
#include <vector>

#include "frameworks/vorlix_notifications/in_app_message.hpp"
#include "frameworks/vorlix_notifications/in_app_message_presenter.hpp"
#include "frameworks/vorlix_notifications/notifications_coordinator.hpp"
#include "frameworks/vorlix_notifications/push_registration.hpp"

namespace vorlix::native {

// The framework's process-wide objects, made on first use on the main loop:
// the push registration (in front of the current notification centre), the
// coordinator, and whether the core answered ready.
class NotificationsShared {
 public:
  NotificationsShared() = delete;

  static PushRegistration& pushRegistration();
  static NotificationsCoordinator& coordinator();
  [[nodiscard]] static bool isReady();
  static void setReady(bool ready);
  static InAppMessagePresenter& presenter();
  // Where fetched in-app messages go to be shown: the presenter, unless a
  // sink is set (tests).
  static void setMessageSink(std::function<void(std::vector<InAppMessage>)> sink);
  static void enqueueMessages(std::vector<InAppMessage> messages);

  // A fresh process (tests with a loop of their own).
  static void resetForTests();
};

}  // namespace vorlix::native

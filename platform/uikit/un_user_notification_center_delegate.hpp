#pragma once

#include <functional>

#include "platform/uikit/un_notification.hpp"

namespace ios {

class UNUserNotificationCenter;

// What the notification centre calls, on any thread. A delegate that lacks a
// method answers false to `implements` for it; the centre and a chain in
// front of it then treat it as missing.
class UNUserNotificationCenterDelegate {
 public:
  enum class Method { willPresent, didReceive, openSettings };
  using PresentationCompletion = std::function<void(UNNotificationPresentationOptions)>;
  using Completion = std::function<void()>;

  virtual ~UNUserNotificationCenterDelegate() = default;

  [[nodiscard]] virtual bool implements(Method method) const = 0;
  // A push arrived while the app is in the foreground: say how to show it.
  virtual void willPresent(UNUserNotificationCenter& center, const UNNotification& notification,
                           PresentationCompletion completion) = 0;
  // The user acted on a push (opened it, dismissed it).
  virtual void didReceive(UNUserNotificationCenter& center, const UNNotificationResponse& response,
                          Completion completion) = 0;
  // The user asked for the app's notification settings.
  virtual void openSettings(UNUserNotificationCenter& center, const UNNotification* notification) = 0;

 protected:
  UNUserNotificationCenterDelegate() = default;
  UNUserNotificationCenterDelegate(const UNUserNotificationCenterDelegate&) = default;
  UNUserNotificationCenterDelegate& operator=(const UNUserNotificationCenterDelegate&) = default;
};

}  // namespace ios

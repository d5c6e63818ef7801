#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/uikit/un_authorization.hpp"
#include "platform/uikit/un_user_notification_center_delegate.hpp"

namespace ios {

// The process's notification centre. It holds its delegate weakly, as the
// system does, and delivers pushes to it from whichever thread they come on.
// Thread-safe.
class UNUserNotificationCenter {
 public:
  static UNUserNotificationCenter& current();

  [[nodiscard]] std::shared_ptr<UNUserNotificationCenterDelegate> delegate() const;
  void setDelegate(const std::shared_ptr<UNUserNotificationCenterDelegate>& delegate);

  // Deliveries, as the system makes them, on the calling thread. Without a
  // delegate (or the method) a foreground push shows nothing and a response
  // completes at once.
  void deliverForeground(const UNNotification& notification,
                         UNUserNotificationCenterDelegate::PresentationCompletion completion);
  void deliverResponse(const UNNotificationResponse& response,
                       UNUserNotificationCenterDelegate::Completion completion);
  void requestSettings(const UNNotification* notification);

  // The permission, from the plugged-in source or else the scripted state.
  void getNotificationSettings(std::function<void(UNNotificationSettings)> completion);
  void requestAuthorization(UNAuthorizationOptions options, UNAuthorizationSource::RequestCompletion completion);
  // The host's permission state; null goes back to the scripted one.
  void setAuthorizationSource(std::shared_ptr<UNAuthorizationSource> source);

  // The scripted permission (tests): the status read, and what a request
  // answers: granted or refused (the status becomes authorized or denied), or
  // fails with an error of this text (the status stays).
  using ScriptedAnswer = std::variant<bool, std::string>;
  void scriptAuthorization(UNAuthorizationStatus status, ScriptedAnswer answer = true);
  [[nodiscard]] UNAuthorizationStatus scriptedStatus() const;
  // The options of each request made, in order.
  [[nodiscard]] std::vector<UNAuthorizationOptions> authorizationRequests() const;

  // Back to no delegate and an undetermined scripted permission (tests).
  void reset();

 private:
  mutable std::mutex _mutex;
  std::weak_ptr<UNUserNotificationCenterDelegate> _delegate;
  std::shared_ptr<UNAuthorizationSource> _authorizationSource;
  UNAuthorizationStatus _scriptedStatus = UNAuthorizationStatus::notDetermined;
  ScriptedAnswer _scriptedAnswer = true;
  std::vector<UNAuthorizationOptions> _authorizationRequests;
};

}  // namespace ios

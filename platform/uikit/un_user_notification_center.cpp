/*
 * Passes notifications to a weakly held delegate and answers permission questions from a
 * plugged-in source or from scripted state. One mutex guards all the fields. Each path copies what
 * it needs under the lock and releases it before calling a delegate, source or completion, because
 * these may call back into the centre and the mutex is not recursive.
 */
#include "platform/uikit/un_user_notification_center.hpp"

#include <stdexcept>
#include <utility>

namespace ios {

UNUserNotificationCenter& UNUserNotificationCenter::current() {
  // Built on the first call; the language makes this initialization happen once even when threads
  // race.
  static UNUserNotificationCenter center;
  return center;
}

std::shared_ptr<UNUserNotificationCenterDelegate> UNUserNotificationCenter::delegate() const {
  const std::lock_guard lock(_mutex);
  // The strong reference returned keeps the delegate alive for the length of a delivery, even if
  // its owner drops it meanwhile.
  return _delegate.lock();
}

void UNUserNotificationCenter::setDelegate(const std::shared_ptr<UNUserNotificationCenterDelegate>& delegate) {
  const std::lock_guard lock(_mutex);
  _delegate = delegate;
}

void UNUserNotificationCenter::deliverForeground(const UNNotification& notification,
                                                 UNUserNotificationCenterDelegate::PresentationCompletion completion) {
  // The delegate is called without the centre's lock: it may set a new delegate.
  const auto target = delegate();
  // An expired delegate counts as none. The completion still has to be called here, or the caller
  // would wait for an answer that never comes.
  if (!target || !target->implements(UNUserNotificationCenterDelegate::Method::willPresent)) {
    completion(UNNotificationPresentationOptions::none);
    return;
  }
  target->willPresent(*this, notification, std::move(completion));
}

void UNUserNotificationCenter::deliverResponse(const UNNotificationResponse& response,
                                               UNUserNotificationCenterDelegate::Completion completion) {
  const auto target = delegate();
  if (!target || !target->implements(UNUserNotificationCenterDelegate::Method::didReceive)) {
    completion();
    return;
  }
  target->didReceive(*this, response, std::move(completion));
}

void UNUserNotificationCenter::requestSettings(const UNNotification* notification) {
  const auto target = delegate();
  // There is no completion to honour here, so without a delegate the request just ends.
  if (target && target->implements(UNUserNotificationCenterDelegate::Method::openSettings)) {
    target->openSettings(*this, notification);
  }
}

void UNUserNotificationCenter::getNotificationSettings(std::function<void(UNNotificationSettings)> completion) {
  std::unique_lock lock(_mutex);
  if (auto source = _authorizationSource) {
    lock.unlock();
    source->settings(std::move(completion));
    return;
  }
  // The status is copied before unlocking, since another thread may change it right after.
  const UNNotificationSettings settings{_scriptedStatus};
  lock.unlock();
  completion(settings);
}

void UNUserNotificationCenter::requestAuthorization(UNAuthorizationOptions options,
                                                    UNAuthorizationSource::RequestCompletion completion) {
  std::unique_lock lock(_mutex);
  // Recorded before the source is looked up, so requests answered by a source are listed as well
  // as scripted ones.
  _authorizationRequests.push_back(options);
  if (auto source = _authorizationSource) {
    lock.unlock();
    source->request(options, std::move(completion));
    return;
  }
  if (const auto* error = std::get_if<std::string>(&_scriptedAnswer)) {
    // The error text is copied into the exception while the lock is held, because the pointer
    // leads into the scripted answer, which another thread could replace once it is released.
    auto failure = std::make_exception_ptr(std::runtime_error(*error));
    lock.unlock();
    completion(false, failure);
    return;
  }
  const bool granted = std::get<bool>(_scriptedAnswer);
  // Updated before the completion runs, so a completion that reads the status finds the new one. A
  // scripted false, for example, stores denied and then reports granted as false.
  _scriptedStatus = granted ? UNAuthorizationStatus::authorized : UNAuthorizationStatus::denied;
  lock.unlock();
  completion(granted, nullptr);
}

void UNUserNotificationCenter::setAuthorizationSource(std::shared_ptr<UNAuthorizationSource> source) {
  const std::lock_guard lock(_mutex);
  _authorizationSource = std::move(source);
}

void UNUserNotificationCenter::scriptAuthorization(UNAuthorizationStatus status, ScriptedAnswer answer) {
  const std::lock_guard lock(_mutex);
  _scriptedStatus = status;
  _scriptedAnswer = std::move(answer);
}

UNAuthorizationStatus UNUserNotificationCenter::scriptedStatus() const {
  const std::lock_guard lock(_mutex);
  return _scriptedStatus;
}

std::vector<UNAuthorizationOptions> UNUserNotificationCenter::authorizationRequests() const {
  const std::lock_guard lock(_mutex);
  // Returns a copy, which later requests do not change.
  return _authorizationRequests;
}

void UNUserNotificationCenter::reset() {
  // Must come before the lock below: setDelegate takes the same mutex, and calling it with the
  // lock held would deadlock.
  setDelegate(nullptr);
  const std::lock_guard lock(_mutex);
  _authorizationSource = nullptr;
  _scriptedStatus = UNAuthorizationStatus::notDetermined;
  _scriptedAnswer = true;
  _authorizationRequests.clear();
}

}  // namespace ios

/*
 * Sits between the notification centre and the delegate the host had before. Callbacks sort each
 * push: one of the SDK is posted to the main loop, where a small coroutine runs the core's route
 * and then answers the system, while another is forwarded through the delegate chain and answered
 * by the earlier delegate, or here if there is none. The permission flow works the other way
 * round, bringing the centre's answers back to the loop before it resumes. It settles the opt-in
 * that registerDeviceToken later sends along with the token.
 */
#include "frameworks/vorlix_notifications/push_registration.hpp"

#include <fmt/format.h>

#include <utility>

#include "frameworks/vorlix_notifications/resume_once.hpp"
#include "platform/sdk_core/vorlix_core.hpp"
#include "platform/uikit/ui_application.hpp"
#include "toolkit/async/completer.hpp"

namespace vorlix::native {

namespace push_registration_detail {

using Options = PushRegistration::Options;

// On the main loop; a failing route counts as "not handled".
tk::Future<void> presentSdkPush(std::function<tk::Future<bool>(ios::UNNotificationContent)> handle,
                                ios::UNNotificationContent content,
                                ios::UNUserNotificationCenterDelegate::PresentationCompletion completion) {
  // Stays false when there is no route or the route throws, so the push is then shown with the
  // default options. The completion is called after the try block, once on each of these paths.
  bool handled = false;
  try {
    if (handle) handled = co_await handle(std::move(content));
  } catch (...) {
  }
  completion(handled ? Options::none : PushRegistration::kDefaultOptions);
}

tk::Future<void> tapSdkPush(std::function<tk::Future<void>(ios::UNNotificationContent)> tapped,
                            ios::UNNotificationContent content,
                            ios::UNUserNotificationCenterDelegate::Completion completion) {
  // The system waits for the completion of a tap, so a route that is absent or throws must still
  // lead to it.
  try {
    if (tapped) co_await tapped(std::move(content));
  } catch (...) {
  }
  completion();
}

// The centre answers on any thread: back to the loop before resuming.
tk::Future<ios::UNNotificationSettings> notificationSettings(ios::UNUserNotificationCenter& center,
                                                             tk::EventLoop& loop) {
  // The completer itself never leaves the loop's thread: only the shared
  // pointer to it (whose count is atomic) is copied where the answer comes.
  auto completer = std::make_shared<tk::Completer<ios::UNNotificationSettings>>();
  auto answer = completer->future();
  // Held until the answer is posted back: the loop knows one is coming.
  auto alive = std::make_shared<tk::EventLoop::KeepAlive>(loop);
  center.getNotificationSettings([&loop, completer, alive](ios::UNNotificationSettings settings) {
    loop.postFromAnyThread([completer, settings] { completer->complete(settings); });
  });
  return answer;
}

tk::Future<bool> askPermission(ios::UNUserNotificationCenter& center, tk::EventLoop& loop) {
  using Asked = ios::UNAuthorizationOptions;
  auto completer = std::make_shared<tk::Completer<bool>>();
  auto answer = completer->future();
  auto alive = std::make_shared<tk::EventLoop::KeepAlive>(loop);
  center.requestAuthorization(Asked::badge | Asked::sound | Asked::alert,
                              [&loop, completer, alive](bool granted, std::exception_ptr error) {
                                loop.postFromAnyThread([completer, granted, error] {
                                  // An error wins over the granted flag. It makes the co_await in
                                  // requestAuthorization throw before the opt-in is touched, so
                                  // the earlier value stands.
                                  if (error) {
                                    completer->completeError(error);
                                  } else {
                                    completer->complete(granted);
                                  }
                                });
                              });
  return answer;
}

}  // namespace push_registration_detail

namespace prd = push_registration_detail;

PushRegistration::PushRegistration(ios::UNUserNotificationCenter& center, tk::EventLoop& mainLoop,
                                   SdkPushRoute route)
    : _center(center), _mainLoop(mainLoop), _route(std::move(route)) {}

void PushRegistration::installDelegateChain() {
  if (!_installsDelegate) return;
  auto current = _center.delegate();
  // With ourselves as the previous delegate, a foreign push would be forwarded from willPresent to
  // the same willPresent without end.
  if (current.get() == this) return;  // never our own previous
  // Recorded before we take the centre: callbacks may come on another thread as soon as we are the
  // delegate, and without a previous one they would answer with the defaults instead of asking the
  // host.
  _chain.setPrevious(current);
  _center.setDelegate(shared_from_this());
}

void PushRegistration::setInstallsDelegate(bool on) {
  _installsDelegate = on;
  if (on) return;
  // If someone else has taken the centre since, that delegate stays in place. The remembered one
  // is read here, so it may only be cleared afterwards.
  if (_center.delegate().get() == this) _center.setDelegate(_chain.previous());
  _chain.clearPrevious();
}

tk::Future<bool> PushRegistration::requestAuthorization() {
  installDelegateChain();
  const auto settings = co_await prd::notificationSettings(_center, _mainLoop);
  using Status = ios::UNAuthorizationStatus;
  switch (settings.authorizationStatus) {
    case Status::authorized:
    case Status::provisional:
    case Status::ephemeral:
      // Set before the token is asked for, because registerDeviceToken reads the opt-in when the
      // token arrives and sends the two together.
      _pushOptIn = true;
      ios::UIApplication::shared().registerForRemoteNotifications();
      co_return true;
    case Status::notDetermined: {
      const bool granted = co_await prd::askPermission(_center, _mainLoop);
      if (!granted) {
        _pushOptIn = false;
        co_return false;
      }
      VorlixCore::notePushAuthorizationGranted();
      _pushOptIn = true;
      ios::UIApplication::shared().registerForRemoteNotifications();
      co_return true;
    }
    case Status::denied: break;
  }
  // Reached for denied and for a status the switch does not list. Tokens handed over later are
  // then registered without opt-in.
  _pushOptIn = false;
  co_return false;
}

std::string PushRegistration::hexToken(const std::vector<std::uint8_t>& token) {
  std::string text;
  text.reserve(token.size() * 2);
  // The width of two keeps leading zeros: the bytes 0x0A and 0xFF give "0aff", not "aff".
  for (const auto byte : token) fmt::format_to(std::back_inserter(text), "{:02x}", byte);
  return text;
}

tk::Future<void> PushRegistration::registerDeviceToken(std::vector<std::uint8_t> token) {
  auto text = hexToken(token);
  // Remembered before the empty check and before the core is asked, so lastToken() holds the text
  // even if registering fails, and an empty token leaves an empty string rather than nullopt.
  _lastToken = text;
  if (text.empty()) co_return;
  try {
    co_await VorlixCore::registerPushToken(std::move(text), "ios", _pushOptIn);
  } catch (...) {
    // Dropped: the next token hand-over registers again.
  }
}

bool PushRegistration::implements(Method) const { return true; }

bool PushRegistration::isSdkPush(const ios::UNNotificationContent& content) const {
  // An empty std::function would throw when called. A registration without a route therefore
  // treats every push as the host's.
  return _route.isSdkPush && _route.isSdkPush(content);
}

void PushRegistration::willPresent(ios::UNUserNotificationCenter& center, const ios::UNNotification& notification,
                                   PresentationCompletion completion) {
  const auto& content = notification.request.content;
  if (isSdkPush(content)) {
    // Captures copies of the route function and the content instead of this: the posted work must
    // not depend on the registration still living, nor on references that are only good during the
    // callback.
    _mainLoop.postFromAnyThread([handle = _route.handleForeground, content, completion = std::move(completion)] {
      prd::presentSdkPush(handle, content, completion).ignore();
    });
    return;
  }
  const auto identifier = notification.request.identifier;
  // A forward that found a previous delegate has to be ended on each way out: at once if that
  // delegate lacks the method, otherwise when its first answer comes.
  const auto previous = _chain.beginForwarding(identifier);
  if (!previous) {
    completion(kDefaultOptions);
    return;
  }
  if (!previous->implements(Method::willPresent)) {
    _chain.endForwarding(identifier);
    completion(kDefaultOptions);
    return;
  }
  // Only the first call of the replacement counts: a late second one must not
  // end a newer forward of the same notification, nor reach the system again.
  auto once = std::make_shared<ResumeOnce>();
  previous->willPresent(center, notification,
                        [weak = weak_from_this(), identifier, once, completion = std::move(completion)](
                            Options options) {
                          if (!once->claim()) return;
                          // The previous delegate may hold on to this handler for longer than we
                          // live. The system still gets its answer then, only the chain has
                          // nothing left to end.
                          if (auto self = weak.lock()) self->_chain.endForwarding(identifier);
                          completion(options);
                        });
}

void PushRegistration::didReceive(ios::UNUserNotificationCenter& center, const ios::UNNotificationResponse& response,
                                  Completion completion) {
  const auto& content = response.notification.request.content;
  if (isSdkPush(content)) {
    // Swiping the notification away is not a tap: it is completed at once on the calling thread,
    // so no click is routed.
    if (response.actionIdentifier == ios::kUNNotificationDismissActionIdentifier) {
      completion();
      return;
    }
    // A tap carries the user info alone.
    ios::UNNotificationContent userInfoOnly;
    userInfoOnly.userInfoJson = content.userInfoJson;
    _mainLoop.postFromAnyThread([tapped = _route.tapped, userInfoOnly, completion = std::move(completion)] {
      prd::tapSdkPush(tapped, userInfoOnly, completion).ignore();
    });
    return;
  }
  const auto identifier = response.notification.request.identifier;
  const auto previous = _chain.beginForwarding(identifier);
  if (!previous) {
    completion();
    return;
  }
  if (!previous->implements(Method::didReceive)) {
    _chain.endForwarding(identifier);
    completion();
    return;
  }
  // The same guard as in willPresent: a second call of the handler neither ends a newer forward
  // nor completes the response twice.
  auto once = std::make_shared<ResumeOnce>();
  previous->didReceive(center, response,
                       [weak = weak_from_this(), identifier, once, completion = std::move(completion)] {
                         if (!once->claim()) return;
                         if (auto self = weak.lock()) self->_chain.endForwarding(identifier);
                         completion();
                       });
}

void PushRegistration::openSettings(ios::UNUserNotificationCenter& center, const ios::UNNotification* notification) {
  // No completion handler is involved, so nothing is begun or ended in the chain. Without a
  // previous delegate that implements it, the call does nothing.
  const auto previous = _chain.previous();
  if (previous && previous->implements(Method::openSettings)) previous->openSettings(center, notification);
}

}  // namespace vorlix::native

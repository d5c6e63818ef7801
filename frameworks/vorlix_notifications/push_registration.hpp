#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frameworks/vorlix_notifications/delegate_chain.hpp"
#include "platform/uikit/un_user_notification_center.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/async/future.hpp"

namespace vorlix::native {

// Our place in front of the notification centre's delegate: pushes of the
// SDK go to the core's push routing on the main loop; every other push goes,
// unchanged, to the delegate the host had installed before, whose completion
// handler reaches the system once at most. The callbacks come on any thread;
// installing and switching run on the main loop.
class PushRegistration final : public ios::UNUserNotificationCenterDelegate,
                               public std::enable_shared_from_this<PushRegistration> {
 public:
  using Options = ios::UNNotificationPresentationOptions;
  // A push not handled otherwise is shown with banner, sound and badge.
  static constexpr Options kDefaultOptions = Options::banner | Options::sound | Options::badge;

  // How the core takes the SDK's pushes: which user info is the SDK's (any
  // thread), and on the main loop a foreground push (true: handled, show
  // nothing) and a tap.
  struct SdkPushRoute {
    std::function<bool(const ios::UNNotificationContent&)> isSdkPush;
    std::function<tk::Future<bool>(ios::UNNotificationContent)> handleForeground;
    std::function<tk::Future<void>(ios::UNNotificationContent)> tapped;
  };

  PushRegistration(ios::UNUserNotificationCenter& center, tk::EventLoop& mainLoop, SdkPushRoute route);

  // Becomes the centre's delegate, remembering the one there before, unless
  // installing is off or it already is the delegate.
  void installDelegateChain();
  // Off: gives the centre back the remembered delegate (if we are the
  // current one) and forgets it. On takes effect at the next install.
  void setInstallsDelegate(bool on);
  [[nodiscard]] bool installsDelegate() const { return _installsDelegate; }

  // The permission flow: already allowed registers for a token without
  // asking (the core is not told); undetermined asks for badge, sound and
  // alert (granted: the core is told, then the token asked for); anything
  // else is a refusal. The system's error passes unchanged and changes
  // nothing. Main loop.
  tk::Future<bool> requestAuthorization();
  // Registers the token's lowercase hex with the core, with the current
  // opt-in; an empty token registers nothing; errors are dropped. Main loop.
  tk::Future<void> registerDeviceToken(std::vector<std::uint8_t> token);
  [[nodiscard]] const std::optional<std::string>& lastToken() const { return _lastToken; }
  void clearLastToken() { _lastToken.reset(); }
  [[nodiscard]] bool pushOptIn() const { return _pushOptIn; }

  // Each byte as two lowercase hex digits, joined.
  static std::string hexToken(const std::vector<std::uint8_t>& token);

  [[nodiscard]] bool implements(Method method) const override;
  void willPresent(ios::UNUserNotificationCenter& center, const ios::UNNotification& notification,
                   PresentationCompletion completion) override;
  void didReceive(ios::UNUserNotificationCenter& center, const ios::UNNotificationResponse& response,
                  Completion completion) override;
  void openSettings(ios::UNUserNotificationCenter& center, const ios::UNNotification* notification) override;

 private:
  [[nodiscard]] bool isSdkPush(const ios::UNNotificationContent& content) const;

  ios::UNUserNotificationCenter& _center;
  tk::EventLoop& _mainLoop;
  SdkPushRoute _route;
  std::atomic<bool> _installsDelegate{true};
  std::optional<std::string> _lastToken;
  bool _pushOptIn = false;
  DelegateChain _chain;
};

}  // namespace vorlix::native

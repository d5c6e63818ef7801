/*
 * Connects the shared application and notification centre objects to the host's push end and link
 * callbacks, then registers the notifications plug-in. Permission questions go to the push end
 * through a weak pointer, links are sorted by scheme, and token requests are answered from a
 * timer. The shared objects hold callbacks that capture this object, so the destructor takes them
 * out again. Launch and activation events pass straight to the registrar.
 */
#include "host/native_plugins.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/host/push_host.hpp"
#include "platform/host/url_launcher_host.hpp"
#include "platform/uikit/ui_application.hpp"
#include "platform/uikit/un_user_notification_center.hpp"
#include "plugins/vorlix_notifications/vorlix_notifications_plugin.hpp"

namespace host {

namespace native_plugins_detail {

using PushStatus = platform::host::PushHost::Status;

ios::UNAuthorizationStatus centreStatus(PushStatus status) {
  switch (status) {
    case PushStatus::authorized:
      return ios::UNAuthorizationStatus::authorized;
    case PushStatus::denied:
      return ios::UNAuthorizationStatus::denied;
    case PushStatus::provisional:
      return ios::UNAuthorizationStatus::provisional;
    // Leaves the switch for the shared return below, which also covers a value outside the
    // enumerators.
    case PushStatus::notDetermined:
      break;
  }
  return ios::UNAuthorizationStatus::notDetermined;
}

// The notification centre's permission, read from and asked through the push end.
class PushPermission final : public ios::UNAuthorizationSource {
 public:
  explicit PushPermission(std::weak_ptr<platform::host::PushHost> push) : _push(std::move(push)) {}

  void settings(std::function<void(ios::UNNotificationSettings)> completion) override {
    const auto push = _push.lock();
    // Answers before returning; a push end that is gone reads as not determined rather than as
    // denied.
    completion({push ? centreStatus(push->authorizationStatus()) : ios::UNAuthorizationStatus::notDetermined});
  }

  void request(ios::UNAuthorizationOptions /*options*/, RequestCompletion completion) override {
    const auto push = _push.lock();
    if (!push) {
      completion(false, std::make_exception_ptr(std::runtime_error("the push service is gone")));
      return;
    }
    const auto answer = push->requestAuthorization();
    // The callback keeps its own copy of the future, to read the result once it is there. Only
    // authorized counts as granted, so provisional gives false without an error, while an
    // exception from get() is handed over as the error.
    answer.onComplete([answer, completion = std::move(completion)] {
      try {
        completion(answer.get() == PushStatus::authorized, nullptr);
      } catch (...) {
        completion(false, std::current_exception());
      }
    });
  }

 private:
  std::weak_ptr<platform::host::PushHost> _push;
};

// The push end keeps its device token as hexadecimal text.
std::optional<std::vector<std::uint8_t>> tokenBytes(std::string_view hex) {
  // Two digits make one byte, so an odd length cannot be split: "0aff" gives the bytes 0x0a and
  // 0xff, "0af" gives nothing.
  if (hex.size() % 2 != 0) return std::nullopt;
  std::vector<std::uint8_t> bytes(hex.size() / 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char* first = hex.data() + 2 * i;
    const auto [end, error] = std::from_chars(first, first + 2, bytes[i], 16);
    // from_chars stops quietly at the first character that is no digit, so the end is checked too:
    // "4g" parses as 4 without an error but ends one character early.
    if (error != std::errc() || end != first + 2) return std::nullopt;
  }
  return bytes;
}

}  // namespace native_plugins_detail

namespace npd = native_plugins_detail;

// Members are initialised in declaration order, so the registrar must read the messenger from
// _options; the parameter has been moved from by then.
NativePlugins::NativePlugins(Options options) : _options(std::move(options)), _registrar(_options.messenger) {
  ios::UNUserNotificationCenter::current().setAuthorizationSource(
      std::make_shared<npd::PushPermission>(_options.push));
  auto& application = ios::UIApplication::shared();
  application.setRemoteNotificationHandler([this] {
    // Answered later, as the system does: never inside the request.
    _tokenAnswer = tk::Timer::once(tk::Clock::Monotonic{0}, [this] { answerTokenRequest(false); });
  });
  application.setUrlOpener([this](const std::string& url, ios::UIApplication::OpenCompletion done) {
    switch (targetOf(url)) {
      case LinkTarget::page:
        if (_options.openInPage) _options.openInPage(url);
        // Tells the caller whether a callback was there to take the link, not whether a page
        // really opened.
        done(static_cast<bool>(_options.openInPage));
        return;
      case LinkTarget::app:
        if (_options.openInApp) _options.openInApp(url);
        done(static_cast<bool>(_options.openInApp));
        return;
      case LinkTarget::refused:
        break;
    }
    done(false);
  });
  // Comes last, so the permission source and both handlers are in place when the plug-in
  // registers.
  vorlix::native::VorlixNotificationsPlugin::registerWith(_registrar);
}

NativePlugins::~NativePlugins() {
  auto& application = ios::UIApplication::shared();
  // Both handlers capture this and sit in an object shared by the application; left there, a later
  // link or token request would call into a destroyed object.
  application.setUrlOpener(nullptr);
  application.setRemoteNotificationHandler(nullptr);
  ios::UNUserNotificationCenter::current().setAuthorizationSource(nullptr);
}

bool NativePlugins::launch(const tk::ApplicationDelegate::LaunchOptions& options) {
  return _registrar.didFinishLaunching(options);
}

void NativePlugins::becameActive() { _registrar.didBecomeActive(); }

NativePlugins::LinkTarget NativePlugins::targetOf(std::string_view url) {
  // The strict size check makes the index of the colon valid. With the seven-letter scheme, the
  // colon must be at index 7.
  if (url.size() > kAppScheme.size() && url[kAppScheme.size()] == ':') {
    bool sameScheme = true;
    for (std::size_t i = 0; i < kAppScheme.size(); ++i) {
      // The cast is needed because tolower is undefined for negative char values.
      sameScheme = sameScheme && std::tolower(static_cast<unsigned char>(url[i])) == kAppScheme[i];
    }
    const bool clean = std::ranges::none_of(url, [](char c) {
      const auto byte = static_cast<unsigned char>(c);
      return byte <= 0x20 || byte == 0x7F;
    });
    // A link of the app's scheme is decided here and never reaches the web check: "Quorvel:home"
    // goes to the app, while "quorvel:a b" is refused for its space.
    if (sameScheme) return clean ? LinkTarget::app : LinkTarget::refused;
  }
  // Web links as the URL launcher's end reads them (mail and phone links are not for here).
  if (platform::host::UrlLauncherHost::isLaunchable(url)) {
    const auto colon = url.find(':');
    std::string scheme(url.substr(0, colon));
    // Schemes ignore case, so "HTTPS" has to compare equal to "https".
    for (auto& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme == "http" || scheme == "https") return LinkTarget::page;
  }
  return LinkTarget::refused;
}

// Without a token, the first call sets a timer for a second one, and the second reports failure. A
// token that is there but is not valid hexadecimal fails at once, as waiting would not help it. A
// null push end counts as having no token.
void NativePlugins::answerTokenRequest(bool retried) {
  const auto token = _options.push ? _options.push->deviceToken() : std::nullopt;
  if (token) {
    if (auto bytes = npd::tokenBytes(*token)) {
      _registrar.didRegisterForRemoteNotifications(*bytes);
      return;
    }
  } else if (!retried) {
    // The device registers with the push service a moment after start.
    _tokenAnswer = tk::Timer::once(platform::host::PushHost::kDefaultRegistrationDelay,
                                   [this] { answerTokenRequest(true); });
    return;
  }
  _registrar.didFailToRegisterForRemoteNotifications(
      std::make_exception_ptr(std::runtime_error("the device has not registered with the push service")));
}

}  // namespace host

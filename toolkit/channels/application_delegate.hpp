#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace tk {

// The host application's life as a plug-in hears it: launch, activation and
// the push service's answer to a device-token request. Every hook has a
// do-nothing default; the host calls them on its UI loop.
class ApplicationDelegate {
 public:
  // What the application was launched with.
  struct LaunchOptions {
    // The link that opened the app, if any.
    std::optional<std::string> url;
  };

  ApplicationDelegate() = default;
  ApplicationDelegate(const ApplicationDelegate&) = delete;
  ApplicationDelegate& operator=(const ApplicationDelegate&) = delete;
  virtual ~ApplicationDelegate() = default;

  // True when the delegate took the launch options: the host then does not
  // hand them to the app itself.
  virtual bool didFinishLaunching(const LaunchOptions& /*options*/) { return false; }
  virtual void didBecomeActive() {}
  virtual void didRegisterForRemoteNotifications(const std::vector<std::uint8_t>& /*deviceToken*/) {}
  virtual void didFailToRegisterForRemoteNotifications(std::exception_ptr /*error*/) {}
};

}  // namespace tk

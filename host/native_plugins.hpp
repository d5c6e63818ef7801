#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "toolkit/async/timer.hpp"
#include "toolkit/channels/application_delegate.hpp"
#include "toolkit/channels/binary_messenger.hpp"
#include "toolkit/channels/plugin_registrar.hpp"

namespace platform::host {
class PushHost;
}

namespace host {

// The toolkit plug-ins the host registers (the notifications plug-in), the
// application's callbacks they hear, and what the native frameworks behind
// them reach of the device while this lives:
// - the notification permission is the push end's (one state, one owner);
// - a device-token request is answered with the push end's device token,
//   once it has registered with the push service (else a failure after one
//   registration delay);
// - links: http(s) in a new page, the app's own scheme in the app, anything
//   else refused. Nothing is ever run.
// UI loop only.
class NativePlugins {
 public:
  static constexpr std::string_view kAppScheme = "quorvel";

  struct Options {
    std::shared_ptr<tk::BinaryMessenger> messenger;
    std::shared_ptr<platform::host::PushHost> push;
    std::function<void(const std::string& url)> openInApp;
    std::function<void(const std::string& url)> openInPage;
  };

  explicit NativePlugins(Options options);
  NativePlugins(const NativePlugins&) = delete;
  NativePlugins& operator=(const NativePlugins&) = delete;
  ~NativePlugins();

  // True when a plug-in took the launch options: the host then leaves the
  // launch link alone.
  bool launch(const tk::ApplicationDelegate::LaunchOptions& options);
  void becameActive();

  [[nodiscard]] tk::PluginRegistrar& registrar() { return _registrar; }

  // Where a link goes: a new page, the app, or nowhere.
  enum class LinkTarget { page, app, refused };
  static LinkTarget targetOf(std::string_view url);

 private:
  void answerTokenRequest(bool retried);

  Options _options;
  tk::PluginRegistrar _registrar;
  tk::Timer _tokenAnswer;
};

}  // namespace host

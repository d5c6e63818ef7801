#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/channels/application_delegate.hpp"
#include "toolkit/channels/binary_messenger.hpp"
#include "toolkit/channels/method_call_delegate.hpp"

namespace tk {

class MethodChannel;

// What the host hands each plug-in at start: the messenger its channels go
// over, a way to serve a channel with a delegate, and the application's
// callbacks. The host forwards its application events through the
// `did...` members to every application delegate, in the order they came.
// A delegate added twice is kept once. Channels a delegate serves stop being
// served when the registrar goes. UI loop only.
class PluginRegistrar {
 public:
  explicit PluginRegistrar(std::shared_ptr<BinaryMessenger> messenger);
  PluginRegistrar(const PluginRegistrar&) = delete;
  PluginRegistrar& operator=(const PluginRegistrar&) = delete;
  ~PluginRegistrar();

  [[nodiscard]] const std::shared_ptr<BinaryMessenger>& messenger() const noexcept { return _messenger; }

  // `delegate` answers every call on `channel` from now on (replacing any
  // earlier handler of that channel).
  void addMethodCallDelegate(std::shared_ptr<MethodCallDelegate> delegate, const MethodChannel& channel);
  void addApplicationDelegate(std::shared_ptr<ApplicationDelegate> delegate);
  [[nodiscard]] std::size_t applicationDelegateCount() const noexcept { return _applicationDelegates.size(); }

  // The host's side. Every delegate hears each event; one that throws is
  // logged and the others still hear it. True when a delegate took the
  // launch options.
  bool didFinishLaunching(const ApplicationDelegate::LaunchOptions& options);
  void didBecomeActive();
  void didRegisterForRemoteNotifications(const std::vector<std::uint8_t>& deviceToken);
  void didFailToRegisterForRemoteNotifications(std::exception_ptr error);

 private:
  std::shared_ptr<BinaryMessenger> _messenger;
  std::vector<std::shared_ptr<ApplicationDelegate>> _applicationDelegates;
  std::vector<std::string> _servedChannels;
};

}  // namespace tk

#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "toolkit/async/future.hpp"
#include "toolkit/channels/application_delegate.hpp"
#include "toolkit/channels/encodable_value.hpp"
#include "toolkit/channels/method_call.hpp"
#include "toolkit/channels/method_call_delegate.hpp"

// Marks what the shared library vorlix_notifications_plugin shows: its
// registration, nothing else.
#define VORLIX_NOTIFICATIONS_PLUGIN_API __attribute__((visibility("default")))

namespace tk {
class EventLoop;
class PluginRegistrar;
}  // namespace tk

namespace vorlix::native {

// Serves the app's channel "vorlix_notifications" with the push and in-app
// message framework, and passes the application's launch, activation and
// device-token callbacks on to it. One instance per process, made at the
// first registration and shared by every later one; its main loop is the
// loop of the latest registration (the host's UI loop).
class VorlixNotificationsPlugin final : public tk::MethodCallDelegate, public tk::ApplicationDelegate {
 public:
  static constexpr const char* kChannelName = "vorlix_notifications";

  // Serves the channel on the registrar's messenger and hears its
  // application's callbacks.
  VORLIX_NOTIFICATIONS_PLUGIN_API static void registerWith(tk::PluginRegistrar& registrar);

  // The shared instance, made if needed, with the calling thread's loop as
  // its main loop.
  static std::shared_ptr<VorlixNotificationsPlugin> shared();
  // Forgets the shared instance (tests with a loop of their own).
  static void resetForTests();

  explicit VorlixNotificationsPlugin(tk::EventLoop& mainLoop);

  tk::Future<tk::EncodableValue> handle(tk::MethodCall call) override;

  // Puts the framework's notification delegate in place at once (hopping to
  // the main loop and waiting when called off it) and once more after the
  // launch. Answers false: the launch options stay the host's to use.
  bool didFinishLaunching(const LaunchOptions& options) override;
  void didBecomeActive() override;
  void didRegisterForRemoteNotifications(const std::vector<std::uint8_t>& deviceToken) override;
  void didFailToRegisterForRemoteNotifications(std::exception_ptr error) override;

 private:
  tk::EventLoop& mainLoop() const { return *_mainLoop.load(); }

  std::atomic<tk::EventLoop*> _mainLoop;
};

}  // namespace vorlix::native

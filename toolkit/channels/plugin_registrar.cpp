/*
 * Connects plug-ins to the host: method calls are routed to delegates, and application events are
 * passed to each application delegate. The event members share one loop, tellEach, which keeps one
 * delegate's exception from reaching the others. Names of served channels are remembered so that
 * the destructor can remove their handlers.
 */
#include "toolkit/channels/plugin_registrar.hpp"

#include <algorithm>
#include <utility>

#include "toolkit/base/logger.hpp"
#include "toolkit/channels/method_channel.hpp"

namespace tk {

namespace plugin_registrar_detail {

// Calls tell on a snapshot, so a delegate may add others without invalidating the iteration; the
// copied pointers also keep each delegate alive meanwhile. The event text is used only in the log
// line.
template <class F>
void tellEach(const std::vector<std::shared_ptr<ApplicationDelegate>>& delegates, const char* event, F&& tell) {
  // A delegate added during the event hears the next one.
  const auto each = delegates;
  for (const auto& delegate : each) {
    try {
      tell(*delegate);
    } catch (const std::exception& e) {
      Log::console("[Plugins] an application delegate failed on {}: {}", event, e.what());
    } catch (...) {
      Log::console("[Plugins] an application delegate failed on {}", event);
    }
  }
}

}  // namespace plugin_registrar_detail

PluginRegistrar::PluginRegistrar(std::shared_ptr<BinaryMessenger> messenger) : _messenger(std::move(messenger)) {}

// Handlers are removed by name through _messenger, so a channel given to addMethodCallDelegate has
// to use that same messenger.
PluginRegistrar::~PluginRegistrar() {
  for (const auto& channel : _servedChannels) _messenger->setMessageHandler(channel, nullptr);
}

void PluginRegistrar::addMethodCallDelegate(std::shared_ptr<MethodCallDelegate> delegate,
                                            const MethodChannel& channel) {
  // The handler shares ownership of the delegate, so the plug-in need not keep its own pointer.
  channel.setMethodCallHandler(
      [delegate = std::move(delegate)](MethodCall call) { return delegate->handle(std::move(call)); });
  if (std::ranges::find(_servedChannels, channel.name()) == _servedChannels.end()) {
    _servedChannels.push_back(channel.name());
  }
}

void PluginRegistrar::addApplicationDelegate(std::shared_ptr<ApplicationDelegate> delegate) {
  // Compares pointers, so two separate delegates of one class are both kept; null is ignored.
  if (!delegate || std::ranges::find(_applicationDelegates, delegate) != _applicationDelegates.end()) return;
  _applicationDelegates.push_back(std::move(delegate));
}

bool PluginRegistrar::didFinishLaunching(const ApplicationDelegate::LaunchOptions& options) {
  bool taken = false;
  // Every delegate is asked even after one returned true, and one that throws leaves taken as it
  // was: true, a throw, then false gives true.
  plugin_registrar_detail::tellEach(_applicationDelegates, "launch", [&](ApplicationDelegate& delegate) {
    if (delegate.didFinishLaunching(options)) taken = true;
  });
  return taken;
}

void PluginRegistrar::didBecomeActive() {
  plugin_registrar_detail::tellEach(_applicationDelegates, "activation",
                                    [](ApplicationDelegate& delegate) { delegate.didBecomeActive(); });
}

void PluginRegistrar::didRegisterForRemoteNotifications(const std::vector<std::uint8_t>& deviceToken) {
  plugin_registrar_detail::tellEach(_applicationDelegates, "device token", [&](ApplicationDelegate& delegate) {
    delegate.didRegisterForRemoteNotifications(deviceToken);
  });
}

void PluginRegistrar::didFailToRegisterForRemoteNotifications(std::exception_ptr error) {
  plugin_registrar_detail::tellEach(_applicationDelegates, "token failure", [&](ApplicationDelegate& delegate) {
    delegate.didFailToRegisterForRemoteNotifications(error);
  });
}

}  // namespace tk

#pragma once

#include <memory>
#include <string>

#include "platform/plugins/home_widget.hpp"
#include "toolkit/channels/binary_messenger.hpp"
#include "toolkit/channels/method_channel.hpp"

namespace platform::plugins {

// The home-widget store of the host, over the method channel "home_widget":
//   "update" with the snapshot's JSON text as the argument,
//   "clear" without argument.
// The answers carry nothing. The host's errors (PlatformException,
// MissingPluginException when no host serves the channel) fail the call.
class ChannelHomeWidget final : public HomeWidget {
 public:
  static constexpr const char* kChannelName = "home_widget";

  explicit ChannelHomeWidget(std::shared_ptr<tk::BinaryMessenger> messenger)
      : _channel(kChannelName, std::move(messenger)) {}

  tk::Future<void> update(std::string snapshotJson) override;
  tk::Future<void> clear() override;

 private:
  tk::MethodChannel _channel;
};

}  // namespace platform::plugins

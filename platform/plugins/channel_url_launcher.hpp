#pragma once

#include <memory>
#include <string>

#include "platform/plugins/url_launcher.hpp"
#include "toolkit/channels/binary_messenger.hpp"
#include "toolkit/channels/method_channel.hpp"

namespace platform::plugins {

// Link opening over the method channel "quorvel/url_launcher":
//   "canLaunch" {"url": text} → bool
//   "launch"    {"url": text} → bool, true once the link is opened.
// The host's errors and an answer that is not a bool fail the call.
class ChannelUrlLauncher final : public UrlLauncher {
 public:
  static constexpr const char* kChannelName = "quorvel/url_launcher";

  explicit ChannelUrlLauncher(std::shared_ptr<tk::BinaryMessenger> messenger)
      : _channel(kChannelName, std::move(messenger)) {}

  tk::Future<bool> canLaunch(std::string url) override;
  tk::Future<bool> launch(std::string url) override;

 private:
  tk::MethodChannel _channel;
};

}  // namespace platform::plugins

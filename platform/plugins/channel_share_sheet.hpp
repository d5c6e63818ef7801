#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/plugins/share_sheet.hpp"
#include "toolkit/channels/binary_messenger.hpp"
#include "toolkit/channels/method_channel.hpp"

namespace platform::plugins {

// The share sheet over the method channel "quorvel/share":
//   "share" {"text": text, "origin": {"x", "y", "width", "height"}}
//     → null, once the sheet has closed.
//   "share" {"bytes": bytes, "fileName": name, "origin": {...}} offers a file
//     the same way.
// The host's errors fail the call.
class ChannelShareSheet final : public ShareSheet {
 public:
  static constexpr const char* kChannelName = "quorvel/share";

  explicit ChannelShareSheet(std::shared_ptr<tk::BinaryMessenger> messenger)
      : _channel(kChannelName, std::move(messenger)) {}

  tk::Future<void> share(std::string text, ShareOrigin origin) override;
  tk::Future<void> shareFile(std::vector<std::uint8_t> bytes, std::string fileName, ShareOrigin origin) override;

 private:
  tk::MethodChannel _channel;
};

}  // namespace platform::plugins

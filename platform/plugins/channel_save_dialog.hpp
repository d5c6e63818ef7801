#pragma once

#include <memory>

#include "platform/plugins/save_dialog.hpp"
#include "toolkit/channels/binary_messenger.hpp"
#include "toolkit/channels/method_channel.hpp"

namespace platform::plugins {

// The host's save dialog over the method channel "quorvel/save_dialog":
//   "saveFile" {"fileName": text, "fileType": text, "allowedExtensions":
//   [text], "bytes": bytes} → the saved location, or null when cancelled.
// The host's errors and any other answer become the error text.
class ChannelSaveDialog final : public SaveDialog {
 public:
  static constexpr const char* kChannelName = "quorvel/save_dialog";

  explicit ChannelSaveDialog(std::shared_ptr<tk::BinaryMessenger> messenger)
      : _channel(kChannelName, std::move(messenger)) {}

  tk::Future<tl::expected<std::optional<std::string>, std::string>> saveFile(SaveDialogRequest request) override;

 private:
  tk::MethodChannel _channel;
};

}  // namespace platform::plugins

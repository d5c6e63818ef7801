#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/plugins/image_picker.hpp"
#include "toolkit/channels/binary_messenger.hpp"
#include "toolkit/channels/method_channel.hpp"

namespace platform::plugins {

// The picture chooser of the host, over the method channel
// "quorvel/image_picker":
//   "pickImage" {"source": "gallery" | "camera"}
//     → null when the user cancelled, → {"path": text}.
// The host's errors and a malformed answer fail the call.
class ChannelImagePicker final : public ImagePicker {
 public:
  static constexpr const char* kChannelName = "quorvel/image_picker";

  explicit ChannelImagePicker(std::shared_ptr<tk::BinaryMessenger> messenger)
      : _channel(kChannelName, std::move(messenger)) {}

  tk::Future<std::optional<std::string>> pickImage(ImageSource source) override;

 private:
  tk::MethodChannel _channel;
};

}  // namespace platform::plugins

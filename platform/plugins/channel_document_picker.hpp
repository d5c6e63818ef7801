#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/plugins/document_picker.hpp"
#include "toolkit/channels/binary_messenger.hpp"
#include "toolkit/channels/method_channel.hpp"

namespace platform::plugins {

// The document chooser of the host, over the method channel
// "quorvel/document_picker":
//   "pickSingle" {"extensions": ["pdf"]}
//     → null when the user cancelled,
//     → {"name": text, "size": integer or null, "path": text or null}.
// A missing size is read from the file at `path`; a missing name is the last
// part of `path`. The host's errors (PlatformException, MissingPluginException
// when no host serves the channel) and a malformed answer fail the call.
class ChannelDocumentPicker final : public DocumentPicker {
 public:
  static constexpr const char* kChannelName = "quorvel/document_picker";

  explicit ChannelDocumentPicker(std::shared_ptr<tk::BinaryMessenger> messenger)
      : _channel(kChannelName, std::move(messenger)) {}

  tk::Future<std::optional<PickedDocument>> pickSingle(std::vector<std::string> extensions) override;

 private:
  tk::MethodChannel _channel;
};

}  // namespace platform::plugins

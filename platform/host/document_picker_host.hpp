#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/future.hpp"
#include "toolkit/channels/binary_messenger.hpp"
#include "toolkit/channels/method_channel.hpp"

namespace platform::host {

// The host's end of "quorvel/document_picker" (see
// platform::plugins::ChannelDocumentPicker): "pickSingle" {"extensions"}
// asks the host's chooser for one file and answers {"name", "size", "path"},
// or null when the user cancelled.
//
// The chosen bytes are copied to `picked_documents/<random>/<name>` of the
// data directory, so the app reads a local file as it would on a device. The
// name keeps only its last part (no directories, no "." or ".."). A file
// whose extension is not among those asked for (when some are) answers
// "WRONG_TYPE" and is not kept: the chooser's filter is only a hint to the
// person. A file that cannot be written answers "WRITE_FAILED"; a chooser
// that fails answers "PICKER_FAILED". Serves the channel while it lives.
class DocumentPickerHost {
 public:
  static constexpr const char* kChannelName = "quorvel/document_picker";
  static constexpr const char* kDirectoryName = "picked_documents";

  struct File {
    std::string name;
    std::vector<std::uint8_t> bytes;
  };
  // Shows the chooser for files ending in one of `extensions` (any when
  // empty); nothing when the person cancelled.
  using Chooser = std::function<tk::Future<std::optional<File>>(std::vector<std::string> extensions)>;

  DocumentPickerHost(std::shared_ptr<tk::BinaryMessenger> messenger, std::filesystem::path dataDirectory,
                     Chooser chooser);
  ~DocumentPickerHost();
  DocumentPickerHost(const DocumentPickerHost&) = delete;
  DocumentPickerHost& operator=(const DocumentPickerHost&) = delete;

  // The last part of `name` as a file name of its own; "document" when none is left.
  static std::string safeFileName(std::string_view name);

 private:
  tk::MethodChannel _channel;
};

}  // namespace platform::host

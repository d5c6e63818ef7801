#pragma once

#include <filesystem>
#include <memory>

#include "platform/host/document_picker_host.hpp"
#include "toolkit/channels/binary_messenger.hpp"
#include "toolkit/channels/method_channel.hpp"

namespace platform::host {

// The host's end of "quorvel/image_picker" (see
// platform::plugins::ChannelImagePicker): "pickImage" {"source"} asks the
// host's chooser for one picture and answers {"path"}, or null when the
// person cancelled. The chosen bytes are copied to `picked_images/<random>/<name>`
// of the data directory. A file that is not a common picture kind (by its
// extension) answers "WRONG_TYPE" and is not kept; a file that cannot be
// written answers "WRITE_FAILED"; a chooser that fails answers
// "PICKER_FAILED". Both sources use the same chooser here.
class ImagePickerHost {
 public:
  static constexpr const char* kChannelName = "quorvel/image_picker";
  static constexpr const char* kDirectoryName = "picked_images";

  using File = DocumentPickerHost::File;
  using Chooser = DocumentPickerHost::Chooser;

  ImagePickerHost(std::shared_ptr<tk::BinaryMessenger> messenger, std::filesystem::path dataDirectory, Chooser chooser);
  ~ImagePickerHost();
  ImagePickerHost(const ImagePickerHost&) = delete;
  ImagePickerHost& operator=(const ImagePickerHost&) = delete;

  // The extensions offered to the chooser.
  static const std::vector<std::string>& imageExtensions();

 private:
  tk::MethodChannel _channel;
};

}  // namespace platform::host

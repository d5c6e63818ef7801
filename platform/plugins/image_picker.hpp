#pragma once

#include <optional>
#include <string>

#include "platform/plugins/image_source.hpp"
#include "toolkit/async/future.hpp"

namespace platform::plugins {

// The system's picture chooser (photo library or camera).
class ImagePicker {
 public:
  ImagePicker() = default;
  ImagePicker(const ImagePicker&) = delete;
  ImagePicker& operator=(const ImagePicker&) = delete;
  virtual ~ImagePicker() = default;

  // Lets the user pick or take one picture: the path of a local file holding
  // it, or nothing when the user cancelled. Fails when the chooser could not
  // be shown or its answer makes no sense.
  virtual tk::Future<std::optional<std::string>> pickImage(ImageSource source) = 0;
};

}  // namespace platform::plugins

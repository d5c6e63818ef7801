#pragma once

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/plugins/image_picker.hpp"

namespace platform::plugins {

// Answers every pick with what the test scripted: a file path, a cancel (the
// default), or a failure. Records the source of each call.
class RecordingImagePicker final : public ImagePicker {
 public:
  tk::Future<std::optional<std::string>> pickImage(ImageSource source) override {
    calls.push_back(source);
    if (_failure) return tk::Future<std::optional<std::string>>::error(_failure);
    return tk::Future<std::optional<std::string>>::value(_path);
  }

  void answer(std::string path) {
    _path = std::move(path);
    _failure = nullptr;
  }
  void cancel() {
    _path.reset();
    _failure = nullptr;
  }
  void fail(const std::string& message) { _failure = std::make_exception_ptr(std::runtime_error(message)); }

  std::vector<ImageSource> calls;

 private:
  std::optional<std::string> _path;
  std::exception_ptr _failure;
};

}  // namespace platform::plugins

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "toolkit/async/future.hpp"

namespace platform::plugins {

// What a save dialog is asked to save.
struct SaveDialogRequest {
  std::string fileName;
  std::string fileType = "custom";
  std::vector<std::string> allowedExtensions;
  std::vector<std::uint8_t> bytes;
};

// The system's save dialog: the person picks where a file goes.
class SaveDialog {
 public:
  SaveDialog() = default;
  SaveDialog(const SaveDialog&) = delete;
  SaveDialog& operator=(const SaveDialog&) = delete;
  virtual ~SaveDialog() = default;

  // The saved location, none when the person cancelled, an error text when
  // the dialog could not be shown or the file not written.
  virtual tk::Future<tl::expected<std::optional<std::string>, std::string>> saveFile(SaveDialogRequest request) = 0;
};

}  // namespace platform::plugins

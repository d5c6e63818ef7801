#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/plugins/picked_document.hpp"
#include "toolkit/async/future.hpp"

namespace platform::plugins {

// The system's document chooser.
class DocumentPicker {
 public:
  DocumentPicker() = default;
  DocumentPicker(const DocumentPicker&) = delete;
  DocumentPicker& operator=(const DocumentPicker&) = delete;
  virtual ~DocumentPicker() = default;

  // Lets the user choose one document among those ending in one of
  // `extensions` ("pdf", without the dot). Nothing when the user cancelled;
  // fails when the chooser could not be shown or its answer makes no sense.
  virtual tk::Future<std::optional<PickedDocument>> pickSingle(std::vector<std::string> extensions) = 0;
};

}  // namespace platform::plugins

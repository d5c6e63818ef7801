#pragma once

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/plugins/document_picker.hpp"

namespace platform::plugins {

// Answers every pick with what the test scripted: a document (the default
// is "cours.pdf", 1 KiB, with a path), a cancel, or a failure. Records the
// extensions of each call.
class RecordingDocumentPicker final : public DocumentPicker {
 public:
  tk::Future<std::optional<PickedDocument>> pickSingle(std::vector<std::string> extensions) override {
    calls.push_back(std::move(extensions));
    if (_failure) return tk::Future<std::optional<PickedDocument>>::error(_failure);
    return tk::Future<std::optional<PickedDocument>>::value(_document);
  }

  void answer(PickedDocument document) {
    _document = std::move(document);
    _failure = nullptr;
  }
  void cancel() {
    _document.reset();
    _failure = nullptr;
  }
  void fail(std::exception_ptr failure) { _failure = std::move(failure); }
  void fail(const std::string& message) { fail(std::make_exception_ptr(std::runtime_error(message))); }

  std::vector<std::vector<std::string>> calls;

 private:
  std::optional<PickedDocument> _document =
      PickedDocument{.name = "cours.pdf", .size = 1024, .path = "/documents/cours.pdf"};
  std::exception_ptr _failure;
};

}  // namespace platform::plugins

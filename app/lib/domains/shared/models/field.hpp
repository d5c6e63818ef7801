#pragma once

#include <optional>
#include <string>

namespace quorvel {

// The error state of one form field, shared by the account and settings forms.
class Field {
 public:
  [[nodiscard]] bool hasError() const noexcept { return _hasError; }
  [[nodiscard]] const std::optional<std::string>& errorText() const noexcept { return _errorText; }

  void setError(std::string text) {
    _hasError = true;
    _errorText = std::move(text);
  }
  void clearError() {
    _hasError = false;
    _errorText.reset();
  }

 private:
  bool _hasError = false;
  std::optional<std::string> _errorText;
};

}  // namespace quorvel

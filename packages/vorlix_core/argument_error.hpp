#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace vorlix {

// A call refused before anything was sent: which parameter, why, and the
// value given when it helps ("Invalid argument (externalId): must not be
// blank: \"   \"").
class ArgumentError : public std::invalid_argument {
 public:
  ArgumentError(std::string parameter, std::string message, std::optional<std::string> value = std::nullopt)
      : std::invalid_argument(describe(parameter, message, value)),
        _parameter(std::move(parameter)),
        _message(std::move(message)),
        _value(std::move(value)) {}

  [[nodiscard]] const std::string& parameter() const noexcept { return _parameter; }
  [[nodiscard]] const std::string& message() const noexcept { return _message; }
  [[nodiscard]] const std::optional<std::string>& value() const noexcept { return _value; }

 private:
  static std::string describe(const std::string& parameter, const std::string& message,
                              const std::optional<std::string>& value) {
    std::string text = "Invalid argument (" + parameter + "): " + message;
    if (value) text += ": \"" + *value + "\"";
    return text;
  }

  std::string _parameter;
  std::string _message;
  std::optional<std::string> _value;
};

}  // namespace vorlix

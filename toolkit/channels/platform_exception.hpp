/*
 * Carries an error answer as a C++ exception: code, message, details and stack trace stay readable
 * one by one, while what() gives a line built from the code and message alone.
 */
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "toolkit/channels/encodable_value.hpp"

namespace tk {

// The other side of a channel answered with an error.
class PlatformException : public std::runtime_error {
 public:
  // The base is initialised before the members, so describe reads code and message before they are
  // moved from.
  explicit PlatformException(std::string code, std::optional<std::string> message = std::nullopt,
                             EncodableValue details = {}, std::optional<std::string> stacktrace = std::nullopt)
      : std::runtime_error(describe(code, message)),
        _code(std::move(code)),
        _message(std::move(message)),
        _details(std::move(details)),
        _stacktrace(std::move(stacktrace)) {}

  [[nodiscard]] const std::string& code() const noexcept { return _code; }
  [[nodiscard]] const std::optional<std::string>& message() const noexcept { return _message; }
  [[nodiscard]] const EncodableValue& details() const noexcept { return _details; }
  [[nodiscard]] const std::optional<std::string>& stacktrace() const noexcept { return _stacktrace; }

 private:
  // Static, since it runs before the members exist. The code "error" without a message gives
  // "PlatformException(error, null)".
  static std::string describe(const std::string& code, const std::optional<std::string>& message) {
    return "PlatformException(" + code + ", " + message.value_or("null") + ")";
  }

  std::string _code;
  std::optional<std::string> _message;
  EncodableValue _details;
  std::optional<std::string> _stacktrace;
};

}  // namespace tk

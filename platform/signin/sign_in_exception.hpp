#pragma once

#include <stdexcept>
#include <string>

namespace platform::signin {

// A failure of a sign-in kit: "canceled" when the user closed the dialog,
// "unavailable" when the device has no such provider, "failed" otherwise. The
// text reads "SignInException(message: ..., code: canceled)", the form the
// app's error-code reader understands. It never holds a token.
class SignInException : public std::runtime_error {
 public:
  SignInException(std::string code, std::string message)
      : std::runtime_error("SignInException(message: " + message + ", code: " + code + ")"),
        _code(std::move(code)),
        _message(std::move(message)) {}

  static SignInException canceled() { return {"canceled", "The user canceled the sign-in"}; }

  [[nodiscard]] const std::string& code() const noexcept { return _code; }
  [[nodiscard]] const std::string& message() const noexcept { return _message; }

 private:
  std::string _code;
  std::string _message;
};

}  // namespace platform::signin

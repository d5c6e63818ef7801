#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace platform::supabase {

// A failure of the auth service: its answer's error code ("invalid_credentials",
// "refresh_token_not_found", ...; empty when it gave none), its message and the
// HTTP status (0 when no answer came). The text reads
// "AuthException(message: ..., statusCode: ..., code: ...)". It never holds a
// token.
class AuthException : public std::runtime_error {
 public:
  enum class Kind {
    api,             // the service answered with an error
    retryableFetch,  // no answer, or a server error: trying again may work
    sessionMissing,  // the operation needs a signed-in user
  };

  AuthException(std::string message, int statusCode, std::string code, Kind kind = Kind::api,
                std::vector<std::string> weakPasswordReasons = {})
      : std::runtime_error("AuthException(message: " + message + ", statusCode: " + std::to_string(statusCode) +
                           ", code: " + (code.empty() ? std::string("null") : code) + ")"),
        _message(std::move(message)),
        _statusCode(statusCode),
        _code(std::move(code)),
        _kind(kind),
        _reasons(std::move(weakPasswordReasons)) {}

  static AuthException sessionMissing() {
    return AuthException("Auth session missing!", 400, "session_not_found", Kind::sessionMissing);
  }

  [[nodiscard]] const std::string& message() const noexcept { return _message; }
  [[nodiscard]] int statusCode() const noexcept { return _statusCode; }
  [[nodiscard]] const std::string& code() const noexcept { return _code; }
  [[nodiscard]] Kind kind() const noexcept { return _kind; }
  [[nodiscard]] bool isRetryable() const noexcept { return _kind == Kind::retryableFetch; }
  // The reasons a password was refused ("length", "characters", "pwned").
  [[nodiscard]] const std::vector<std::string>& weakPasswordReasons() const noexcept { return _reasons; }
  [[nodiscard]] bool isRefreshTokenNotFound() const {
    return _code == "refresh_token_not_found" || _message.find("Refresh Token Not Found") != std::string::npos;
  }

 private:
  std::string _message;
  int _statusCode;
  std::string _code;
  Kind _kind;
  std::vector<std::string> _reasons;
};

}  // namespace platform::supabase

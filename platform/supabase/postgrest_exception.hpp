#pragma once

#include <stdexcept>
#include <string>

namespace platform::supabase {

// An error answer of the table layer (or an answer that broke its contract,
// such as two rows for `single`). `status` is the HTTP status.
class PostgrestException : public std::runtime_error {
 public:
  PostgrestException(std::string message, std::string code, std::string details, std::string hint, int status)
      : std::runtime_error("PostgrestException(message: " + message + ", code: " + code + ", details: " + details +
                           ", hint: " + hint + ")"),
        _message(std::move(message)),
        _code(std::move(code)),
        _details(std::move(details)),
        _hint(std::move(hint)),
        _status(status) {}

  [[nodiscard]] const std::string& message() const noexcept { return _message; }
  [[nodiscard]] const std::string& code() const noexcept { return _code; }
  [[nodiscard]] const std::string& details() const noexcept { return _details; }
  [[nodiscard]] const std::string& hint() const noexcept { return _hint; }
  [[nodiscard]] int status() const noexcept { return _status; }

 private:
  std::string _message;
  std::string _code;
  std::string _details;
  std::string _hint;
  int _status;
};

}  // namespace platform::supabase

#pragma once

#include <stdexcept>
#include <string>

namespace platform::supabase {

// An error answer of the storage service. `statusCode` is the status as the
// service writes it ("404"); `error` its short code ("not_found").
class StorageException : public std::runtime_error {
 public:
  StorageException(std::string message, std::string statusCode, std::string error)
      : std::runtime_error("StorageException(message: " + message + ", statusCode: " + statusCode +
                           ", error: " + error + ")"),
        _message(std::move(message)),
        _statusCode(std::move(statusCode)),
        _error(std::move(error)) {}

  [[nodiscard]] const std::string& message() const noexcept { return _message; }
  [[nodiscard]] const std::string& statusCode() const noexcept { return _statusCode; }
  [[nodiscard]] const std::string& error() const noexcept { return _error; }

 private:
  std::string _message;
  std::string _statusCode;
  std::string _error;
};

}  // namespace platform::supabase

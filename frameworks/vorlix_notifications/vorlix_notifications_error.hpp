#pragma once

#include <exception>

#include "frameworks/vorlix_notifications/vorlix_notifications_export.hpp"

namespace vorlix::native {

// The framework's own error. Only `notConfigured` is thrown: the SDK core has
// no backend client yet.
class VORLIX_NOTIFICATIONS_API VorlixNotificationsError : public std::exception {
 public:
  enum class Code { notConfigured, pushNotAuthorized };

  explicit VorlixNotificationsError(Code code) noexcept : _code(code) {}
  ~VorlixNotificationsError() override;

  [[nodiscard]] Code code() const noexcept { return _code; }
  // The description the plug-in hands on as its error message.
  [[nodiscard]] const char* what() const noexcept override;
  friend bool operator==(const VorlixNotificationsError& a, const VorlixNotificationsError& b) noexcept {
    return a._code == b._code;
  }

 private:
  Code _code;
};

}  // namespace vorlix::native

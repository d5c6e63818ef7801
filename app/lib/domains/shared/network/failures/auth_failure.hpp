#pragma once

#include "app/lib/domains/shared/network/failures/failure.hpp"

namespace quorvel {

// A failure of the auth service: the auth error's text and a short code.
class AuthFailure : public Failure {
 public:
  static constexpr Kind kKind = Kind::auth;
  explicit AuthFailure(std::string message, std::optional<std::string> code = std::nullopt)
      : Failure(kKind, std::move(message), std::move(code)) {}
};

}  // namespace quorvel

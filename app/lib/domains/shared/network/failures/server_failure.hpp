#pragma once

#include "app/lib/domains/shared/network/failures/failure.hpp"

namespace quorvel {

// A failure of a repository or use case: the text of the caught error, no code.
class ServerFailure : public Failure {
 public:
  static constexpr Kind kKind = Kind::server;
  explicit ServerFailure(std::string message) : Failure(kKind, std::move(message), std::nullopt) {}
};

}  // namespace quorvel

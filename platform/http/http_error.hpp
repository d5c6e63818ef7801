#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// A request that got no complete answer. Messages name the method, host and
// path, never the query (it may hold a key) nor any header.
class HttpError : public std::runtime_error {
 public:
  enum class Kind { connection, timeout, tls, cancelled, protocol, invalidRequest, other };

  HttpError(Kind kind, const std::string& message) : std::runtime_error(message), _kind(kind) {}

  [[nodiscard]] Kind kind() const noexcept { return _kind; }

 private:
  Kind _kind;
};

}  // namespace platform

#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include "toolkit/async/future.hpp"

namespace vorlix::native {

// A failed call of the SDK backend. Status 0: no answer came, or the answer
// could not be read.
class ClientApiError : public std::runtime_error {
 public:
  ClientApiError(int status, const std::string& message) : std::runtime_error(message), _status(status) {}
  ClientApiError(const ClientApiError&) = default;
  ClientApiError& operator=(const ClientApiError&) = default;
  // Out of line: one type identity in the core's library, for every framework that catches it.
  ~ClientApiError() override;

  [[nodiscard]] int status() const noexcept { return _status; }
  [[nodiscard]] std::string message() const { return what(); }

 private:
  int _status;
};

// The SDK backend's HTTP client, owned by the core: the core's address and
// token are its own, callers give a path. Any failure (transport, a status
// outside 200..299) is a ClientApiError. Use it on the loop that made it.
class ClientApi {
 public:
  using Headers = std::map<std::string, std::string>;

  virtual ~ClientApi() = default;

  // "GET" or "POST"; a body is JSON text. Completes with the answer's body.
  virtual tk::Future<std::string> request(std::string path, std::string httpMethod,
                                          std::optional<std::string> jsonBody, Headers extraHeaders) = 0;

  // The same, the answer's body dropped.
  tk::Future<void> requestVoid(std::string path, std::string httpMethod, std::optional<std::string> jsonBody,
                               Headers extraHeaders);

 protected:
  ClientApi() = default;
  ClientApi(const ClientApi&) = default;
  ClientApi& operator=(const ClientApi&) = default;
};

}  // namespace vorlix::native

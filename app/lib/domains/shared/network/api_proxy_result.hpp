#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "toolkit/base/json.hpp"

namespace quorvel {

// The outcome of one `api-proxy` call; built only by its two factories.
class ApiProxyResult {
 public:
  static ApiProxyResult success(std::optional<nlohmann::json> body, int status) {
    return ApiProxyResult(true, status, std::nullopt, std::move(body));
  }
  static ApiProxyResult failure(std::string error, std::optional<int> statusCode = std::nullopt,
                                std::optional<nlohmann::json> responseBody = std::nullopt) {
    return ApiProxyResult(false, statusCode, std::move(error), std::move(responseBody));
  }

  [[nodiscard]] bool ok() const noexcept { return _ok; }
  [[nodiscard]] const std::optional<int>& statusCode() const noexcept { return _statusCode; }
  [[nodiscard]] const std::optional<std::string>& error() const noexcept { return _error; }
  // The answer body as decoded (object, list, text as a JSON string); for an
  // edge-function error, its details.
  [[nodiscard]] const std::optional<nlohmann::json>& responseBody() const noexcept { return _responseBody; }

  // A refusal the API expresses with a status and an error code in an object body.
  [[nodiscard]] bool isRefusal(int status, std::string_view code) const {
    if (_ok || _statusCode != status || !_responseBody || !_responseBody->is_object()) return false;
    auto it = _responseBody->find("error");
    return it != _responseBody->end() && it->is_string() && it->get_ref<const std::string&>() == code;
  }

 private:
  ApiProxyResult(bool ok, std::optional<int> status, std::optional<std::string> error,
                 std::optional<nlohmann::json> body)
      : _ok(ok), _statusCode(status), _error(std::move(error)), _responseBody(std::move(body)) {}

  bool _ok;
  std::optional<int> _statusCode;
  std::optional<std::string> _error;
  std::optional<nlohmann::json> _responseBody;
};

}  // namespace quorvel

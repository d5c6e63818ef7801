#pragma once

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/sdk_core/client_api.hpp"

namespace vorlix::native {

// A ClientApi whose answers a test scripts per "METHOD path", one per request
// in order, the last one repeating; it records every request. Unscripted
// requests answer an empty body.
class ScriptedClientApi final : public ClientApi {
 public:
  struct Request {
    std::string path;
    std::string method;
    std::optional<std::string> body;
    Headers headers;
  };
  // A body, or the error the call fails with.
  using Answer = std::variant<std::string, ClientApiError>;

  void script(const std::string& method, const std::string& path, std::vector<Answer> answers) {
    _answers[method + " " + path] = {std::move(answers), 0};
  }

  [[nodiscard]] const std::vector<Request>& requests() const { return _requests; }

  tk::Future<std::string> request(std::string path, std::string httpMethod, std::optional<std::string> jsonBody,
                                  Headers extraHeaders) override {
    const auto key = httpMethod + " " + path;
    _requests.push_back({std::move(path), std::move(httpMethod), std::move(jsonBody), std::move(extraHeaders)});
    const auto found = _answers.find(key);
    if (found == _answers.end() || found->second.answers.empty()) return tk::Future<std::string>::value("");
    auto& script = found->second;
    const auto& answer = script.answers[std::min(script.next, script.answers.size() - 1)];
    ++script.next;
    if (const auto* error = std::get_if<ClientApiError>(&answer)) return tk::Future<std::string>::error(*error);
    return tk::Future<std::string>::value(std::get<std::string>(answer));
  }

 private:
  struct Script {
    std::vector<Answer> answers;
    std::size_t next = 0;
  };
  std::map<std::string, Script> _answers;
  std::vector<Request> _requests;
};

}  // namespace vorlix::native

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/base/json.hpp"

namespace devbackend {

// One HTTP request as the services see it: decoded path, decoded query pairs in
// their order, headers with case-insensitive lookup, the whole body.
struct HttpRequest {
  std::string method;
  std::string path;
  std::vector<std::pair<std::string, std::string>> query;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::string remoteAddress;

  [[nodiscard]] std::optional<std::string_view> header(std::string_view name) const;
  [[nodiscard]] std::optional<std::string_view> queryValue(std::string_view name) const;
};

struct HttpResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  static HttpResponse json(int status, const nlohmann::ordered_json& body);
  static HttpResponse empty(int status);
  HttpResponse& withHeader(std::string name, std::string value);
};

// Splits "a=1&b=%22x%22" into decoded pairs; '+' is a space as in form encoding.
std::vector<std::pair<std::string, std::string>> parseQueryString(std::string_view query);
// Percent-decoding; nullopt for a malformed escape.
std::optional<std::string> percentDecode(std::string_view text, bool plusIsSpace);
bool equalsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace devbackend

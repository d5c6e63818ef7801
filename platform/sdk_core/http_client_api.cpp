/*
 * Sends the SDK's backend calls over the project's HTTP client and turns failures into
 * ClientApiError. request() checks the method and the extra headers, adds the token and the body,
 * sends, and then returns the body or throws with the status. The helpers above it join the
 * address, screen headers and word the error.
 */
#include "platform/sdk_core/http_client_api.hpp"

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/http/http_error.hpp"
#include "toolkit/base/json.hpp"

namespace vorlix::native {

namespace http_client_api_detail {

// Leaves one slash at the joint: "base//" with "v1/a" gives "base/v1/a", and an empty path gives
// "base/".
std::string joinUrl(std::string base, const std::string& path) {
  while (!base.empty() && base.back() == '/') base.pop_back();
  if (path.empty() || path.front() != '/') return base + "/" + path;
  return base + path;
}

// A line break could start a further header, and the three reserved names belong to the client,
// compared without regard to case.
bool safeHeader(const std::string& name, const std::string& value) {
  const auto breaks = [](const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; };
  if (name.empty() || breaks(name) || breaks(value)) return false;
  std::string lower = name;
  // Taking unsigned char matters: tolower is undefined for negative char values.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower != "authorization" && lower != "content-type" && lower != "host";
}

// The backend's own word on a refused call, when its answer carries one.
std::string statusMessage(const std::string& what, const platform::HttpResponse& response) {
  std::string message = what + ": HTTP " + std::to_string(response.status);
  // The false turns parse exceptions off; a body that is not JSON fails is_object() and the plain
  // status message is used.
  const auto body = nlohmann::json::parse(response.body, nullptr, false);
  if (body.is_object()) {
    // "message" goes before "error"; a key whose value is not text is passed over. A 404 to GET
    // /v1/a with {"error":"gone"} gives "GET /v1/a: HTTP 404 gone".
    for (const char* key : {"message", "error"}) {
      const auto found = body.find(key);
      if (found != body.end() && found->is_string()) return message + " " + found->get<std::string>();
    }
  }
  return message;
}

}  // namespace http_client_api_detail

namespace hcad = http_client_api_detail;

HttpClientApi::HttpClientApi(std::shared_ptr<platform::HttpClient> http, std::string backendUrl, TokenSource token)
    : _http(std::move(http)), _backendUrl(std::move(backendUrl)), _token(std::move(token)) {}

LocalVorlixCore::ClientMaker HttpClientApi::maker(std::shared_ptr<platform::HttpClient> http) {
  // The clients made by one maker share the same HTTP client.
  return [http = std::move(http)](const std::string& backendUrl, TokenSource token) -> std::shared_ptr<ClientApi> {
    return std::make_shared<HttpClientApi>(http, backendUrl, std::move(token));
  };
}

tk::Future<std::string> HttpClientApi::request(std::string path, std::string httpMethod,
                                               std::optional<std::string> jsonBody, Headers extraHeaders) {
  // Messages name the method and path only: never the address's query, a header or the token.
  const std::string what = httpMethod + " " + path.substr(0, path.find('?'));
  if (httpMethod != "GET" && httpMethod != "POST") throw ClientApiError(0, what + ": unsupported method");
  platform::HttpRequest request;
  request.method = httpMethod;
  request.url = hcad::joinUrl(_backendUrl, path);
  request.headers.set("Accept", "application/json");
  for (auto& [name, value] : extraHeaders) {
    if (!hcad::safeHeader(name, value)) throw ClientApiError(0, what + ": refused header " + name);
    request.headers.add(name, std::move(value));
  }
  // Asked anew for each request, so a changed token needs no new client. No token or an empty one
  // sends no Authorization header.
  if (_token) {
    if (auto token = _token(); token && !token->empty()) {
      if (token->find_first_of("\r\n") != std::string::npos) throw ClientApiError(0, what + ": unusable token");
      request.headers.set("Authorization", "Bearer " + *token);
    }
  }
  if (jsonBody) {
    request.headers.set("Content-Type", "application/json");
    request.body = std::move(*jsonBody);
  }
  // A local copy keeps the HTTP client alive while the coroutine waits, and no member is used
  // after that point.
  auto http = _http;
  std::optional<platform::HttpResponse> response;
  try {
    response = co_await http->send(std::move(request));
  } catch (const std::exception& e) {
    // Status 0 marks a call that got no answer; a refused one keeps its HTTP status below.
    throw ClientApiError(0, what + ": " + e.what());
  }
  if (!response->ok()) throw ClientApiError(response->status, hcad::statusMessage(what, *response));
  co_return std::move(response->body);
}

}  // namespace vorlix::native

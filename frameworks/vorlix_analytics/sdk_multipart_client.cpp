/*
 * Posts to one backend address over a borrowed HTTP client and turns transport failures into plain
 * values instead of exceptions. The two coroutines share one State: reauthorizeSdkSession stores
 * the token there, and later postSdkMultipart calls read it for their Authorization header. A 401
 * is handed back like any other status, so renewing the session and sending again is left to the
 * caller.
 */
#include "frameworks/vorlix_analytics/sdk_multipart_client.hpp"

#include <cstdlib>

#include "toolkit/base/json.hpp"

namespace vorlix::native {

struct SdkMultipartClient::State {
  platform::HttpClient& http;
  std::string backendUrl;
  std::string appId;
  std::optional<std::string> token;
};

namespace sdk_multipart_client_detail {

// Drops every trailing slash of the base, so "host//" and "/a" give "host/a". The path has to
// bring its own leading slash, as none is added.
std::string joinUrl(std::string base, const std::string& path) {
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + path;
}

}  // namespace sdk_multipart_client_detail

SdkMultipartClient::SdkMultipartClient(platform::HttpClient& http, std::string backendUrl, std::string appId)
    : _state(std::make_shared<State>(State{http, std::move(backendUrl), std::move(appId), std::nullopt})) {}

std::optional<std::string> SdkMultipartClient::backendUrlFromEnvironment() {
  const char* url = std::getenv(kBackendUrlSetting);
  if (url == nullptr || *url == '\0') return std::nullopt;
  return std::string(url);
}

tk::Future<std::optional<SdkAnswer>> SdkMultipartClient::postSdkMultipart(std::string path,
                                                                         std::vector<VorlixMultipartPart> parts) {
  // This copy keeps State alive across the suspension even if the client is destroyed first. State
  // holds http by reference, so the HTTP client itself must outlive the request.
  auto state = _state;
  platform::HttpRequest request;
  request.method = "POST";
  request.url = sdk_multipart_client_detail::joinUrl(state->backendUrl, path);
  request.parts = std::move(parts);
  if (state->token) request.headers.add("Authorization", "Bearer " + *state->token);
  std::optional<SdkAnswer> answer;
  try {
    auto response = co_await state->http.send(std::move(request));
    answer = SdkAnswer{response.status, std::move(response.body)};
  } catch (const std::exception&) {
    // No answer: the caller's outcome is "retry later".
  }
  co_return answer;
}

tk::Future<bool> SdkMultipartClient::reauthorizeSdkSession() {
  auto state = _state;
  platform::HttpRequest request;
  request.method = "POST";
  request.url = sdk_multipart_client_detail::joinUrl(state->backendUrl, kAuthPath);
  request.headers.add("Content-Type", "application/json");
  request.body = nlohmann::json{{"appId", state->appId}}.dump();
  std::optional<platform::HttpResponse> response;
  try {
    response = co_await state->http.send(std::move(request));
  } catch (const std::exception&) {
    co_return false;
  }
  if (!response->ok()) co_return false;
  // With exceptions off, malformed JSON gives a discarded value, which is not an object and so
  // takes the same exit as a missing token.
  const auto body = nlohmann::json::parse(response->body, nullptr, false);
  if (!body.is_object() || !body.contains("token") || !body["token"].is_string()) co_return false;
  auto token = body["token"].get<std::string>();
  // A line break in the token would end the Authorization header early. Each refusal here leaves
  // the earlier token in place.
  if (token.empty() || token.find_first_of("\r\n") != std::string::npos) co_return false;
  state->token = std::move(token);
  co_return true;
}

tk::Future<std::optional<SdkAnswer>> ApiReplaySegmentSender::send(std::string metaJson, std::string video) {
  std::vector<VorlixMultipartPart> parts;
  parts.push_back({"meta", std::move(metaJson), std::nullopt, std::nullopt});
  parts.push_back({"segment", std::move(video), std::string("segment.mp4"), std::string("video/mp4")});
  return _client.postSdkMultipart(kPath, std::move(parts));
}

}  // namespace vorlix::native

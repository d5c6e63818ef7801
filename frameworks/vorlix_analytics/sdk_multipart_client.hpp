#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frameworks/vorlix_analytics/replay_segment_sender.hpp"
#include "platform/http/http_client.hpp"
#include "platform/http/http_request.hpp"
#include "toolkit/async/future.hpp"

namespace vorlix::native {

using VorlixMultipartPart = platform::HttpMultipartPart;

// The SDK backend's multipart requests: POST to the backend address + path with
// the session's bearer token. The token comes from `reauthorizeSdkSession`
// (POST /api/sdk/v1/auth {appId} -> {token}) and lives in memory only; before
// the first one a request goes without, and the backend's 401 asks for one.
// Use it on the loop of its HTTP client.
class SdkMultipartClient {
 public:
  static constexpr const char* kBackendUrlSetting = "QUORVEL_VORLIX_BACKEND_URL";
  static constexpr const char* kAuthPath = "/api/sdk/v1/auth";

  SdkMultipartClient(platform::HttpClient& http, std::string backendUrl, std::string appId);
  // With the backend address from the environment; none when it is not set.
  static std::optional<std::string> backendUrlFromEnvironment();

  // None when no answer came.
  tk::Future<std::optional<SdkAnswer>> postSdkMultipart(std::string path, std::vector<VorlixMultipartPart> parts);
  // True when a new token was had.
  tk::Future<bool> reauthorizeSdkSession();

 private:
  struct State;
  std::shared_ptr<State> _state;
};

// Sends a replay segment as the multipart POST /api/sdk/v1/replays/segments:
// "meta" (the JSON) and "segment" ("segment.mp4", video/mp4).
class ApiReplaySegmentSender final : public ReplaySegmentSender {
 public:
  static constexpr const char* kPath = "/api/sdk/v1/replays/segments";
  explicit ApiReplaySegmentSender(SdkMultipartClient& client) : _client(client) {}
  tk::Future<std::optional<SdkAnswer>> send(std::string metaJson, std::string video) override;

 private:
  SdkMultipartClient& _client;
};

}  // namespace vorlix::native

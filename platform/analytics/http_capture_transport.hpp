#pragma once

#include <memory>

#include "platform/analytics/capture_transport.hpp"
#include "platform/http/http_client.hpp"

namespace platform {

// The capture client's batches over the app's HTTP client: a JSON POST, true for
// a 2xx answer, false for any other answer or a transport failure.
class HttpCaptureTransport final : public CaptureTransport {
 public:
  explicit HttpCaptureTransport(std::shared_ptr<HttpClient> http) : _http(std::move(http)) {}

  tk::Future<bool> send(std::string address, std::string jsonBody) override;

 private:
  std::shared_ptr<HttpClient> _http;
};

}  // namespace platform

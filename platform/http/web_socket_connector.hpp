#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "platform/http/http_headers.hpp"
#include "platform/http/web_socket.hpp"
#include "toolkit/async/future.hpp"

namespace platform {

struct WebSocketRequest {
  std::string url;  // ws:// or wss://
  HttpHeaders headers;
  // Connecting and the opening handshake together.
  std::chrono::milliseconds timeout{10'000};
};

// Opens WebSocket connections. The future fails with HttpError when the
// connection or the handshake fails.
class WebSocketConnector {
 public:
  virtual ~WebSocketConnector() = default;
  virtual tk::Future<std::shared_ptr<WebSocket>> connect(WebSocketRequest request) = 0;

 protected:
  WebSocketConnector() = default;
  WebSocketConnector(const WebSocketConnector&) = default;
  WebSocketConnector& operator=(const WebSocketConnector&) = default;
};

}  // namespace platform

#pragma once

#include <memory>

#include "platform/http/web_socket_connector.hpp"

namespace platform {

// WebSocketConnector over Boost.Beast. Its connections run on one I/O thread of
// the connector's own; messages and closes are posted to the loop that opened
// them. wss peers are verified against the system's certificates and the host
// name. Create and destroy it on the loop's thread, before the loop goes away;
// connections still open then end with an HttpError (cancelled).
class BeastWebSocketConnector final : public WebSocketConnector {
 public:
  BeastWebSocketConnector();
  BeastWebSocketConnector(const BeastWebSocketConnector&) = delete;
  BeastWebSocketConnector& operator=(const BeastWebSocketConnector&) = delete;
  ~BeastWebSocketConnector() override;

  tk::Future<std::shared_ptr<WebSocket>> connect(WebSocketRequest request) override;

  struct Impl;

 private:
  std::shared_ptr<Impl> _impl;
};

}  // namespace platform

// The plain (ws) connection: opening it.
#include "platform/http/detail/beast_connection_open.hpp"

namespace platform::beast_detail {

QUORVEL_BEAST_CONNECTION_CONNECT(template, false)
QUORVEL_BEAST_CONNECTION_HANDSHAKE(template, false)

std::shared_ptr<ConnectionBase> makeConnection(BeastWebSocketConnector::Impl& impl, Url url, WebSocketRequest request,
                                               tk::EventLoop& loop, std::weak_ptr<BeastWebSocket> owner) {
  // The address picks the template argument at run time, true for TLS and false for plain. Callers
  // get a ConnectionBase either way, so they need not know which kind they hold.
  if (url.isSecure()) {
    return std::make_shared<Connection<true>>(impl, std::move(url), std::move(request), loop, std::move(owner));
  }
  return std::make_shared<Connection<false>>(impl, std::move(url), std::move(request), loop, std::move(owner));
}

}  // namespace platform::beast_detail

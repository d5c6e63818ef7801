// The TLS (wss) connection: the WebSocket handshake.
#include "platform/http/detail/beast_connection_open.hpp"

namespace platform::beast_detail {

QUORVEL_BEAST_CONNECTION_HANDSHAKE(template, true)

}  // namespace platform::beast_detail

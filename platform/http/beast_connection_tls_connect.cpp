// The TLS (wss) connection: resolving, connecting and the TLS handshake.
#include "platform/http/detail/beast_connection_open.hpp"

namespace platform::beast_detail {

QUORVEL_BEAST_CONNECTION_CONNECT(template, true)

}  // namespace platform::beast_detail

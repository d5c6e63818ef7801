// The TLS (wss) connection: closing.
#include "platform/http/detail/beast_connection_io.hpp"

namespace platform::beast_detail {

QUORVEL_BEAST_CONNECTION_CLOSE(template, true)

}  // namespace platform::beast_detail

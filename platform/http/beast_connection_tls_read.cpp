// The TLS (wss) connection: reading.
#include "platform/http/detail/beast_connection_io.hpp"

namespace platform::beast_detail {

QUORVEL_BEAST_CONNECTION_READ(template, true)

}  // namespace platform::beast_detail

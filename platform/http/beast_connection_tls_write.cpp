// The TLS (wss) connection: writing.
#include "platform/http/detail/beast_connection_io.hpp"

namespace platform::beast_detail {

QUORVEL_BEAST_CONNECTION_WRITE(template, true)

}  // namespace platform::beast_detail

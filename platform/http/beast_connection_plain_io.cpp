// The plain (ws) connection: reading, writing and closing.
#include "platform/http/detail/beast_connection_io.hpp"

namespace platform::beast_detail {

QUORVEL_BEAST_CONNECTION_READ(template, false)
QUORVEL_BEAST_CONNECTION_WRITE(template, false)
QUORVEL_BEAST_CONNECTION_CLOSE(template, false)

}  // namespace platform::beast_detail

#pragma once

#include <cstdint>
#include <vector>

namespace tk {

// The bytes of one encoded message.
using ByteBuffer = std::vector<std::uint8_t>;

}  // namespace tk

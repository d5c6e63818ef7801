#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tk {

// Decodes %XX sequences ("+" stays "+"); nothing on a malformed sequence.
// Kept here, away from the network code, for the pure readers of stored
// addresses (image references in sheet content) as well as the HTTP client.
std::optional<std::string> percentDecode(std::string_view text);

}  // namespace tk

#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace quorvel {

// Turns a translation key into the text of the interface language; the
// localization service gives the key itself when it has no text for it.
using Translator = std::function<std::string(std::string_view key)>;

// The translator that knows no text.
inline std::string keyAsText(std::string_view key) { return std::string(key); }

}  // namespace quorvel

#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel::sheet_content_emoji {

// The emoji of a GitHub short code ("smile"), if there is one.
std::optional<std::string_view> emojiFor(std::string_view shortCode);
// Every ":name:" (name of [a-z0-9_+-]) that names an emoji replaced by it.
std::string replaceShortCodes(std::string_view text);
// The same, appended to `out`.
void appendReplacingShortCodes(std::string& out, std::string_view text);

}  // namespace quorvel::sheet_content_emoji

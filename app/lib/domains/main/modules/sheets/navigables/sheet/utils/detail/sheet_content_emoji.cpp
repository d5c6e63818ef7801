/*
 * Turns ":name:" short codes into emoji in a single left-to-right pass, looking each candidate
 * name up in a constant table by binary search. Text that names no known emoji is copied through
 * unchanged, colons included.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/detail/sheet_content_emoji.hpp"

#include <algorithm>
#include <iterator>

namespace quorvel::sheet_content_emoji {

namespace sheet_content_emoji_detail {

struct Entry {
  std::string_view name;
  std::string_view text;
};

// The included rows must be sorted by name in ascending byte order, without duplicates, because
// emojiFor searches by halving; a misplaced row can make names unfindable.
constexpr Entry kEmoji[] = {
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/detail/sheet_content_emoji_table.inc"
};

bool isNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '+' || c == '-';
}

}  // namespace sheet_content_emoji_detail

std::optional<std::string_view> emojiFor(std::string_view shortCode) {
  using namespace sheet_content_emoji_detail;
  const auto* found = std::lower_bound(std::begin(kEmoji), std::end(kEmoji), shortCode,
                                       [](const Entry& e, std::string_view name) { return e.name < name; });
  // lower_bound gives the first name not less than the code, which may be a different name or the
  // end, so equality is still checked.
  if (found == std::end(kEmoji) || found->name != shortCode) return std::nullopt;
  return found->text;
}

std::string replaceShortCodes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  appendReplacingShortCodes(out, text);
  return out;
}

void appendReplacingShortCodes(std::string& out, std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != ':') {
      const auto next = std::min(text.find(':', i), text.size());
      out.append(text.substr(i, next - i));
      i = next;
      continue;
    }
    std::size_t j = i + 1;
    while (j < text.size() && sheet_content_emoji_detail::isNameChar(text[j])) ++j;
    // An empty name, as in "::", is not looked up; the first colon is copied and the second is
    // tried as an opener.
    if (j < text.size() && text[j] == ':' && j > i + 1) {
      if (const auto emoji = emojiFor(text.substr(i + 1, j - i - 1))) {
        out += *emoji;
        i = j + 1;
        continue;
      }
      // Not a known name: the closing sign may open the next one.
      out.append(text.substr(i, j - i));
      // With "foo" unknown, ":foo:smile:" writes ":foo" and resumes at the second colon, so
      // "smile" is still found.
      i = j;
      continue;
    }
    out.append(text.substr(i, j - i));
    i = j;
  }
}

}  // namespace quorvel::sheet_content_emoji

#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// One run of a text written with the inline markup of translations: plain
// text, or the content of a `[name]…[/name]` pair (without its tags).
struct MarkupRun {
  std::string text;
  std::string tag;  // empty for plain text
  friend bool operator==(const MarkupRun&, const MarkupRun&) = default;
};

// Splits `text` into runs. A pair is `[name]`, the shortest content on one
// line, then `[/name]` with the same name (ASCII letters, digits, `_`; case
// counts). Pairs never nest; brackets that form no pair stay plain text.
// Empty plain runs are left out; an empty tagged content is kept.
std::vector<MarkupRun> parseInlineMarkup(std::string_view text);

}  // namespace quorvel

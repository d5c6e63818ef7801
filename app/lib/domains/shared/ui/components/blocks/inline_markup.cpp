/*
 * Cuts a text into plain and tagged runs in one pass from left to right, trying each opening
 * bracket as a possible tag and leaving it in the plain text if no pair follows.
 */
#include "app/lib/domains/shared/ui/components/blocks/inline_markup.hpp"

#include <algorithm>

namespace quorvel {

namespace {

// An empty name fails, and so does one with a slash, so "[]" and a stray "[/b]" stay plain.
bool isMarkupTagName(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

}  // namespace

std::vector<MarkupRun> parseInlineMarkup(std::string_view text) {
  std::vector<MarkupRun> runs;
  // Text before plainStart is already in runs; `at` may move ahead of it over brackets that form
  // no pair.
  std::size_t plainStart = 0;
  std::size_t at = 0;
  while ((at = text.find('[', at)) != std::string_view::npos) {
    const std::size_t nameEnd = text.find(']', at + 1);
    // Without a `]` further on, no pair can start here or later.
    if (nameEnd == std::string_view::npos) break;
    const std::string_view name = text.substr(at + 1, nameEnd - at - 1);
    if (!isMarkupTagName(name)) {
      // Moves one character only, so that in "[a [b]x[/b]" the inner bracket still gets its turn.
      ++at;
      continue;
    }
    const std::size_t contentStart = nameEnd + 1;
    const std::string closing = "[/" + std::string(name) + "]";
    const std::size_t closeAt = text.find(closing, contentStart);
    const std::size_t lineBreak = text.find_first_of("\r\n", contentStart);
    if (closeAt == std::string_view::npos || (lineBreak != std::string_view::npos && lineBreak < closeAt)) {
      ++at;
      continue;
    }
    if (at > plainStart) runs.push_back({std::string(text.substr(plainStart, at - plainStart)), {}});
    runs.push_back({std::string(text.substr(contentStart, closeAt - contentStart)), std::string(name)});
    at = plainStart = closeAt + closing.size();
  }
  if (plainStart < text.size()) runs.push_back({std::string(text.substr(plainStart)), {}});
  return runs;
}

}  // namespace quorvel

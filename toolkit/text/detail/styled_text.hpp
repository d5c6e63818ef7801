#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "toolkit/text/text_layout.hpp"

namespace tk::detail {

// A paragraph's segments as one valid UTF-8 text with style ranges; neighbours
// with equal styles are merged and empty segments dropped.
struct StyledText {
  std::string text;
  std::vector<int> starts;                // byte where each style starts; starts[0] == 0
  std::vector<ResolvedTextStyle> styles;  // never empty

  static StyledText from(const std::vector<TextSegment>& segments);
  // The style index at a byte (the last style past the end).
  std::size_t styleAt(int byte) const;
};

// Invalid bytes become U+FFFD, so byte indexes and Pango agree.
std::string validUtf8(std::string_view text);

std::size_t hashStyle(const ResolvedTextStyle& style);
std::size_t hashSegments(const std::vector<TextSegment>& segments);

struct TextLayoutRequestHash {
  std::size_t operator()(const TextLayoutRequest& request) const;
};

}  // namespace tk::detail

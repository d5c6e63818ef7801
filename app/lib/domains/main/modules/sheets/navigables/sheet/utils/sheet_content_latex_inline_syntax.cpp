#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_latex_inline_syntax.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include <unicode/utf8.h>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/detail/sheet_content_regex.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/detail/sheet_content_text.hpp"

namespace quorvel {

namespace latex_inline_detail {

struct Delimiter {
  std::string_view left;
  std::string_view right;
  bool display;
};

constexpr std::array<Delimiter, 8> kDelimiters{{
    {"$$", "$$", true},
    {"$", "$", false},
    {"\\pu{", "}", false},
    {"\\ce{", "}", false},
    {"\\(", "\\)", false},
    {"( ", " )", false},
    {"\\[", "\\]", true},
    {"[ ", " ]", true},
}};

std::string escape(std::string_view text) {
  constexpr std::string_view kSpecial = "-/\\^$*+?.()|[]{}";
  std::string out;
  for (const char c : text) {
    if (kSpecial.find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

std::string buildPattern() {
  std::string alternatives;
  for (const auto& d : kDelimiters) {
    if (!alternatives.empty()) alternatives += '|';
    const auto left = escape(d.left);
    const auto right = escape(d.right);
    alternatives += left + R"(((?:\\.|[^\\\n])*?(?:\\.|[^\\\n]|(?!)" + right + ")))" + right;
  }
  return "(" + alternatives + R"()(?=$|[\s\W]))";
}

const sheet_content_regex::Regex& pattern() {
  static const sheet_content_regex::Regex compiled(buildPattern(), true);
  return compiled;
}

bool isWordByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Whether [begin, end) is valid UTF-8 (the pattern matches no invalid byte).
bool isValidUtf8(std::string_view s, std::size_t begin, std::size_t end) {
  auto i = static_cast<std::int32_t>(begin);
  while (static_cast<std::size_t>(i) < end) {
    UChar32 c = 0;
    U8_NEXT(reinterpret_cast<const std::uint8_t*>(s.data()), i, static_cast<std::int32_t>(end), c);
    if (c < 0) return false;
  }
  return true;
}

// The pattern's reading of one delimiter pair, by hand: at least one unit
// ("\" and the next byte, or any byte but "\" and LF), as few as will do,
// then the right delimiter followed by the end of a line or a byte that is no
// letter, digit or "_". Units never overlap, so the first end that fits is
// the match. Bytes, not characters: the delimiters are ASCII, so they cannot
// start inside a character; a match that holds other bytes is checked to be
// valid UTF-8 by the caller.
enum class HandMatch { none, found, undecided };

// Past this many bytes a scan is left to the pattern, which bounds its own
// work with a match limit.
constexpr std::size_t kHandScanLimit = 1024;

HandMatch matchDelimiter(std::string_view s, std::size_t at, const Delimiter& d, std::size_t& end, bool& highBytes) {
  if (s.compare(at, d.left.size(), d.left) != 0) return HandMatch::none;
  std::size_t i = at + d.left.size();
  bool unit = false;
  while (i < s.size()) {
    if (i - at > kHandScanLimit) return HandMatch::undecided;
    if (unit && s.compare(i, d.right.size(), d.right) == 0) {
      const auto after = i + d.right.size();
      if (after >= s.size() || !isWordByte(s[after])) {
        end = after;
        if (after < s.size() && static_cast<unsigned char>(s[after]) >= 0x80) highBytes = true;
        return HandMatch::found;
      }
    }
    const char c = s[i];
    if (c == '\n') return HandMatch::none;
    if (c == '\\') {
      if (i + 1 >= s.size() || s[i + 1] == '\n') return HandMatch::none;
      highBytes = highBytes || static_cast<unsigned char>(s[i + 1]) >= 0x80;
      i += 2;
    } else {
      highBytes = highBytes || static_cast<unsigned char>(c) >= 0x80;
      ++i;
    }
    unit = true;
  }
  return HandMatch::none;
}

// The end of the pattern's match at `at`; nothing when the hand reading
// cannot tell (a long scan, bytes that may not be valid UTF-8).
std::optional<std::optional<std::size_t>> handMatchEnd(std::string_view s, std::size_t at) {
  for (const auto& d : kDelimiters) {
    std::size_t end = 0;
    bool highBytes = false;
    switch (matchDelimiter(s, at, d, end, highBytes)) {
      case HandMatch::none: continue;
      case HandMatch::undecided: return std::nullopt;
      case HandMatch::found: {
        if (!highBytes) return std::optional<std::size_t>(end);
        // The byte after the match is part of the lookahead: its whole
        // character must be valid too.
        std::size_t checkEnd = end;
        if (checkEnd < s.size() && static_cast<unsigned char>(s[checkEnd]) >= 0x80) {
          checkEnd = std::min(s.size(), checkEnd + 4);
          auto k = static_cast<std::int32_t>(end);
          UChar32 c = 0;
          U8_NEXT(reinterpret_cast<const std::uint8_t*>(s.data()), k, static_cast<std::int32_t>(checkEnd), c);
          if (c < 0) return std::nullopt;
        }
        if (!isValidUtf8(s, at, end)) return std::nullopt;
        return std::optional<std::size_t>(end);
      }
    }
  }
  return std::optional<std::size_t>();
}

}  // namespace latex_inline_detail

std::optional<SheetContentLatexInlineSyntax::Match> SheetContentLatexInlineSyntax::matchAt(std::string_view text,
                                                                                          std::size_t at) {
  using namespace latex_inline_detail;
  if (at >= text.size() || !mayStartWith(text[at])) return std::nullopt;
  // Most parentheses, brackets and backslashes open no formula: ask the pattern only after an opening.
  const auto rest = text.substr(at);
  bool opens = false;
  for (const auto& d : kDelimiters) opens = opens || sheet_content_text::startsWith(rest, d.left);
  if (!opens) return std::nullopt;
  std::size_t end = 0;
  if (const auto hand = handMatchEnd(text, at)) {
    if (!*hand) return std::nullopt;
    end = **hand;
  } else {
    const auto match = pattern().matchAt(text, at);
    if (!match) return std::nullopt;
    end = match->whole.end;
  }
  const auto matched = text.substr(at, end - at);
  for (const auto& d : kDelimiters) {
    if (!sheet_content_text::startsWith(matched, d.left) || !sheet_content_text::endsWith(matched, d.right)) continue;
    if (matched.size() < d.left.size() + d.right.size()) continue;
    return Match{matched.size(), std::string(matched.substr(d.left.size(), matched.size() - d.left.size() - d.right.size())),
                 d.display};
  }
  return std::nullopt;
}

}  // namespace quorvel

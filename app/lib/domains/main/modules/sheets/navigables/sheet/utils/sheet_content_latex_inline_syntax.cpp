#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_latex_inline_syntax.hpp"

#include <array>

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
  const auto match = pattern().matchAt(text, at);
  if (!match) return std::nullopt;
  const auto matched = text.substr(match->whole.begin, match->whole.end - match->whole.begin);
  for (const auto& d : kDelimiters) {
    if (!sheet_content_text::startsWith(matched, d.left) || !sheet_content_text::endsWith(matched, d.right)) continue;
    if (matched.size() < d.left.size() + d.right.size()) continue;
    return Match{matched.size(), std::string(matched.substr(d.left.size(), matched.size() - d.left.size() - d.right.size())),
                 d.display};
  }
  return std::nullopt;
}

}  // namespace quorvel

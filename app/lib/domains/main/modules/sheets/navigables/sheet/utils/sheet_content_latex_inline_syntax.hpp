#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

// Inline maths between the dialect's delimiters ("$$", "$", "\pu{…}",
// "\ce{…}", "\(…\)", "( … )", "\[…\]", "[ … ]"), on one line, followed by the
// end of the line, white space or a sign that is no letter, digit or "_".
class SheetContentLatexInlineSyntax {
 public:
  SheetContentLatexInlineSyntax() = delete;

  struct Match {
    std::size_t length = 0;  // of the matched text, delimiters included
    std::string formula;     // delimiters removed
    bool display = false;
  };

  // The formula starting exactly at `at`, if one does.
  static std::optional<Match> matchAt(std::string_view text, std::size_t at);
  // Whether a formula may start with this byte (a cheap test before matchAt).
  static bool mayStartWith(char c) { return c == '$' || c == '\\' || c == '(' || c == '['; }
};

}  // namespace quorvel

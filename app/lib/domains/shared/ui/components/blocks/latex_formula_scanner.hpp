#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// One formula found in a Markdown text.
struct LatexFormula {
  std::string source;   // between its delimiters (a block's lines joined and trimmed)
  std::string command;  // "ce" or "pu" for \ce{…} and \pu{…}, else empty
  // Inline formulas: their delimiters (static text). Blocks: their lines as
  // they stand (inline formulas are rebuilt from their parts, which saves
  // copying every formula's text twice).
  std::string_view open;
  std::string_view close;
  std::string written;
  bool display = false;
  bool block = false;  // a paragraph of its own

  // What the typesetter gets: the source, inside its chemistry command if any.
  std::string tex() const { return command.empty() ? source : "\\" + command + "{" + source + "}"; }
  // The formula as it stands in the text, delimiters included.
  std::string asWritten() const {
    if (block) return written;
    std::string out;
    out.reserve(open.size() + source.size() + close.size());
    out += open;
    out += source;
    out += close;
    return out;
  }
  friend bool operator==(const LatexFormula&, const LatexFormula&) = default;
};

// The text with each formula replaced by one private-use character, which the
// Markdown parser passes through as a letter, and the formulas in order.
struct ScannedMarkdown {
  std::string text;
  std::vector<LatexFormula> formulas;
};

// Finds formulas in raw Markdown before the Markdown parser sees it, so that no
// Markdown rule (emphasis, escapes, line breaks) rewrites a formula. Delimiters,
// tried in this order at each position:
//   $$…$$ display, $…$ inline, \pu{…} and \ce{…} inline, \(…\) inline,
//   "( " … " )" inline, \[…\] display, "[ " … " ]" display.
// An inline formula is the shortest run on its line up to the closing delimiter
// (a backslash and the character after it count as one, so \$ never closes a
// $ formula; \pu and \ce close at their matching brace), and the closing
// delimiter must be followed by white space, one of ?!.,: or ？！。，：, or the
// end of the line. Blocks: a line holding only $ or $$ opens one, which runs to
// the next such line (consumed), to a line ending with a \[…\] formula (left
// to be read as text), or to the end; a line holding only \[…\] is a one-line
// block. Fenced code is left alone.
class LatexFormulaScanner {
 public:
  LatexFormulaScanner() = delete;

  static ScannedMarkdown scan(std::string_view markdown);

  // The formula a placeholder names, when the UTF-8 text at `at` is one; its
  // length in bytes goes to `length`.
  static std::optional<std::size_t> placeholderAt(std::string_view text, std::size_t at, std::size_t& length);
  static constexpr std::size_t kMaximumFormulas = 0xFFFE;
};

}  // namespace quorvel

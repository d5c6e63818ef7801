#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// Inline marks a run of text carries (bits).
enum MarkdownMark : std::uint8_t {
  kMarkEmphasis = 1,
  kMarkStrong = 2,
  kMarkCode = 4,
  kMarkLink = 8,
};

// One run of a paragraph: text with its marks, a formula, or a hard line break.
struct MarkdownSpan {
  enum class Kind : std::uint8_t { text, formula, lineBreak };
  Kind kind = Kind::text;
  std::string text;  // the text, or the formula's TeX
  std::uint8_t marks = 0;
  bool display = false;  // formulas: display style
  friend bool operator==(const MarkdownSpan&, const MarkdownSpan&) = default;
};

struct MarkdownBlock {
  enum class Kind : std::uint8_t { paragraph, heading, quote, bulletList, orderedList, listItem, code, rule, formula };
  Kind kind = Kind::paragraph;
  int level = 0;  // headings: 1 to 6
  int start = 1;  // ordered lists: the first item's number
  std::vector<MarkdownSpan> spans;       // paragraphs, headings; code: one text; formula: one formula
  std::vector<MarkdownBlock> children;  // quotes, lists, list items
  friend bool operator==(const MarkdownBlock&, const MarkdownBlock&) = default;
};

// A Markdown text with maths as blocks and runs, ready to be shown: formulas
// are taken out first (LatexFormulaScanner), the rest is CommonMark without
// extensions and without raw HTML (which stays text). In code, formulas are
// shown as written. Soft line breaks are spaces; entities are decoded.
class MarkdownDocument {
 public:
  static MarkdownDocument parse(std::string_view markdown);

  const std::vector<MarkdownBlock>& blocks() const noexcept { return _blocks; }
  // The number of formulas of the text, empty ones included.
  std::size_t formulaCount() const noexcept { return _formulaCount; }

 private:
  std::vector<MarkdownBlock> _blocks;
  std::size_t _formulaCount = 0;
};

}  // namespace quorvel

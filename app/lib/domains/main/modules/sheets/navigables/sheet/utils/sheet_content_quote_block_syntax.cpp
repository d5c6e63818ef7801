/*
 * Recognises quotes in the lines of a Markdown text and turns each into one "sheet-quote" element
 * with an "author" attribute and a text body. pattern is the cheap test for whether a line may
 * start a quote; parse then collects a run of ">>" lines or, failing that, hands over to
 * parseLegacy. Both ways report how many lines they used, so that the caller can go on after them.
 * The regular expressions are built once, on first use.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_quote_block_syntax.hpp"

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/detail/sheet_content_regex.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/detail/sheet_content_text.hpp"

namespace quorvel {

namespace quote_syntax_detail {

using sheet_content_regex::Regex;

const Regex& startPattern() {
  static const Regex pattern(R"(^(?: {0,3}>>(?:[ \t]|$)|:::quote(?: |$)))");
  return pattern;
}
// Group 1 is the text after the blanks. A bare ">>" matches without it and still counts as a line
// of the quote, while ">>x" does not match and ends the run.
const Regex& linePattern() {
  static const Regex pattern(R"(^ {0,3}>>(?:[ \t]+(.*))?$)");
  return pattern;
}
const Regex& legacyOpenPattern() {
  static const Regex pattern(R"(^:::quote(?: (.+))?$)");
  return pattern;
}
const Regex& legacyClosePattern() {
  static const Regex pattern(R"(^:::$)");
  return pattern;
}

SheetMarkdownElement elementFromStrippedLines(std::string author, std::string body) {
  auto element = SheetMarkdownElement::element("sheet-quote", {SheetMarkdownElement::textNode(std::move(body))});
  element.setAttribute("author", std::move(author));
  return element;
}

std::optional<SheetContentQuoteBlockSyntax::Parsed> parseLegacy(const std::vector<std::string_view>& lines,
                                                                std::size_t index) {
  const auto open = legacyOpenPattern().find(lines[index]);
  if (!open) return std::nullopt;
  std::string author(sheet_content_text::trim(open->group(lines[index], 1)));
  std::vector<std::string_view> body;
  // The closing ":::" is counted but kept out of the body; without one the body runs to the last
  // line. With ":::quote Ann", "a", ":::" from index 4, i ends at 7 and three lines are consumed.
  std::size_t i = index + 1;
  for (; i < lines.size(); ++i) {
    if (legacyClosePattern().search(lines[i])) {
      ++i;
      break;
    }
    body.push_back(lines[i]);
  }
  return SheetContentQuoteBlockSyntax::Parsed{
      elementFromStrippedLines(std::move(author), std::string(sheet_content_text::trim(sheet_content_text::join(body, "\n")))),
      i - index};
}

}  // namespace quote_syntax_detail

bool SheetContentQuoteBlockSyntax::pattern(std::string_view line) {
  // Only lines opening with ">" (after up to three blanks) or ":" can match:
  // the pattern is asked about those alone.
  const auto first = line.find_first_not_of(' ');
  // Blanks are allowed before ">>" but not before ":::quote", hence line[0] for the colon.
  if (first == std::string_view::npos || first > 3 || (line[first] != '>' && line[0] != ':')) return false;
  return quote_syntax_detail::startPattern().search(line);
}

std::optional<SheetContentQuoteBlockSyntax::Parsed> SheetContentQuoteBlockSyntax::parse(
    const std::vector<std::string_view>& lines, std::size_t index) {
  using namespace quote_syntax_detail;
  if (index >= lines.size()) return std::nullopt;
  // The ">>" lines first: a line the line pattern takes opens a block too.
  std::vector<std::string_view> stripped;
  std::size_t i = index;
  for (; i < lines.size(); ++i) {
    const auto line = lines[i];
    const auto first = line.find_first_not_of(' ');
    if (first == std::string_view::npos || first > 3 || line[first] != '>') break;
    const auto match = linePattern().find(line);
    if (!match) break;
    stripped.push_back(match->group(line, 1));
  }
  if (stripped.empty()) return pattern(lines[index]) ? parseLegacy(lines, index) : std::nullopt;
  // A lone line is the body, not the author, which is how the quote writer stores a one-line quote
  // without an author.
  if (stripped.size() == 1) {
    return Parsed{elementFromStrippedLines("", std::string(sheet_content_text::trim(stripped.front()))), 1};
  }
  // A bare ">>" in first place gives an empty author and so keeps the next line in the body. Lines
  // ">> Ann", ">> a", ">> b" give the author "Ann", the body "a\nb" and a count of 3.
  std::string author(sheet_content_text::trim(stripped.front()));
  stripped.erase(stripped.begin());
  return Parsed{elementFromStrippedLines(std::move(author),
                                         std::string(sheet_content_text::trim(sheet_content_text::join(stripped, "\n")))),
                i - index};
}

}  // namespace quorvel

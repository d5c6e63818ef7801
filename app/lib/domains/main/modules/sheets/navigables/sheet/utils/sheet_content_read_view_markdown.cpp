#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_read_view_markdown.hpp"

#include <vector>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/detail/sheet_content_implicit_latex_lines.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/detail/sheet_content_regex.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/detail/sheet_content_text.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_implicit_latex.hpp"

namespace quorvel {

namespace read_view_markdown_detail {

const sheet_content_regex::Regex& singleLineImagePattern() {
  static const sheet_content_regex::Regex pattern(R"(^!\[[^\]]*\]\([^)]+\)\s*$)");
  return pattern;
}

}  // namespace read_view_markdown_detail

bool sheetContentIsSpacerParagraphText(std::string_view text) {
  if (text.empty()) return false;
  // Blank once its no-break spaces go: every character is white space
  // (U+00A0 is).
  return sheet_content_text::isBlank(text);
}

std::string sheetContentMarkdownForReadView(std::string_view text) {
  namespace t = sheet_content_text;
  if (text.empty()) return std::string(text);
  // Sized images are the parser's to read: it knows where their syntax is
  // code, a formula or a cell.
  const auto lines = t::splitAtLineFeeds(text);
  bool hasSpacer = false;
  for (const auto line : lines) {
    if (sheetContentIsSpacerParagraphText(line)) {
      hasSpacer = true;
      break;
    }
  }
  // One pass: each line as the read view takes it, then the implicit maths
  // pass on it, written out at once.
  std::string out;
  out.reserve(text.size() + 64);
  const bool maths = text.find_first_of("\\_^!") != std::string::npos;
  sheet_content_implicit_latex::Lines latex;
  bool first = true;
  auto write = [&](std::string_view line) {
    if (maths) {
      latex.append(out, line);
      return;
    }
    if (!first) out += '\n';
    first = false;
    out.append(line);
  };
  std::string_view previous;
  std::size_t blanks = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto line = lines[i];
    std::string_view prepared = line;
    bool spacer = false;
    if (hasSpacer) {
      spacer = sheetContentIsSpacerParagraphText(line);
      if (spacer) prepared = t::kNoBreakSpace;
    } else if (t::isBlank(line)) {
      // Written before spacers existed: a run of n blank lines is one
      // paragraph break and n - 1 spacers.
      spacer = blanks > 0;
      prepared = spacer ? t::kNoBreakSpace : std::string_view{};
      ++blanks;
    } else {
      blanks = 0;
    }
    // A spacer right after an image alone on its line is dropped.
    const bool dropped =
        i > 0 && spacer && read_view_markdown_detail::singleLineImagePattern().search(t::trim(previous));
    if (!dropped) write(prepared);
    previous = prepared;
  }
  return out;
}

}  // namespace quorvel

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_read_view_markdown.hpp"

#include <vector>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/detail/sheet_content_regex.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/detail/sheet_content_text.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_implicit_latex.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_sheet_image_storage.hpp"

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
  const auto sized = SheetContentSheetImageStorage::normalizeSizedImagesForMarkdownRead(text);
  const auto lines = t::splitAtLineFeeds(sized);
  bool hasSpacer = false;
  for (const auto line : lines) {
    if (sheetContentIsSpacerParagraphText(line)) {
      hasSpacer = true;
      break;
    }
  }
  std::vector<std::string_view> prepared;
  prepared.reserve(lines.size());
  if (hasSpacer) {
    for (const auto line : lines) prepared.push_back(sheetContentIsSpacerParagraphText(line) ? t::kNoBreakSpace : line);
  } else {
    // Written before spacers existed: a run of n blank lines is one paragraph
    // break and n - 1 spacers.
    std::size_t blanks = 0;
    for (const auto line : lines) {
      if (!t::isBlank(line)) {
        prepared.push_back(line);
        blanks = 0;
      } else {
        prepared.push_back(blanks == 0 ? std::string_view{} : t::kNoBreakSpace);
        ++blanks;
      }
    }
  }
  std::vector<std::string_view> kept;
  kept.reserve(prepared.size());
  for (std::size_t i = 0; i < prepared.size(); ++i) {
    if (i > 0 && sheetContentIsSpacerParagraphText(prepared[i]) &&
        read_view_markdown_detail::singleLineImagePattern().search(t::trim(prepared[i - 1]))) {
      continue;
    }
    kept.push_back(prepared[i]);
  }
  return sheetContentMarkdownWithImplicitLatex(t::join(kept, "\n"));
}

}  // namespace quorvel

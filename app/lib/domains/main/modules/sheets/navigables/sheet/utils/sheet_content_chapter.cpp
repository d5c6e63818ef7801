/*
 * Cuts sheet content into an introduction and chapters at each "## " line. Text gathers in the
 * introduction until the first chapter line, then in the body of the open chapter, which is stored
 * when the next one starts or the content ends. Two loops do this, one for text with line feeds
 * only and one for text holding a CR; both end every gathered line with LF. Missing or empty
 * content gives an empty introduction and no chapters.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_chapter.hpp"

#include <algorithm>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/detail/sheet_content_text.hpp"

namespace quorvel {

namespace sheet_content_chapter_detail {

namespace text = sheet_content_text;

// "## " once leading white space is removed, "###" excluded.
bool isChapterLine(std::string_view line) {
  if (line.empty()) return false;
  const auto c = static_cast<unsigned char>(line.front());
  // Most lines open with a sign that is neither white space nor "#".
  if (c < 0x80 && c != '#' && c != ' ' && (c < '\t' || c > '\r')) return false;
  const auto stripped = text::trimStart(line);
  return text::startsWith(stripped, "## ") && !text::startsWith(stripped, "###");
}

}  // namespace sheet_content_chapter_detail

SheetContentParsedChapters sheetContentParseChapters(std::optional<std::string_view> content) {
  namespace text = sheet_content_text;
  using sheet_content_chapter_detail::isChapterLine;
  SheetContentParsedChapters parsed;
  std::string introduction;
  std::string body;
  std::string title;
  bool open = false;
  // Leaves title and body moved from, so startChapter must clear the one and assign the other
  // before they are used again.
  auto close = [&] { parsed.chapters.push_back({std::move(title), std::move(body)}); };
  auto startChapter = [&](std::string_view line) {
    if (open) close();
    body.clear();
    title = std::string(text::trim(text::trimStart(line).substr(3)));
    open = true;
  };
  const auto all = content.value_or(std::string_view{});
  if (all.find('\r') == std::string_view::npos) {
    // Line feeds only: the lines between two chapter lines are copied at once.
    std::size_t copied = 0;
    for (std::size_t start = 0; start < all.size();) {
      const auto end = std::min(all.find('\n', start), all.size());
      if (isChapterLine(all.substr(start, end - start))) {
        (open ? body : introduction).append(all.substr(copied, start - copied));
        startChapter(all.substr(start, end - start));
        // Passes over the chapter line and its line feed. When that line ends the text without
        // one, this is size + 1, and the check after the loop then copies nothing.
        copied = end + 1;
      }
      start = end + 1;
    }
    if (copied < all.size()) {
      auto& buffer = open ? body : introduction;
      buffer.append(all.substr(copied));
      // Matches the other loop, which ends every line with LF: "Hi\n\n## A\nx" gives the
      // introduction "Hi" and chapter "A" with body "x\n".
      if (all.back() != '\n') buffer += '\n';
    }
  } else {
    for (const auto line : text::splitLines(all)) {
      if (isChapterLine(line)) {
        startChapter(line);
        continue;
      }
      auto& buffer = open ? body : introduction;
      buffer += line;
      buffer += '\n';
    }
  }
  if (open) close();
  // Only the introduction is trimmed; chapter bodies keep their blank lines and final line feed.
  parsed.introduction = std::string(text::trimEnd(introduction));
  return parsed;
}

}  // namespace quorvel

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_chapter.hpp"

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/detail/sheet_content_text.hpp"

namespace quorvel {

SheetContentParsedChapters sheetContentParseChapters(std::optional<std::string_view> content) {
  namespace text = sheet_content_text;
  SheetContentParsedChapters parsed;
  std::string introduction;
  std::string body;
  std::string title;
  bool open = false;
  auto close = [&] { parsed.chapters.push_back({std::move(title), std::move(body)}); };
  for (const auto line : text::splitLines(content.value_or(std::string_view{}))) {
    const auto stripped = text::trimStart(line);
    if (text::startsWith(stripped, "###") || !text::startsWith(stripped, "## ")) {
      auto& buffer = open ? body : introduction;
      buffer += line;
      buffer += '\n';
      continue;
    }
    if (open) close();
    body.clear();
    title = std::string(text::trim(stripped.substr(3)));
    open = true;
  }
  if (open) close();
  parsed.introduction = std::string(text::trimEnd(introduction));
  return parsed;
}

}  // namespace quorvel

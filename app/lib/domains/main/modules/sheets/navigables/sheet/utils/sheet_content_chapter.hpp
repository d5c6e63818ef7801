#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// One chapter of a sheet: its title line's text, trimmed, and the lines after
// it, each followed by one LF.
struct SheetContentChapter {
  std::string title;
  std::string body;
  friend bool operator==(const SheetContentChapter&, const SheetContentChapter&) = default;
};

// A sheet's content split at its chapter lines ("## " once leading white
// space is removed, "###" excluded): the introduction before the first,
// without its trailing white space, and the chapters.
struct SheetContentParsedChapters {
  std::string introduction;
  std::vector<SheetContentChapter> chapters;
  friend bool operator==(const SheetContentParsedChapters&, const SheetContentParsedChapters&) = default;
};

// Purely line-based, before any Markdown: a chapter line in a code fence or a
// quote still opens a chapter. An absent content reads as empty.
SheetContentParsedChapters sheetContentParseChapters(std::optional<std::string_view> content);

}  // namespace quorvel

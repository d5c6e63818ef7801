#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/editor/document.hpp"
#include "toolkit/ui/key.hpp"

namespace quorvel {

// One chapter of the edited document: a level-2 heading.
struct SheetContentEditionChapter {
  std::string nodeId;
  std::string title;  // trimmed, possibly empty
  friend bool operator==(const SheetContentEditionChapter&, const SheetContentEditionChapter&) = default;
};

// The level-2 headings in document order.
std::vector<SheetContentEditionChapter> sheetContentEditionParseChapters(const tk::editor::Document& document);

// 1 plus the level-2 headings before the node (before the end when it is not
// in the document).
int sheetContentGrandTitleChapterNumber(const tk::editor::Document& document, std::string_view nodeId);

// One key per text block (paragraphs, list items, tasks) in `keys`, to scroll
// the block being styled: a block keeps its key across edits, the keys of
// removed blocks go.
void sheetContentEditionRefreshSectionKeys(const tk::editor::Document& document,
                                           std::map<std::string, tk::GlobalKey<>>& keys);

// The chapter button shows from 2 chapters once the page is scrolled 120 or more.
inline constexpr double kSheetContentEditionChapterButtonOffset = 120;
bool sheetContentEditionShowsChapterNavigation(std::size_t chapterCount, double scrollOffset);

// Where the block chosen for section styling is scrolled (0 top, 1 bottom) so
// it stays above a sheet `sheetHeight` high on a screen `screenHeight` high.
double sheetContentEditionSectionScrollAlignment(double sheetHeight, double screenHeight);

}  // namespace quorvel

/*
 * Derives chapter and section data from the edited document by walking its nodes in order, and
 * holds the two small layout rules that go with them. A chapter title is recognised in one place,
 * shared by the chapter list and the numbering, so the two agree. The caller owns the section key
 * map, which is updated in place.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_chapter.hpp"

#include <algorithm>
#include <set>

#include "app/lib/domains/shared/utils/string_util.hpp"
#include "toolkit/editor/paragraph_node.hpp"

namespace quorvel {

namespace sheet_content_edition_chapter_detail {

bool isChapterTitle(const tk::editor::DocumentNode& node) {
  return dynamic_cast<const tk::editor::ParagraphNode*>(&node) != nullptr &&
         node.blockType() == tk::editor::block_types::header2;
}

}  // namespace sheet_content_edition_chapter_detail

std::vector<SheetContentEditionChapter> sheetContentEditionParseChapters(const tk::editor::Document& document) {
  std::vector<SheetContentEditionChapter> chapters;
  for (const auto& node : document.nodes()) {
    if (!sheet_content_edition_chapter_detail::isChapterTitle(*node)) continue;
    const auto& text = static_cast<const tk::editor::TextNode&>(*node).text().text();
    chapters.push_back({node->id(), StringUtil::trim(text)});
  }
  return chapters;
}

// try_emplace leaves an existing key untouched, which is how a block keeps its key. After the
// first pass every text block has an entry, so a larger map can only mean stale ones: with 3 keys
// and 2 blocks left, the second pass erases one.
void sheetContentEditionRefreshSectionKeys(const tk::editor::Document& document,
                                           std::map<std::string, tk::GlobalKey<>>& keys) {
  std::size_t textBlocks = 0;
  for (const auto& node : document.nodes()) {
    if (dynamic_cast<const tk::editor::TextNode*>(node.get()) == nullptr) continue;
    ++textBlocks;
    keys.try_emplace(node->id());
  }
  // Typing keeps every block: the keys are then exactly the blocks' (no set to build).
  if (keys.size() == textBlocks) return;
  std::set<std::string_view> ids;
  for (const auto& node : document.nodes()) {
    if (dynamic_cast<const tk::editor::TextNode*>(node.get()) != nullptr) ids.insert(node->id());
  }
  std::erase_if(keys, [&](const auto& entry) { return !ids.contains(entry.first); });
}

int sheetContentGrandTitleChapterNumber(const tk::editor::Document& document, std::string_view nodeId) {
  int before = 0;
  for (const auto& node : document.nodes()) {
    // The node is tested before it is counted, so a heading does not count itself: the second
    // heading has one before it and gets 2.
    if (node->id() == nodeId) return before + 1;
    if (sheet_content_edition_chapter_detail::isChapterTitle(*node)) ++before;
  }
  return before + 1;
}

bool sheetContentEditionShowsChapterNavigation(std::size_t chapterCount, double scrollOffset) {
  return chapterCount >= 2 && scrollOffset >= kSheetContentEditionChapterButtonOffset;
}

double sheetContentEditionSectionScrollAlignment(double sheetHeight, double screenHeight) {
  // The lower bound of 1 keeps the division below valid on short screens, and the inner max keeps
  // the clamp's bounds in order. A 300 high sheet on a 784 high screen gives 300 / 600 * 0.35 =
  // 0.175; a 400 high one gives 0.233, cut to 0.22.
  const double available = std::clamp(screenHeight - 184, 1.0, std::max(1.0, screenHeight));
  return std::clamp(sheetHeight / available * 0.35, 0.08, 0.22);
}

}  // namespace quorvel

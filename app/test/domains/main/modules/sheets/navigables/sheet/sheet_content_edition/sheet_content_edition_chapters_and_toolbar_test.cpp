// The editor's chapters, the section-styling scroll and the toolbar's rows.
#include <gtest/gtest.h>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_chapter.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_toolbar_mode.hpp"
#include "app/test/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_test_support.hpp"

namespace quorvel {
namespace {

using namespace testing;  // NOLINT(google-build-using-namespace)

// Checks the editor's pure rules by plain calls with small documents and numbers, without a
// running editor: which headings count as chapters, when the chapter button shows, where a styled
// section scrolls to, and which toolbar row follows a selection. The section keys are the one
// piece of state, a map that the caller owns and that is updated in place from each new document.
TEST(SheetContentEditionChapters, LevelTwoHeadingsAreTheChaptersNumberedInOrder) {
  // Titles are trimmed, a level-three heading is skipped without taking a number, and a level-two
  // heading with no text still counts.
  const ed::Document document({para("i", "intro"), para("c1", "  Dates  ", "header2"), para("h", "sub", "header3"),
                               para("c2", "", "header2"), para("p", "body")});
  EXPECT_EQ(sheetContentEditionParseChapters(document),
            (std::vector<SheetContentEditionChapter>{{"c1", "Dates"}, {"c2", ""}}));
  EXPECT_EQ(sheetContentGrandTitleChapterNumber(document, "c1"), 1);
  EXPECT_EQ(sheetContentGrandTitleChapterNumber(document, "c2"), 2);
  // An unknown id gets the number after the last chapter: two chapters, so 3.
  EXPECT_EQ(sheetContentGrandTitleChapterNumber(document, "gone"), 3);
}

TEST(SheetContentEditionChapters, TheChapterButtonShowsFromTwoChaptersScrolledPast120) {
  // Both limits are inclusive: two chapters at exactly 120 show the button, 119.9 does not, and
  // one chapter is too few at any of these offsets.
  const std::vector<std::tuple<std::size_t, double, bool>> cases{
      {1, 500, false}, {2, 119.9, false}, {2, 120, true}, {3, 400, true}, {0, 1000, false}};
  for (const auto& [count, offset, shown] : cases) {
    EXPECT_EQ(sheetContentEditionShowsChapterNavigation(count, offset), shown) << count << " at " << offset;
  }
}

TEST(SheetContentEditionChapters, TheSectionTargetScrollsAboveTheStyleSheet) {
  // 208 / 660 × 0.35 is about 0.1103, where 660 is 844 less 184.
  EXPECT_NEAR(sheetContentEditionSectionScrollAlignment(208, 844), 208.0 / 660 * 0.35, 1e-9);
  EXPECT_NEAR(sheetContentEditionSectionScrollAlignment(208, 844), 0.11, 0.005);
  // A height of 150 is less than those 184, so the formula has no usable divisor and the result is
  // 0.22.
  EXPECT_DOUBLE_EQ(sheetContentEditionSectionScrollAlignment(208, 150), 0.22);
  // The formula would give 10 / 1816 × 0.35, about 0.002; the result does not go below 0.08.
  EXPECT_DOUBLE_EQ(sheetContentEditionSectionScrollAlignment(10, 2000), 0.08);
}

TEST(SheetContentEditionChapters, EveryTextBlockKeepsItsSectionKeyAcrossEdits) {
  std::map<std::string, tk::GlobalKey<>> keys;
  sheetContentEditionRefreshSectionKeys(
      ed::Document({para("a", "x"), item("b", "y"), rule("r"), table("t"), para("c", "z", "header2")}), keys);
  // The paragraph, the list item and the heading get keys; the rule and the table do not.
  ASSERT_EQ(keys.size(), 3u);
  // Copied out of the map, because the second refresh changes that map and the old key is needed
  // for the comparison.
  const auto kept = keys.at("b");
  // "a" went, "d" came: "b" and "c" keep theirs, no key for blocks without text.
  sheetContentEditionRefreshSectionKeys(ed::Document({item("b", "y!"), para("d", ""), para("c", "z", "header2")}), keys);
  EXPECT_EQ(keys.size(), 3u);
  EXPECT_FALSE(keys.contains("a"));
  // An empty paragraph is still a text block, so it gets a key.
  EXPECT_TRUE(keys.contains("d"));
  // The key hangs on the block's id, not its text: "y" became "y!" and the key is the same. A new
  // key would make the toolkit treat the block as another widget and lose its state.
  EXPECT_EQ(keys.at("b"), kept);
}

TEST(SheetContentEditionToolbar, TheRowFollowsTheSelection) {
  using Mode = SheetContentEditionMode;
  using Type = SheetContentEditionTextType;
  using Update = SheetContentEditionToolbarModeUpdate;
  const auto words = range("a", 0, 3);
  const auto caretOnly = caret("a", 1);
  struct Case {
    std::string name;
    Mode current;
    std::optional<ed::DocumentSelection> selection;
    Type type;
    Update expected;
  };
  // Words open the styling row only in paragraphs and list items; in headings and quotes the
  // classic row applies. When the row is already the right one, selected words ask for a rebuild
  // so that the buttons can follow the new selection, while a bare caret in classic mode asks for
  // nothing. The section row stays even with words selected in a paragraph.
  const std::vector<Case> cases{
      {"words in a paragraph", Mode::classic, words, Type::paragraph, {.switchTo = Mode::stylingWords}},
      {"words in a list item", Mode::classic, words, Type::orderedListItem, {.switchTo = Mode::stylingWords}},
      {"words in a heading", Mode::classic, words, Type::header2, {.rebuild = true}},
      {"words in a quote", Mode::stylingWords, words, Type::quote, {.switchTo = Mode::classic}},
      {"more words", Mode::stylingWords, words, Type::paragraph, {.rebuild = true}},
      {"collapsed", Mode::stylingWords, caretOnly, Type::paragraph, {.switchTo = Mode::classic}},
      {"cleared", Mode::stylingWords, std::nullopt, Type::paragraph, {.switchTo = Mode::classic}},
      {"collapsed in classic: no rebuild", Mode::classic, caretOnly, Type::paragraph, {}},
      {"section row kept", Mode::stylingSection, words, Type::paragraph, {.rebuild = true}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sheetContentEditionToolbarModeUpdate(c.current, c.selection, c.type), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace quorvel

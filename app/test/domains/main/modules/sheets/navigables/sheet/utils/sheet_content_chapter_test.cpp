/*
 * Checks how a sheet's text is cut into an intro and chapters. A line opens a chapter when it
 * starts with two number signs and a blank, with any indentation before them; text ahead of the
 * first such line is the intro.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_chapter.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

struct ChapterCase {
  const char* name;
  std::optional<std::string_view> content;
  SheetContentParsedChapters expected;
};

class SheetContentChaptersTest : public ::testing::TestWithParam<ChapterCase> {};

TEST_P(SheetContentChaptersTest, SplitsAtChapterLines) {
  EXPECT_EQ(sheetContentParseChapters(GetParam().content), GetParam().expected);
}

// In crLfAndLoneCr all three line endings end a line and the body is rejoined with "\n", so
// "x\r\ny" becomes "x\ny\n". The intro loses its trailing blanks, while a body keeps its own.
INSTANTIATE_TEST_SUITE_P(
    Lines, SheetContentChaptersTest,
    ::testing::Values(
        ChapterCase{"absent", std::nullopt, {"", {}}},
        ChapterCase{"blankLines", "\n  \n\n", {"", {}}},
        ChapterCase{"noBlankAfterSigns", "##Title\nx", {"##Title\nx", {}}},
        ChapterCase{"indented", "   ## T\nbody", {"", {{"T", "body\n"}}}},
        ChapterCase{"tabBefore", "\t## T", {"", {{"T", ""}}}},
        ChapterCase{"sectionIsContent", "### T\n## C", {"### T", {{"C", ""}}}},
        ChapterCase{"emptyTitle", "## ", {"", {{"", ""}}}},
        ChapterCase{"titleTrimmed", "##  Title ", {"", {{"Title", ""}}}},
        ChapterCase{"bodyKeepsTrailingBlank", "## A\nx\n\n", {"", {{"A", "x\n\n"}}}},
        ChapterCase{"introTrimmedAtEndOnly", "\n\nintro\n\n## A", {"\n\nintro", {{"A", ""}}}},
        ChapterCase{"twoChapterLines", "## A\n## B\nb", {"", {{"A", ""}, {"B", "b\n"}}}},
        ChapterCase{"crLfAndLoneCr", "i\r\n## A\rx\r\ny", {"i", {{"A", "x\ny\n"}}}},
        ChapterCase{"inFenceStillSplits", "```\n## A\n```", {"```", {{"A", "```\n"}}}},
        ChapterCase{"noBreakSpaceBefore", "\xC2\xA0## A\nx", {"", {{"A", "x\n"}}}},
        ChapterCase{"chapterLineLast", "i\n\n## A\n", {"i", {{"A", ""}}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvel

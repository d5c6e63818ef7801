#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_table_markdown.hpp"

#include <gtest/gtest.h>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_markdown_segments.hpp"

namespace quorvel {
namespace {

using Rows = SheetContentTableRows;
using Kind = SheetContentMarkdownBlockSegmentKind;

TEST(SheetContentTableMarkdownTest, RowsAreWrittenPaddedAndReadBack) {
  const Rows rows{{"a", "b"}, {"c"}};
  const auto text = serializeRowsToMarkdown(rows);
  EXPECT_EQ(text, "| a | b |\n|---|---|\n| c |  |");
  EXPECT_EQ(parseMarkdownTableFromText(text), (Rows{{"a", "b"}, {"c", ""}}));
}

TEST(SheetContentTableMarkdownTest, BarsAreEscapedAndLineFeedsBecomeBlanks) {
  const auto text = serializeRowsToMarkdown({{"x|y", "l1\nl2"}});
  EXPECT_EQ(text, "| x\\|y | l1 l2 |\n|---|---|");
  EXPECT_EQ(parseMarkdownTableFromText(text), (Rows{{"x|y", "l1 l2"}}));
}

TEST(SheetContentTableMarkdownTest, NoTableGivesNoRows) {
  EXPECT_TRUE(serializeRowsToMarkdown({}).empty());
  EXPECT_TRUE(serializeRowsToMarkdown({{}, {}}).empty());
  EXPECT_TRUE(parseMarkdownTableFromText("| a | b |\n| c | d |").empty());  // no delimiter row
  EXPECT_TRUE(parseMarkdownTableFromText("| a |\n|---|---|").empty());      // delimiter of another width
  EXPECT_TRUE(parseMarkdownTableFromText("  \n ").empty());
}

TEST(SheetContentTableMarkdownTest, CellsArePlainText) {
  EXPECT_EQ(parseMarkdownTableFromText("| **a** | `b` |\n|---|---|\n| [c](u) | $x$ |"),
            (Rows{{"a", "b"}, {"c", "$x$"}}));
}

struct SegmentCase {
  const char* name;
  const char* markdown;
  std::vector<SheetContentMarkdownBlockSegment> expected;
};

class SheetContentSegmentsTest : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(SheetContentSegmentsTest, CutsRulesAndTables) {
  EXPECT_EQ(splitMarkdownBlockSegments(GetParam().markdown), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, SheetContentSegmentsTest,
    ::testing::Values(
        SegmentCase{"plain", "a\n\nb", {{"a\n\nb", Kind::text, {}}}},
        SegmentCase{"ruleOnly", "---", {{"", Kind::horizontalRule, {}}}},
        SegmentCase{"ruleUnderText", "a\n---\n***\n___ ", {{"a", Kind::text, {}},
                                                          {"", Kind::horizontalRule, {}},
                                                          {"", Kind::horizontalRule, {}},
                                                          {"", Kind::horizontalRule, {}}}},
        SegmentCase{"ruleInFenceStillCuts", "```\n---\n```", {{"```", Kind::text, {}},
                                                              {"", Kind::horizontalRule, {}},
                                                              {"```", Kind::text, {}}}},
        SegmentCase{"spacedRuleIsText", "- - -", {{"- - -", Kind::text, {}}}},
        SegmentCase{"barredLineAloneIsText", "| a |", {{"| a |", Kind::text, {}}}},
        SegmentCase{"tableBetweenParagraphs", "p1\n| a | b |\n|---|---|\n| c | d |\np2",
                    {{"p1", Kind::text, {}}, {"", Kind::table, {{"a", "b"}, {"c", "d"}}}, {"p2", Kind::text, {}}}},
        SegmentCase{"blank", "  ", {{"  ", Kind::text, {}}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvel

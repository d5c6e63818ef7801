/*
 * Checks how rows of cells become markdown tables and are read back, and how a text is cut into
 * plain text, horizontal rules and tables. Table reading is held to what the full markdown parser
 * makes of the same text, with that parser as the reference for a list of awkward tables. The
 * segment cases compare the complete list of segments, so a missing, extra or misplaced one fails
 * as much as a wrong text.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_table_markdown.hpp"

#include <gtest/gtest.h>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_markdown_segments.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_markdown_parser.hpp"

namespace quorvel {
namespace {

using Rows = SheetContentTableRows;
using Kind = SheetContentMarkdownBlockSegmentKind;

TEST(SheetContentTableMarkdownTest, RowsAreWrittenPaddedAndReadBack) {
  const Rows rows{{"a", "b"}, {"c"}};
  const auto text = serializeRowsToMarkdown(rows);
  EXPECT_EQ(text, "| a | b |\n|---|---|\n| c |  |");
  // The short row was padded on writing, so the way back gives {"c", ""} and not the original
  // {"c"}.
  EXPECT_EQ(parseMarkdownTableFromText(text), (Rows{{"a", "b"}, {"c", ""}}));
}

TEST(SheetContentTableMarkdownTest, BarsAreEscapedAndLineEndingsBecomeBlanks) {
  // A bare bar would start another cell and a line ending would end the row. The escaped bar
  // survives the round trip, but the line breaks are lost. "\n" and "\r" each become one blank.
  const auto text = serializeRowsToMarkdown({{"x|y", "l1\nl2\rl3"}});
  EXPECT_EQ(text, "| x\\|y | l1 l2 l3 |\n|---|---|");
  EXPECT_EQ(parseMarkdownTableFromText(text), (Rows{{"x|y", "l1 l2 l3"}}));
}

TEST(SheetContentTableMarkdownTest, NoTableGivesNoRows) {
  EXPECT_TRUE(serializeRowsToMarkdown({}).empty());
  EXPECT_TRUE(serializeRowsToMarkdown({{}, {}}).empty());
  EXPECT_TRUE(parseMarkdownTableFromText("| a | b |\n| c | d |").empty());  // no delimiter row
  EXPECT_TRUE(parseMarkdownTableFromText("| a |\n|---|---|").empty());      // delimiter of another width
  EXPECT_TRUE(parseMarkdownTableFromText("  \n ").empty());
}

TEST(SheetContentTableMarkdownTest, CellsArePlainText) {
  // Emphasis, code and link marks fall away and only their text is kept, while the formula's
  // dollar signs stay.
  EXPECT_EQ(parseMarkdownTableFromText("| **a** | `b` |\n|---|---|\n| [c](u) | $x$ |"),
            (Rows{{"a", "b"}, {"c", "$x$"}}));
}

// Plain tables are read without a full parse; every table must read as the
// parser reads it, md4c's own ways included (autolinks running across bars,
// short delimiter rows, empty cells between two bars, rows of other widths).
Rows rowsViaParser(std::string_view text) {
  // Only the first table counts; a text without one falls through to the empty result.
  for (const auto& element : SheetMarkdownParser::parse(text, {})) {
    if (element.tag == "table") return parseMarkdownTableElement(element);
  }
  return {};
}

TEST(SheetContentTableMarkdownTest, TablesReadAsTheParserReadsThem) {
  // Entries 0 and 3 are looked up by index below, so further tables belong at the end.
  const char* const tables[] = {
      "| Quantity | Unit |\n|---|---|\n| force | $N$ |\n| mass | kg \\| g |",
      "| a | b |\n| :---: | ---: |\n| \xC3\xA9 | \xC2\xA0x\xC2\xA0 |",
      "| a | b |\n|---|---|\n|  |  |",
      "| a | b |\n|--|--|",
      "| a | b |\n|:-:|:-:|\n| c | d |",
      "| a | b |\n|---|---|\n| www.x.org | c |",
      "| a | b |\n|---|---|\n| http://x.org/y | c | d |",
      "| a | b |\n|---|---|\n| a@b.cd | c |",
      "| a || b |\n|---|---|---|",
      "| a | b |\n|---|---|\n| c | d | e | f |\n|---|---|",
      "| a | b |\n|---|---|\n| c |",
      "| a | b |\n|---|---|\n|-|",
      "| a |\n|---|\n| b |",
      "| a | b |\r\n|---|---|\r\n| c | d |",
      "| a | b |  \n|---|---|\n| c | d |",
      "| a | b |\n|---|---|\n| c \\| d |",
      "| &amp; | **b** |\n|---|---|\n| `c` | ~d~ |",
      "| a\tb | c |\n|---|---|",
  };
  for (const auto* table : tables) EXPECT_EQ(parseMarkdownTableFromText(table), rowsViaParser(table)) << table;
  // Fixed results beside the comparison: the loop alone would also pass if both readers returned
  // nothing. Two dashes per delimiter cell are too few, so entry 3 is no table.
  EXPECT_EQ(parseMarkdownTableFromText(tables[0]), (Rows{{"Quantity", "Unit"}, {"force", "$N$"}, {"mass", "kg | g"}}));
  EXPECT_TRUE(parseMarkdownTableFromText(tables[3]).empty());
}

// An expected segment lists its text, kind and rows. A table has rows and an empty text, and a
// rule has neither.
struct SegmentCase {
  const char* name;
  const char* markdown;
  std::vector<SheetContentMarkdownBlockSegment> expected;
};

class SheetContentSegmentsTest : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(SheetContentSegmentsTest, CutsRulesAndTables) {
  EXPECT_EQ(splitMarkdownBlockSegments(GetParam().markdown), GetParam().expected);
}

// Dashes under a text would make a heading in standard markdown, but here they cut as a rule, even
// inside a code fence, whose two fence lines then land in separate segments. A table needs its
// delimiter row, so a lone barred line stays text. In the last but one case a single "\r" ends a
// line too, and the final "b" loses its trailing blanks, whereas a text of nothing but blanks is
// kept whole.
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
        SegmentCase{"blank", "  ", {{"  ", Kind::text, {}}}},
        // Text before a run of barred lines is cut there even when the run is
        // no table and stays text.
        SegmentCase{"runThatIsNoTable", "p1\n| a |\n| b |\np2",
                    {{"p1", Kind::text, {}}, {"| a |\n| b |\np2", Kind::text, {}}}},
        SegmentCase{"crLfLines", "a\r\n---\r\n| a | b |\r\n|---|---|\rb  \r\n",
                    {{"a", Kind::text, {}},
                     {"", Kind::horizontalRule, {}},
                     {"", Kind::table, {{"a", "b"}}},
                     {"b", Kind::text, {}}}},
        SegmentCase{"indentedRuleAndTable", " \xC2\xA0---\n  | a | b |\n  |---|---|\n\tx",
                    {{"", Kind::horizontalRule, {}}, {"", Kind::table, {{"a", "b"}}}, {"\tx", Kind::text, {}}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvel

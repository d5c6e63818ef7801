/*
 * Checks text that carries attribution spans: offsets in UTF-16 units, joining of spans, and how
 * insertion, removal and toggling move or cut them. Spans are written as {attribution, start, end}
 * with the end exclusive. The edits return new values, which lets one text serve several
 * expectations.
 */
#include "toolkit/editor/attributed_text.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using tk::editor::AttributedText;
using tk::editor::Attribution;
using tk::editor::AttributionSpan;
using ::testing::ElementsAre;

namespace {

const Attribution bold = Attribution::bold();
const Attribution underline = Attribution::underline();

TEST(AttributedText, OffsetsCountUtf16Units) {
  // "é" is one unit in two bytes, the emoji two units in four bytes.
  const AttributedText text("é😀x");
  // One unit for "é", two for the emoji and one for "x" make 4, so offset 3 lies between the emoji
  // and "x".
  EXPECT_EQ(text.length(), 4);
  EXPECT_EQ(text.substring(1, 3).text(), "😀");
  EXPECT_EQ(text.substring(3).text(), "x");
  EXPECT_EQ(text.insertedText(3, "-", {}).text(), "é😀-x");
  EXPECT_EQ(text.removed(0, 1).text(), "😀x");
}

TEST(AttributedText, SpansAreMergedSoEqualLooksCompareEqual) {
  // The bold spans touch at 2 and become one, while the underline span from 1 to 1 is empty and
  // disappears.
  const AttributedText split("abcdef", {{bold, 0, 2}, {bold, 2, 4}, {underline, 1, 1}});
  const AttributedText whole("abcdef", {{bold, 0, 4}});
  EXPECT_EQ(split, whole);
  EXPECT_THAT(split.spans(), ElementsAre(AttributionSpan{bold, 0, 4}));
}

TEST(AttributedText, InsertionTakesExactlyTheGivenStyles) {
  const AttributedText text("abcd", {{bold, 0, 4}});
  // Plain text inside a bold run splits it: the part from 2 to 4 moves on by the two inserted
  // units to 4 to 6.
  const auto plain = text.insertedText(2, "XY", {});
  EXPECT_EQ(plain.text(), "abXYcd");
  EXPECT_THAT(plain.spans(), ElementsAre(AttributionSpan{bold, 0, 2}, AttributionSpan{bold, 4, 6}));
  const auto styled = text.insertedText(2, "XY", {bold});
  EXPECT_THAT(styled.spans(), ElementsAre(AttributionSpan{bold, 0, 6}));
}

TEST(AttributedText, RemovalShiftsAndCutsSpans) {
  const AttributedText text("abcdefgh", {{bold, 1, 3}, {underline, 5, 7}});
  // Bold loses the unit at 2 and keeps 1 to 2. Underline loses the unit at 5, and its remaining
  // one moves from 6 to 2.
  const auto out = text.removed(2, 6);
  EXPECT_EQ(out.text(), "abgh");
  EXPECT_THAT(out.spans(), ElementsAre(AttributionSpan{bold, 1, 2}, AttributionSpan{underline, 2, 3}));
}

TEST(AttributedText, ToggleAddsUnlessTheRangeHasAll) {
  struct Case {
    AttributedText text;
    int start, end;
    bool hadAll;
    std::vector<AttributionSpan> after;
  };
  const std::vector<Case> cases = {
      {AttributedText("abcd"), 1, 3, false, {{bold, 1, 3}}},
      {AttributedText("abcd", {{bold, 0, 4}}), 1, 3, true, {{bold, 0, 1}, {bold, 3, 4}}},
      // Part of the range bold: the toggle makes it all bold.
      {AttributedText("abcd", {{bold, 0, 2}}), 1, 3, false, {{bold, 0, 3}}},
      {AttributedText("abcd"), 2, 2, false, {}},
  };
  for (const auto& c : cases) {
    // The empty range at 2 counts as not having the style, and toggling it adds no span.
    EXPECT_EQ(c.text.hasAttributionsThroughout({bold}, c.start, c.end), c.hadAll);
    EXPECT_EQ(c.text.toggled({bold}, c.start, c.end).spans(), c.after) << c.start << "-" << c.end;
  }
}

TEST(AttributedText, LinksToTwoAddressesStayApart) {
  const AttributedText text("abcd", {{Attribution::link("a"), 0, 2}, {Attribution::link("b"), 2, 4}});
  EXPECT_EQ(text.spans().size(), 2U);
  // Offset 2 belongs to the second link, as the first one's end is exclusive.
  EXPECT_THAT(text.attributionsAt(2), ElementsAre(Attribution::link("b")));
  EXPECT_FALSE(text.hasAttributionsThroughout({Attribution::link("a")}, 0, 4));
}

}  // namespace

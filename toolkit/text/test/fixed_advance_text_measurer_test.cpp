#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/text/fixed_advance_text_measurer.hpp"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// 10 px text: 5 px per character, 12.5 px lines.
tk::TextLayoutRequest monoRequest(std::string text, double maxWidth = kInf, std::optional<int> maxLines = std::nullopt,
                                  bool ellipsis = false) {
  tk::TextLayoutRequest request;
  request.segments = {{std::move(text), tk::ResolvedTextStyle{.fontSize = 10}}};
  request.maxWidth = maxWidth;
  request.maxLines = maxLines;
  request.ellipsis = ellipsis;
  return request;
}

std::vector<std::string> runTexts(const tk::TextLayout& layout) {
  std::vector<std::string> texts;
  for (const tk::TextRun& run : layout.runs) texts.push_back(run.text);
  return texts;
}

// One table row: the request's inputs up to softWrap, then the expected result. `runs` lists the
// drawn texts in order, so blanks dropped at a wrap show up as missing there.
struct MonoCase {
  const char* name;
  std::string text;
  double maxWidth;
  std::optional<int> maxLines;
  bool ellipsis;
  bool softWrap;
  int lines;
  double width;
  double height;
  bool overflow;
  std::vector<std::string> runs;
};

class FixedAdvanceCases : public ::testing::TestWithParam<MonoCase> {};

TEST_P(FixedAdvanceCases, LinesSizeOverflowAndRuns) {
  const MonoCase& c = GetParam();
  tk::FixedAdvanceTextMeasurer measurer;
  tk::TextLayoutRequest request = monoRequest(c.text, c.maxWidth, c.maxLines, c.ellipsis);
  // monoRequest() has no parameter for this, so it is set afterwards.
  request.softWrap = c.softWrap;
  const auto layout = measurer.layout(request);
  EXPECT_EQ(layout->lineCount, c.lines);
  EXPECT_EQ(layout->lines.size(), static_cast<std::size_t>(c.lines));
  EXPECT_DOUBLE_EQ(layout->size.width, c.width);
  EXPECT_DOUBLE_EQ(layout->size.height, c.height);
  EXPECT_EQ(layout->didOverflow, c.overflow);
  EXPECT_EQ(runTexts(*layout), c.runs);
}

// At 30 px a line holds six characters. "world" plus the ellipsis is exactly 30 and stays whole,
// while "worlds" plus the ellipsis would be 35, over the 32 allowed, so it loses its last letter.
// A trailing newline opens an empty third line that has height but no run.
INSTANTIATE_TEST_SUITE_P(
    Table, FixedAdvanceCases,
    ::testing::Values(
        MonoCase{"OneWord", "hello", kInf, {}, false, true, 1, 25, 12.5, false, {"hello"}},
        MonoCase{"WrapsAtTheSpace", "hello world", 30, {}, false, true, 2, 25, 25, false, {"hello", "world"}},
        MonoCase{"FitsOnOneLine", "hello world", 55, {}, false, true, 1, 55, 12.5, false, {"hello world"}},
        MonoCase{"LongWordBreaksBetweenCharacters",
                 "abcdefghij",
                 20,
                 {},
                 false,
                 true,
                 3,
                 20,
                 37.5,
                 false,
                 {"abcd", "efgh", "ij"}},
        MonoCase{"WordAfterSpacesBreaksOnItsOwnLine",
                 "ab abcdefgh",
                 20,
                 {},
                 false,
                 true,
                 3,
                 20,
                 37.5,
                 false,
                 {"ab", "abcd", "efgh"}},
        MonoCase{"NewlinesForceBreaks", "a\nbc\n", kInf, {}, false, true, 3, 10, 37.5, false, {"a", "bc"}},
        MonoCase{"EmptyTextHasOneLine", "", kInf, {}, false, true, 1, 0, 12.5, false, {}},
        MonoCase{"LeadingSpacesCount", "  ab", kInf, {}, false, true, 1, 20, 12.5, false, {"  ab"}},
        MonoCase{"MaxLinesCuts", "hello world again", 30, 2, false, true, 2, 25, 25, true, {"hello", "world"}},
        MonoCase{"MaxLinesWithEllipsis", "hello world again", 30, 2, true, true, 2, 30, 25, true, {"hello", "world…"}},
        MonoCase{"EllipsisMakesRoom", "hello worlds again", 32, 2, true, true, 2, 30, 25, true, {"hello", "world…"}},
        MonoCase{"EllipsisAfterAHardBreak", "one\ntwo", kInf, 1, true, true, 1, 20, 12.5, true, {"one…"}},
        MonoCase{"FitsWithinMaxLines", "hello world", 30, 2, true, true, 2, 25, 25, false, {"hello", "world"}},
        MonoCase{"NoSoftWrapOverflows", "hello world", 30, {}, false, false, 1, 55, 12.5, true, {"hello world"}},
        MonoCase{
            "NoSoftWrapEllipsizesEachLine", "hello world\nhi", 30, {}, true, false, 2, 30, 25, true, {"hello…", "hi"}}),
    [](const ::testing::TestParamInfo<MonoCase>& info) { return std::string(info.param.name); });

// The text wraps after "hello ", so offsets 0 to 5 sit on the first line and 6 to 11 on the
// second.
TEST(FixedAdvanceTextMeasurer, CaretSelectionAndHitsAreMonospaceArithmetic) {
  tk::FixedAdvanceTextMeasurer measurer;
  const auto layout = measurer.layout(monoRequest("hello world", 30));
  ASSERT_EQ(layout->lineCount, 2);
  EXPECT_EQ(layout->caretRect(0), (tk::Rect{0, 0, 0, 12.5}));
  EXPECT_EQ(layout->caretRect(3), (tk::Rect{15, 0, 0, 12.5}));
  EXPECT_EQ(layout->caretRect(6), (tk::Rect{0, 12.5, 0, 12.5}));  // the wrap: start of the second line
  EXPECT_EQ(layout->caretRect(11), (tk::Rect{25, 12.5, 0, 12.5}));
  // An offset past the end is clamped to the end.
  EXPECT_EQ(layout->caretRect(99), layout->caretRect(11));

  // Characters 3 to 5 are "lo" and the space at the wrap, 15 px in all; 6 and 7 are "wo", 10 px.
  // The reversed range must give the same rectangles.
  EXPECT_THAT(layout->selectionRects(3, 8),
              ::testing::ElementsAre(tk::Rect{15, 0, 15, 12.5}, tk::Rect{0, 12.5, 10, 12.5}));
  EXPECT_THAT(layout->selectionRects(8, 3),
              ::testing::ElementsAre(tk::Rect{15, 0, 15, 12.5}, tk::Rect{0, 12.5, 10, 12.5}));
  EXPECT_TRUE(layout->selectionRects(4, 4).empty());

  // Hits go to the nearest character edge: 12 / 5 is 2.4 and gives 2, 13 / 5 is 2.6 and gives 3.
  EXPECT_EQ(layout->offsetAt({12, 3}), 2);
  EXPECT_EQ(layout->offsetAt({13, 3}), 3);
  // y = 20 is on the second line, and a point left of it gives that line's start, not offset 0.
  EXPECT_EQ(layout->offsetAt({-5, 20}), 6);
  EXPECT_EQ(layout->offsetAt({100, 100}), 11);
  // Every caret, hit at its middle height, must lead back to its own offset, the wrap included.
  for (int offset = 0; offset <= 11; ++offset) {
    const tk::Rect caret = layout->caretRect(offset);
    EXPECT_EQ(layout->offsetAt({caret.left, caret.top + caret.height / 2}), offset) << offset;
  }
}

TEST(FixedAdvanceTextMeasurer, CountsGraphemeClustersAndUtf16Offsets) {
  tk::FixedAdvanceTextMeasurer measurer;
  // e + combining acute, a thumbs-up with a skin tone (four UTF-16 units), x.
  const auto layout = measurer.layout(monoRequest("e\xCC\x81\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBDx"));
  // Three clusters of 5 px each. In UTF-16 they take 2, 4 and 1 units, hence the end at 7.
  EXPECT_DOUBLE_EQ(layout->size.width, 15);
  EXPECT_EQ(layout->lines[0].endUtf16, 7);
  EXPECT_DOUBLE_EQ(layout->caretRect(1).left, 0);  // inside the first cluster
  EXPECT_DOUBLE_EQ(layout->caretRect(2).left, 5);
  // Offset 4 is inside the emoji, so the caret stays at that cluster's left edge.
  EXPECT_DOUBLE_EQ(layout->caretRect(4).left, 5);
  EXPECT_DOUBLE_EQ(layout->caretRect(6).left, 10);
  EXPECT_EQ(layout->offsetAt({11, 5}), 6);
}

// The newline opens the third segment, so "ab" and "cd" share the first line and "x" is alone on
// the second.
TEST(FixedAdvanceTextMeasurer, StylesScaleAlignmentAndDecorations) {
  tk::FixedAdvanceTextMeasurer measurer;
  tk::TextLayoutRequest request;
  request.segments = {{"ab", {.fontSize = 10, .fontWeight = 700}},
                      {"cd", {.fontSize = 20, .letterSpacing = 1, .decoration = tk::TextDecoration::underline}},
                      {"\nx", {.fontSize = 10, .height = 2.0}}};
  request.textScale = 2;
  request.align = tk::TextAlign::center;
  const auto layout = measurer.layout(request);
  // ab: 2 × 10; cd: 2 × (20 + 2); x: 10.
  ASSERT_EQ(layout->lineCount, 2);
  EXPECT_DOUBLE_EQ(layout->size.width, 64);
  EXPECT_DOUBLE_EQ(layout->lines[0].height, 50);  // 20 px × 2 × 1.25
  EXPECT_DOUBLE_EQ(layout->lines[1].height, 40);  // 10 px × 2 × height 2
  // The 10 px line is centred in the widest one, 64 px: (64 - 10) / 2 = 27.
  EXPECT_DOUBLE_EQ(layout->lines[1].left, 27);
  // The baseline lies at 0.8 of the line height: 40 of 50 here, and 32 of 40 on the second line.
  EXPECT_DOUBLE_EQ(layout->firstBaseline, 40);
  ASSERT_EQ(layout->runs.size(), 3U);
  EXPECT_EQ(layout->runs[0].fontWeight, 700);
  EXPECT_EQ(layout->runs[1].origin, (tk::Offset{20, 40}));
  EXPECT_DOUBLE_EQ(layout->runs[1].fontSize, 40);
  EXPECT_DOUBLE_EQ(layout->runs[1].letterSpacing, 2);
  EXPECT_EQ(layout->runs[2].origin, (tk::Offset{27, 50 + 32}));
  ASSERT_EQ(layout->decorations.size(), 1U);
  // The underline covers "cd" alone, from the end of "ab" at 20 to the line's end at 64.
  EXPECT_DOUBLE_EQ(layout->decorations[0].from.dx, 20);
  EXPECT_DOUBLE_EQ(layout->decorations[0].to.dx, 64);
  EXPECT_GT(layout->decorations[0].from.dy, 40);

  request.align = tk::TextAlign::right;
  // Right-aligned, "x" starts at 64 - 10 = 54.
  EXPECT_DOUBLE_EQ(measurer.layout(request)->lines[1].left, 54);
}

TEST(FixedAdvanceTextMeasurer, BackgroundsFillTheLineBoxBlanksIncluded) {
  tk::FixedAdvanceTextMeasurer measurer;
  const tk::Color yellow(0xFFFFE796);
  tk::TextLayoutRequest request;
  request.segments = {{"a", {.fontSize = 10}}, {"  ", {.fontSize = 10, .background = yellow}}, {"b", {.fontSize = 10}}};
  const auto layout = measurer.layout(request);
  // The blanks draw no run, yet their fill shows.
  ASSERT_EQ(layout->runs.size(), 2U);
  ASSERT_EQ(layout->backgrounds.size(), 1U);
  EXPECT_EQ(layout->backgrounds[0].color, yellow);
  // The fill starts after "a" at 5 px and is two blanks wide, over the full line height.
  EXPECT_EQ(layout->backgrounds[0].rect, (tk::Rect{5, 0, 10, 12.5}));
}

// "dddd" is 4 × 5 = 20 px and "a bbb cc" is 8 × 5 = 40 px. At 12 px even "dddd" does not fit on a
// line, yet neither width may depend on that limit.
TEST(FixedAdvanceTextMeasurer, IntrinsicWidthsAreTheWidestWordAndTheLongestLine) {
  tk::FixedAdvanceTextMeasurer measurer;
  const auto layout = measurer.layout(monoRequest("a bbb cc\ndddd", 12));
  EXPECT_DOUBLE_EQ(layout->minIntrinsicWidth, 20);
  EXPECT_DOUBLE_EQ(layout->maxIntrinsicWidth, 40);
}

// The advance is a fraction of the font size: 1.0 × 10 px × 3 characters gives 30, where the
// default gives 15.
TEST(FixedAdvanceTextMeasurer, AdvanceIsAnOption) {
  tk::FixedAdvanceTextMeasurer measurer(1.0);
  EXPECT_DOUBLE_EQ(measurer.layout(monoRequest("abc"))->size.width, 30);
}

}  // namespace

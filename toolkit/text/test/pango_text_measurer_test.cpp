/*
 * Checks what the Pango measurer reports for a text: line breaks, sizes, runs, decorations,
 * carets, selections and hit tests. A test builds a request, passes it to layout() and compares
 * the result's fields with each other or with a second layout, so that few expectations depend on
 * the font's exact metrics. Input strings are UTF-8 while offsets count UTF-16 units. Vertical
 * positions grow downwards from the top of the layout.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "toolkit/text/pango_text_measurer.hpp"
#include "toolkit/text/test/fonts_fixture.hpp"

namespace {

// With an infinite width, lines end only at hard breaks, so size.width is the natural width of the
// longest line.
constexpr double kNoLimit = std::numeric_limits<double>::infinity();
// Plain ASCII, so size() in bytes is also the length in UTF-16 units, which the offset checks
// below rely on.
const std::string kParagraph =
    "Flashcards help you remember what you study: review a little every day and the words stay with you.";

using PangoMeasurerTest = tk::testing::AppFontsTest;

TEST_F(PangoMeasurerTest, NarrowerWidthsGiveMoreLinesNeverWiderThanAllowed) {
  // Carried from one width to the next. The widths must go from wide to narrow, because each
  // layout has to have strictly more lines than the one before.
  int previousLines = 0;
  double lineHeight = 0;
  for (double width : {600.0, 300.0, 160.0}) {
    const auto layout = measurer->layout(request(kParagraph, width, {.fontSize = 16}));
    SCOPED_TRACE(width);
    EXPECT_GT(layout->lineCount, previousLines);
    EXPECT_LE(layout->size.width, width);
    EXPECT_GT(layout->size.width, width * 0.6);  // wrapped lines fill most of the width
    EXPECT_FALSE(layout->didOverflow);
    ASSERT_EQ(layout->lines.size(), static_cast<std::size_t>(layout->lineCount));
    lineHeight = layout->lines[0].height;
    EXPECT_NEAR(layout->size.height, lineHeight * layout->lineCount, 0.01);
    // The lines cover the text in order, and their baselines go down.
    EXPECT_EQ(layout->lines.front().startUtf16, 0);
    EXPECT_EQ(layout->lines.back().endUtf16, static_cast<int>(kParagraph.size()));
    for (std::size_t i = 1; i < layout->lines.size(); ++i) {
      // A soft wrap leaves no gap between two lines' offsets. A hard break does: see the CRLF
      // offsets in MaxLinesAcrossHardBreaks.
      EXPECT_EQ(layout->lines[i].startUtf16, layout->lines[i - 1].endUtf16);
      EXPECT_GT(layout->lines[i].baseline, layout->lines[i - 1].baseline);
    }
    previousLines = layout->lineCount;
  }
  EXPECT_GE(previousLines, 4);
  EXPECT_GT(lineHeight, 16);
  EXPECT_LT(lineHeight, 16 * 1.6);
}

TEST_F(PangoMeasurerTest, WeightScaleAndLetterSpacingChangeTheSize) {
  const auto regular = measurer->layout(request("Review sheets", kNoLimit, {.fontSize = 16}));
  const auto bold = measurer->layout(request("Review sheets", kNoLimit, {.fontSize = 16, .fontWeight = 700}));
  EXPECT_GT(bold->size.width, regular->size.width * 1.03);

  auto doubled = request("Review sheets", kNoLimit, {.fontSize = 16});
  doubled.textScale = 2;
  const auto scaled = measurer->layout(doubled);
  EXPECT_NEAR(scaled->size.height, 2 * regular->size.height, 0.02 * regular->size.height);
  EXPECT_NEAR(scaled->size.width, 2 * regular->size.width, 0.02 * regular->size.width);
  // The run reports the size after scaling, 16 × 2, not the 16 of its style.
  EXPECT_DOUBLE_EQ(scaled->runs.at(0).fontSize, 32);

  // 13 characters, 2 px more each (Pango leaves out half a spacing at each end of a line).
  const auto spaced = measurer->layout(request("Review sheets", kNoLimit, {.fontSize = 16, .letterSpacing = 2}));
  // Spacing after all 13 characters would add 26 px, and leaving out half a spacing at both ends
  // gives 24. The bounds, 22 and 26.5, admit both.
  EXPECT_GT(spaced->size.width, regular->size.width + 11 * 2);
  EXPECT_LT(spaced->size.width, regular->size.width + 13 * 2 + 0.5);
}

TEST_F(PangoMeasurerTest, LineHeightMultipliesTheFontSize) {
  // The multiplier sets the whole line box: 20 × 2.0 = 40 px for a line, 80 for the two.
  const auto layout = measurer->layout(request("one\ntwo", kNoLimit, {.fontSize = 20, .height = 2.0}));
  ASSERT_EQ(layout->lineCount, 2);
  EXPECT_NEAR(layout->lines[0].height, 40, 0.01);
  EXPECT_NEAR(layout->size.height, 80, 0.02);
  // The extra space is shared above and below the glyphs.
  EXPECT_GT(layout->firstBaseline, 20);
  EXPECT_LT(layout->firstBaseline, 34);
}

TEST_F(PangoMeasurerTest, OneLineWithAnEllipsis) {
  auto r = request(kParagraph, 200, {.fontSize = 16});
  r.maxLines = 1;
  r.ellipsis = true;
  const auto layout = measurer->layout(r);
  EXPECT_EQ(layout->lineCount, 1);
  EXPECT_TRUE(layout->didOverflow);
  EXPECT_LE(layout->size.width, 200);
  ASSERT_FALSE(layout->runs.empty());
  // The ellipsis is part of the last run's text, so whoever draws the runs draws it too, and the
  // run's width includes it.
  EXPECT_THAT(layout->runs.back().text, ::testing::EndsWith("…"));
  EXPECT_NEAR(layout->runs.back().origin.dx + layout->runs.back().width, layout->lines[0].width, 0.5);
  // Offsets past the cut put the caret at the end of what shows.
  EXPECT_EQ(layout->caretRect(90).top, 0);
}

TEST_F(PangoMeasurerTest, MaxLinesAcrossHardBreaks) {
  auto r = request("First line\nSecond line\nThird line", kNoLimit, {.fontSize = 16});
  r.maxLines = 2;
  r.ellipsis = true;
  const auto ellipsized = measurer->layout(r);
  ASSERT_EQ(ellipsized->lineCount, 2);
  EXPECT_TRUE(ellipsized->didOverflow);
  ASSERT_EQ(ellipsized->runs.size(), 2U);
  EXPECT_EQ(ellipsized->runs[0].text, "First line");
  // The second line fits, as the width is unlimited. Its ellipsis stands for the third line, which
  // maxLines removed.
  EXPECT_EQ(ellipsized->runs[1].text, "Second line…");
  // "First line" takes offsets 0 to 9 and the newline 10, so the second line starts at 11.
  EXPECT_EQ(ellipsized->lines[1].startUtf16, 11);

  auto windows = request("First line\r\nSecond line\r\nThird line", kNoLimit, {.fontSize = 16});
  windows.maxLines = 2;
  windows.ellipsis = true;
  const auto crlf = measurer->layout(windows);
  ASSERT_EQ(crlf->runs.size(), 2U);
  EXPECT_EQ(crlf->runs[0].text, "First line");
  EXPECT_EQ(crlf->runs[1].text, "Second line…");
  // The two units of CRLF, offsets 10 and 11, belong to neither line: the first ends at 10 and the
  // second starts at 12.
  EXPECT_EQ(crlf->lines[0].endUtf16, 10);
  EXPECT_EQ(crlf->lines[1].startUtf16, 12);

  // Back to the request with plain newlines, so the offsets below count one unit for a break.
  r.ellipsis = false;
  const auto cut = measurer->layout(r);
  ASSERT_EQ(cut->lineCount, 2);
  EXPECT_TRUE(cut->didOverflow);
  EXPECT_EQ(cut->runs.back().text, "Second line");
  EXPECT_NEAR(cut->size.height, cut->lines[0].height * 2, 0.01);
  // The second line starts at 11 and has 11 characters, so 22 is the offset just after it. Offset
  // 30 lies in the hidden third line, which would start at 23.
  const tk::Rect end = cut->caretRect(22);
  EXPECT_EQ(cut->caretRect(30), end);  // hidden text: the end of the last line shown
  EXPECT_EQ(end.top, cut->lines[1].top);

  // A newline at the end opens one more, empty line.
  const auto trailing = measurer->layout(request("abc\n", kNoLimit));
  EXPECT_EQ(trailing->lineCount, 2);
  // Empty text still has one line, with no width but the full line height.
  const auto empty = measurer->layout(request("", kNoLimit, {.fontSize = 16}));
  EXPECT_EQ(empty->lineCount, 1);
  EXPECT_EQ(empty->size.width, 0);
  EXPECT_GT(empty->size.height, 16);
}

TEST_F(PangoMeasurerTest, WithoutSoftWrapALongLineOverflowsOrIsEllipsized) {
  auto r = request(kParagraph, 200, {.fontSize = 16});
  // The width limit no longer breaks the line. Without an ellipsis the reported width goes past
  // the limit, and didOverflow says so.
  r.softWrap = false;
  const auto overflowing = measurer->layout(r);
  EXPECT_EQ(overflowing->lineCount, 1);
  EXPECT_TRUE(overflowing->didOverflow);
  EXPECT_GT(overflowing->size.width, 200);

  r.ellipsis = true;
  const auto ellipsized = measurer->layout(r);
  EXPECT_EQ(ellipsized->lineCount, 1);
  EXPECT_TRUE(ellipsized->didOverflow);
  EXPECT_LE(ellipsized->size.width, 200);
  EXPECT_THAT(ellipsized->runs.back().text, ::testing::EndsWith("…"));

  // Each hard line is ellipsized on its own; the last one kept says more follows.
  r.segments[0].text = kParagraph + "\nShort\nThird";
  r.maxLines = 2;
  const auto twoLines = measurer->layout(r);
  ASSERT_EQ(twoLines->lineCount, 2);
  EXPECT_LE(twoLines->size.width, 200);
  // Runs don't say which line they are on, so the vertical origin decides: below the first
  // baseline means the second line. The texts are joined because a line can consist of several
  // runs.
  std::vector<std::string> lineEnds(2);
  for (const tk::TextRun& run : twoLines->runs)
    lineEnds[run.origin.dy > twoLines->lines[0].baseline ? 1 : 0] += run.text;
  EXPECT_THAT(lineEnds[0], ::testing::EndsWith("…"));
  // "Short" fits in 200 px by itself, so its ellipsis can only stand for the hidden "Third".
  EXPECT_EQ(lineEnds[1], "Short…");
}

TEST_F(PangoMeasurerTest, RunsCarryEachStyleAndFollowEachOther) {
  // Built by hand because request() makes a single segment.
  tk::TextLayoutRequest r;
  // Neighbouring segments differ in weight, colour or decoration, which is why three runs are
  // expected, one for each.
  r.segments = {
      {"Plain ", {.fontSize = 16}},
      {"bold", {.fontSize = 16, .fontWeight = 700, .color = tk::Color(0xFFFF0000)}},
      {" end",
       {.fontSize = 16, .decoration = tk::TextDecoration::underline, .decorationColor = tk::Color(0xFF0000FF)}}};
  const auto layout = measurer->layout(r);
  ASSERT_EQ(layout->runs.size(), 3U);
  EXPECT_EQ(layout->runs[0].text, "Plain ");
  EXPECT_EQ(layout->runs[1].text, "bold");
  EXPECT_EQ(layout->runs[1].fontWeight, 700);
  EXPECT_EQ(layout->runs[1].color, tk::Color(0xFFFF0000));
  EXPECT_EQ(layout->runs[2].text, " end");
  for (std::size_t i = 1; i < layout->runs.size(); ++i) {
    // Each run starts where the one before ends. The spaces stay inside "Plain " and " end", so
    // there is no gap to account for.
    EXPECT_NEAR(layout->runs[i].origin.dx, layout->runs[i - 1].origin.dx + layout->runs[i - 1].width, 0.01);
    EXPECT_EQ(layout->runs[i].origin.dy, layout->firstBaseline);
  }
  EXPECT_EQ(layout->runs[0].fontFamily, "Manrope");
  EXPECT_GT(layout->runs[0].ascent, 10);
  EXPECT_GT(layout->runs[0].descent, 2);

  ASSERT_EQ(layout->decorations.size(), 1U);
  const auto& underline = layout->decorations[0];
  EXPECT_EQ(underline.color, tk::Color(0xFF0000FF));
  // The underline covers just the third segment, from its run's start to the end of the line.
  EXPECT_NEAR(underline.from.dx, layout->runs[2].origin.dx, 0.01);
  EXPECT_NEAR(underline.to.dx, layout->size.width, 0.01);
  // Below the baseline but still within the descent.
  EXPECT_GT(underline.from.dy, layout->firstBaseline);
  EXPECT_LT(underline.from.dy, layout->firstBaseline + layout->runs[2].descent);
  EXPECT_GT(underline.thickness, 0.2);
}

TEST_F(PangoMeasurerTest, AlignmentIsWithinTheWidestLine) {
  auto r = request("A short line\nand a much longer second line", 400, {.fontSize = 16});
  const auto left = measurer->layout(r);
  // Only the alignment changes between the three requests. The earlier layouts are still held by
  // their own pointers, so all three can be compared.
  r.align = tk::TextAlign::center;
  const auto center = measurer->layout(r);
  r.align = tk::TextAlign::end;
  const auto right = measurer->layout(r);
  ASSERT_EQ(center->lineCount, 2);
  const double widest = left->size.width;
  EXPECT_LT(widest, 400);
  EXPECT_DOUBLE_EQ(center->size.width, widest);
  EXPECT_EQ(left->lines[0].left, 0);
  // The free space is measured against the widest line, not the 400 px limit. If the widest line
  // were 200 px and this one 80, it would start at 60 when centred and at 120 when aligned to the
  // end.
  EXPECT_NEAR(center->lines[0].left, (widest - center->lines[0].width) / 2, 0.01);
  // The widest line has no free space, so centring leaves it at 0.
  EXPECT_NEAR(center->lines[1].left, 0, 0.01);
  EXPECT_NEAR(right->lines[0].left, widest - right->lines[0].width, 0.01);
  EXPECT_NEAR(right->runs[0].origin.dx, right->lines[0].left, 0.01);
  // Carets move with the aligned line, so they stay on the glyphs.
  EXPECT_NEAR(right->caretRect(0).left, right->lines[0].left, 0.01);
}

TEST_F(PangoMeasurerTest, JustifiedLinesSplitIntoWords) {
  auto r = request(kParagraph, 240, {.fontSize = 16});
  r.align = tk::TextAlign::justify;
  const auto layout = measurer->layout(r);
  // The first line has to be a full one, as the last line of a justified paragraph is not
  // stretched.
  ASSERT_GE(layout->lineCount, 3);
  EXPECT_NEAR(layout->lines[0].width, 240, 0.5);
  // Every word is a run of its own, and the last word of a full line ends at its right edge.
  for (const tk::TextRun& run : layout->runs) {
    // A run may keep the spaces after its word, so those are removed first. A space that remains
    // would mean that the run spans two words.
    std::string word = run.text;
    while (!word.empty() && word.back() == ' ') word.pop_back();
    EXPECT_EQ(word.find(' '), std::string::npos) << run.text;
  }
  double lineEnd = 0;
  for (const tk::TextRun& run : layout->runs) {
    // Runs of the first line are found by their baseline, and the farthest right edge among them
    // is the end of the line.
    if (run.origin.dy == layout->lines[0].baseline) lineEnd = std::max(lineEnd, run.origin.dx + run.width);
  }
  EXPECT_NEAR(lineEnd, 240, 1);
}

TEST_F(PangoMeasurerTest, CaretsAndSelectionsFollowTheLines) {
  const auto layout = measurer->layout(request(kParagraph, 220, {.fontSize = 16}));
  ASSERT_GE(layout->lineCount, 3);
  const tk::TextLineMetrics& first = layout->lines[0];
  const tk::TextLineMetrics& second = layout->lines[1];
  // Below any valid position, so the first caret at 0 passes the strict comparison.
  double previous = -1;
  // Stops before endUtf16, because after a soft wrap that offset is also the second line's start
  // and its caret is placed there, as checked below.
  for (int offset = first.startUtf16; offset < first.endUtf16; ++offset) {
    const tk::Rect caret = layout->caretRect(offset);
    EXPECT_GT(caret.left, previous) << offset;
    EXPECT_EQ(caret.top, first.top);
    EXPECT_EQ(caret.height, first.height);
    previous = caret.left;
  }
  const tk::Rect wrapped = layout->caretRect(second.startUtf16);
  EXPECT_EQ(wrapped.top, second.top);
  EXPECT_NEAR(wrapped.left, 0, 0.01);
  EXPECT_LT(wrapped.left, previous);

  // Runs from the fourth character of the first line to two units into the third, which gives one
  // rectangle per line: a tail, a whole line and a head.
  const auto rects = layout->selectionRects(3, second.endUtf16 + 2);
  ASSERT_EQ(rects.size(), 3U);
  EXPECT_NEAR(rects[0].left, layout->caretRect(3).left, 0.01);
  EXPECT_EQ(rects[0].top, first.top);
  EXPECT_NEAR(rects[1].left, 0, 0.01);
  EXPECT_NEAR(rects[1].width, second.width, 0.5);
  EXPECT_EQ(rects[2].top, layout->lines[2].top);
  EXPECT_NEAR(rects[2].width, layout->caretRect(second.endUtf16 + 2).left, 0.01);

  // Round trip through every offset, the end of the text included. The point is just right of the
  // caret, in the near half of the next glyph, so the nearest caret is the one it came from.
  for (int offset = 0; offset <= static_cast<int>(kParagraph.size()); ++offset) {
    const tk::Rect caret = layout->caretRect(offset);
    EXPECT_EQ(layout->offsetAt({caret.left + 0.1, caret.top + caret.height / 2}), offset) << offset;
  }
  // Points outside the text are clamped to its first or last offset.
  EXPECT_EQ(layout->offsetAt({-50, -50}), 0);
  EXPECT_EQ(layout->offsetAt({1000, 1000}), static_cast<int>(kParagraph.size()));
}

// The seven bytes make four units: é is 0 to 1, the emoji 1 to 3 and the letter 3 to 4. The
// literal is in two parts because "a" is a hex digit and would otherwise be read as part of the
// escape before it.
TEST_F(PangoMeasurerTest, OffsetsCountUtf16Units) {
  // é (one unit, two bytes), 😀 (two units, four bytes), a.
  const auto layout =
      measurer->layout(request("\xC3\xA9\xF0\x9F\x98\x80"
                               "a",
                               kNoLimit, {.fontSize = 20}));
  EXPECT_EQ(layout->lines[0].endUtf16, 4);
  const double afterE = layout->caretRect(1).left;
  const double afterEmoji = layout->caretRect(3).left;
  EXPECT_GT(afterE, 0);
  EXPECT_GT(afterEmoji, afterE + 10);            // the emoji has a real width
  EXPECT_EQ(layout->caretRect(2).left, afterE);  // inside the surrogate pair: before the emoji
  EXPECT_EQ(layout->offsetAt({afterEmoji + 0.1, 10}), 3);
  // Covers both halves of the surrogate pair, so the rectangle is exactly as wide as the emoji.
  const auto rects = layout->selectionRects(1, 3);
  ASSERT_EQ(rects.size(), 1U);
  EXPECT_NEAR(rects[0].width, afterEmoji - afterE, 0.01);
}

TEST_F(PangoMeasurerTest, IntrinsicWidths) {
  const auto layout = measurer->layout(request("a remarkable word", 60, {.fontSize = 16}));
  const auto word = measurer->layout(request("remarkable", kNoLimit, {.fontSize = 16}));
  const auto line = measurer->layout(request("a remarkable word", kNoLimit, {.fontSize = 16}));
  // The minimum is the widest single word and the maximum is the whole text on one line. Neither
  // depends on the 60 px the text was laid out in.
  EXPECT_NEAR(layout->minIntrinsicWidth, word->size.width, 0.01);
  EXPECT_NEAR(layout->maxIntrinsicWidth, line->size.width, 0.01);
  EXPECT_NEAR(line->maxIntrinsicWidth, line->size.width, 0.01);
  EXPECT_FALSE(layout->didOverflow);  // "remarkable" is wider than 60: it breaks between characters
}

TEST_F(PangoMeasurerTest, RepeatedRequestsComeFromTheCache) {
  const auto r = request("Cached label", 100);
  const auto first = measurer->layout(r);
  // Compares the returned pointers, not the contents: an equal request must give back the very
  // same object.
  EXPECT_EQ(measurer->layout(r), first);
  auto other = r;
  other.maxWidth = 50;
  EXPECT_NE(measurer->layout(other), first);
  // The request with the other width got its own entry and did not push out the first.
  EXPECT_EQ(measurer->layout(r), first);
}

// The one bad byte becomes U+FFFD, a single UTF-16 unit that takes three bytes in UTF-8. That
// makes 2 + 1 + 2 = 5 units.
TEST_F(PangoMeasurerTest, InvalidUtf8IsReplaced) {
  const auto layout =
      measurer->layout(request("ab\xFF"
                               "cd",
                               kNoLimit));
  EXPECT_EQ(layout->lines[0].endUtf16, 5);
  std::string drawn;
  // Joined from all runs, as the replacement character may come from another font and so be a run
  // of its own.
  for (const tk::TextRun& run : layout->runs) drawn += run.text;
  EXPECT_EQ(drawn,
            "ab\xEF\xBF\xBD"
            "cd");
}

}  // namespace

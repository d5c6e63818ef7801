/*
 * Pins down the text styles that each size level produces. The style functions take a level plus
 * optional overrides, and the tests compare the result field by field with literal numbers, so a
 * changed default fails here. Separate sweeps check the font family over the levels, and the last
 * test covers the text forms and a weight from each of the three level enums. No widget tree is
 * needed, as styles are plain values.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"

namespace quorvel {
namespace {

// Size, weight and line height have no useful default, so each row states them. The remaining
// defaults are those of a plain body or title style, and a row names only what differs.
struct Expected {
  double size;
  tk::FontWeight weight;
  double height;
  std::string family = "Manrope";
  double letterSpacing = 0;
  tk::Color color = tk::colors::black;
  tk::TextDecoration decoration = tk::TextDecoration::none;
};

// Uses non-fatal checks, so one run reports each field that is off, not just the first.
void expectStyle(const tk::TextStyle& s, const Expected& e) {
  EXPECT_EQ(s.fontSize, e.size);
  EXPECT_EQ(s.fontWeight, e.weight);
  EXPECT_EQ(s.height, e.height);
  EXPECT_EQ(s.fontFamily, e.family);
  EXPECT_EQ(s.letterSpacing, e.letterSpacing);
  EXPECT_EQ(s.color, e.color);
  EXPECT_EQ(s.decoration, e.decoration);
  EXPECT_EQ(s.italic, false);  // every field set: nothing leaks in from an enclosing style
}

TEST(CustomTextStyles, LevelsFixSizeWeightLineHeightAndFamily) {
  using W = tk::FontWeight;
  // Differs from the default black, so a style that drops the colour it was given fails.
  const tk::Color ink{0xFF373633};
  struct Case {
    const char* name;
    tk::TextStyle style;
    Expected expected;
  };
  // Line height belongs to the level unless it is given: body() has 1.4, body(L_bold) falls to 1.2
  // at the same size of 15, and passing 1.4 restores it. Sizes don't follow the level number alone
  // either, as level2_regular is 22 and level2_extrabold 24.
  const Case cases[] = {
      {"body()", CustomTextStyles::body(), {15, W::w500, 1.4}},
      {"body(L_bold) keeps its own line height", CustomTextStyles::body({.fontSize = BodyFontSizeHelper::L_bold}),
       {15, W::w700, 1.2}},
      {"body(L_bold, 1.4)", CustomTextStyles::body({.fontSize = BodyFontSizeHelper::L_bold, .lineHeight = 1.4}),
       {15, W::w700, 1.4}},
      {"body(S_medium) coloured and underlined",
       CustomTextStyles::body(
           {.color = ink, .decoration = tk::TextDecoration::underline, .fontSize = BodyFontSizeHelper::S_medium}),
       {.size = 12, .weight = W::w500, .height = 1.3, .color = ink, .decoration = tk::TextDecoration::underline}},
      {"body(XS_bold)", CustomTextStyles::body({.fontSize = BodyFontSizeHelper::XS_bold}), {10, W::w700, 1.2}},
      {"title()", CustomTextStyles::title(), {32, W::w400, 1.2}},
      {"title(level2_regular) is smaller than level2_extrabold",
       CustomTextStyles::title({.fontSize = TitleFontSizeHelper::level2_regular}), {22, W::w500, 1.2}},
      {"title(level2_extrabold)", CustomTextStyles::title({.fontSize = TitleFontSizeHelper::level2_extrabold}),
       {24, W::w900, 1.2}},
      {"title(level5_extrabold) spaced",
       CustomTextStyles::title(
           {.fontSize = TitleFontSizeHelper::level5_extrabold, .letterSpacing = 0.5, .lineHeight = 1}),
       {.size = 12, .weight = W::w900, .height = 1, .letterSpacing = 0.5}},
      {"revisionNote(h2) is the handwriting face", CustomTextStyles::revisionNote(ink, RevisionNoteFontSizeHelper::h2),
       {.size = 20, .weight = W::w700, .height = 1.2, .family = "FuzzyBubbles", .color = ink}},
      {"revisionNote(chapter)", CustomTextStyles::revisionNote(ink, RevisionNoteFontSizeHelper::chapter),
       {.size = 18, .weight = W::w900, .height = 1.2, .color = ink}},
      {"revisionNote(paragraph, 1.6)", CustomTextStyles::revisionNote(ink, RevisionNoteFontSizeHelper::paragraph, 1.6),
       {.size = 15, .weight = W::w500, .height = 1.6, .color = ink}},
  };
  for (const Case& c : cases) {
    // Names the row in failure messages, since the checks themselves sit in the shared helper.
    SCOPED_TRACE(c.name);
    expectStyle(c.style, c.expected);
  }
}

TEST(CustomTextStyles, OnlyTheSheetHeadingUsesTheHandwritingFace) {
  for (auto level : {RevisionNoteFontSizeHelper::h2, RevisionNoteFontSizeHelper::h3,
                     RevisionNoteFontSizeHelper::paragraph, RevisionNoteFontSizeHelper::chapter}) {
    SCOPED_TRACE(toString(level));
    // Only h2 expects the handwriting face; h3, chapter and paragraph must stay on the common one.
    const bool handwriting = level == RevisionNoteFontSizeHelper::h2;
    EXPECT_EQ(CustomTextStyles::revisionNote(tk::colors::black, level).fontFamily,
              handwriting ? "FuzzyBubbles" : "Manrope");
  }
  // Walks the enum by number from 0 up to and including XS_bold. This relies on values without
  // gaps and on XS_bold being last, so a level added after it would go unchecked until the bound
  // is moved.
  for (int i = 0; i <= static_cast<int>(BodyFontSizeHelper::XS_bold); ++i) {
    EXPECT_EQ(CustomTextStyles::body({.fontSize = static_cast<BodyFontSizeHelper>(i)}).fontFamily, "Manrope");
  }
  // The same sweep for titles, with level5_extrabold as the bound that has to stay last.
  for (int i = 0; i <= static_cast<int>(TitleFontSizeHelper::level5_extrabold); ++i) {
    EXPECT_EQ(CustomTextStyles::title({.fontSize = static_cast<TitleFontSizeHelper>(i)}).fontFamily, "Manrope");
  }
}

TEST(CustomTextStyles, LevelsHaveTheirTextForms) {
  // The text form is the enum's name, a dot and the enumerator in its exact spelling, so XS_Medium
  // keeps its capital M.
  EXPECT_EQ(toString(BodyFontSizeHelper::XS_Medium), "BodyFontSizeHelper.XS_Medium");
  EXPECT_EQ(toString(TitleFontSizeHelper::level3_semibold), "TitleFontSizeHelper.level3_semibold");
  EXPECT_EQ(toString(RevisionNoteFontSizeHelper::paragraph), "RevisionNoteFontSizeHelper.paragraph");
  // Each enum has a weight function with a name of its own, so all three are called once.
  EXPECT_EQ(bodyFontWeight(BodyFontSizeHelper::S_semi_bold), tk::FontWeight::w600);
  EXPECT_EQ(titleFontWeight(TitleFontSizeHelper::level4_bold), tk::FontWeight::w700);
  EXPECT_EQ(fontWeight(RevisionNoteFontSizeHelper::h3), tk::FontWeight::w900);
}

}  // namespace
}  // namespace quorvel

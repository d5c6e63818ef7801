/*
 * Turns named size levels into complete text styles. Each of the three level families has a
 * constant table, and an overloaded levelOf uses the enumerator's value as the row index. The
 * small accessors read single columns from that row, and the style builders combine them with the
 * caller's colour and other options. Adding or moving an enumerator therefore means changing the
 * matching table in the same way.
 */
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"

#include <array>
#include <cstddef>
#include <string>

namespace quorvel {

namespace {
struct BodyLevel {
  double size;
  tk::FontWeight weight;
  double lineHeight;
  // Must spell the enumerator exactly, because toString appends it to the enumeration's name.
  const char* name;
};
// In the enumeration's order.
constexpr std::array<BodyLevel, 8> kBodyLevels{{
    {15, tk::FontWeight::w500, 1.4, "L_medium"},
    {15, tk::FontWeight::w700, 1.2, "L_bold"},
    {14, tk::FontWeight::w700, 1.4, "M_bold"},
    {14, tk::FontWeight::w400, 1.4, "M_regular"},
    {12, tk::FontWeight::w500, 1.3, "S_medium"},
    {12, tk::FontWeight::w600, 1.2, "S_semi_bold"},
    {10, tk::FontWeight::w500, 1.3, "XS_Medium"},
    {10, tk::FontWeight::w700, 1.2, "XS_bold"},
}};

// Has no line height column, unlike BodyLevel: for titles that value comes from the options.
struct TitleLevel {
  double size;
  tk::FontWeight weight;
  const char* name;
};
// Rows are found by position, not by name or size, so level2_regular has to stay seventh even
// though its size falls between earlier rows. Raise the array size together with the rows: a
// missing row would compile and leave a null name for toString to read.
constexpr std::array<TitleLevel, 9> kTitleLevels{{
    {32, tk::FontWeight::w700, "level1_bold"},
    {32, tk::FontWeight::w400, "level1_regular"},
    {24, tk::FontWeight::w900, "level2_extrabold"},
    {18, tk::FontWeight::w900, "level3_extrabold"},
    {18, tk::FontWeight::w600, "level3_semibold"},
    {18, tk::FontWeight::w400, "level3_regular"},
    {22, tk::FontWeight::w500, "level2_regular"},
    {15, tk::FontWeight::w700, "level4_bold"},
    {12, tk::FontWeight::w900, "level5_extrabold"},
}};

// Carries a font family per level, since the revision note levels do not all use the same one.
struct RevisionNoteLevel {
  double size;
  tk::FontWeight weight;
  std::string_view family;
  const char* name;
};
constexpr std::array<RevisionNoteLevel, 4> kRevisionNoteLevels{{
    {20, tk::FontWeight::w700, CustomTextStyles::kFuzzyBubbles, "h2"},
    {16, tk::FontWeight::w900, CustomTextStyles::kManrope, "h3"},
    {15, tk::FontWeight::w500, CustomTextStyles::kManrope, "paragraph"},
    {18, tk::FontWeight::w900, CustomTextStyles::kManrope, "chapter"},
}};

// L_bold has the value 1 and so reads row 1: size 15, w700, line height 1.2. at() throws
// std::out_of_range for a value beyond the table, such as one cast from a bad integer.
const BodyLevel& levelOf(BodyFontSizeHelper level) { return kBodyLevels.at(static_cast<std::size_t>(level)); }
const TitleLevel& levelOf(TitleFontSizeHelper level) { return kTitleLevels.at(static_cast<std::size_t>(level)); }
const RevisionNoteLevel& levelOf(RevisionNoteFontSizeHelper level) {
  return kRevisionNoteLevels.at(static_cast<std::size_t>(level));
}
}  // namespace

double bodyFontSize(BodyFontSizeHelper level) { return levelOf(level).size; }
tk::FontWeight bodyFontWeight(BodyFontSizeHelper level) { return levelOf(level).weight; }
double bodyLineHeight(BodyFontSizeHelper level) { return levelOf(level).lineHeight; }
std::string toString(BodyFontSizeHelper level) { return std::string("BodyFontSizeHelper.") + levelOf(level).name; }

double titleFontSize(TitleFontSizeHelper level) { return levelOf(level).size; }
tk::FontWeight titleFontWeight(TitleFontSizeHelper level) { return levelOf(level).weight; }
std::string toString(TitleFontSizeHelper level) { return std::string("TitleFontSizeHelper.") + levelOf(level).name; }

double fontSize(RevisionNoteFontSizeHelper level) { return levelOf(level).size; }
tk::FontWeight fontWeight(RevisionNoteFontSizeHelper level) { return levelOf(level).weight; }
// The view refers to a constant family name, so it remains valid after the call.
std::string_view fontFamily(RevisionNoteFontSizeHelper level) { return levelOf(level).family; }
std::string toString(RevisionNoteFontSizeHelper level) {
  return std::string("RevisionNoteFontSizeHelper.") + levelOf(level).name;
}

// Size and weight always come from the level. The line height does so just when the option is
// empty; an explicit value, even 0, replaces it.
tk::TextStyle CustomTextStyles::body(const BodyTextStyleOptions& options) {
  return {
      .fontFamily = std::string(kManrope),
      .fontSize = bodyFontSize(options.fontSize),
      .fontWeight = bodyFontWeight(options.fontSize),
      .italic = false,
      .color = options.color,
      .letterSpacing = 0.0,
      .height = options.lineHeight.value_or(bodyLineHeight(options.fontSize)),
      .decoration = options.decoration,
  };
}

// Letter spacing and line height are taken from the options as they are, and decoration is fixed
// to none, so a title cannot be underlined through its options.
tk::TextStyle CustomTextStyles::title(const TitleTextStyleOptions& options) {
  return {
      .fontFamily = std::string(kManrope),
      .fontSize = titleFontSize(options.fontSize),
      .fontWeight = titleFontWeight(options.fontSize),
      .italic = false,
      .color = options.color,
      .letterSpacing = options.letterSpacing,
      .height = options.lineHeight,
      .decoration = tk::TextDecoration::none,
  };
}

// The family follows the level: h2 is set in kFuzzyBubbles at size 20, the other three in
// kManrope. The line height is the caller's, as the table has no default for it.
tk::TextStyle CustomTextStyles::revisionNote(tk::Color color, RevisionNoteFontSizeHelper size, double lineHeight) {
  return {
      .fontFamily = std::string(fontFamily(size)),
      .fontSize = fontSize(size),
      .fontWeight = fontWeight(size),
      .italic = false,
      .color = color,
      .letterSpacing = 0.0,
      .height = lineHeight,
      .decoration = tk::TextDecoration::none,
  };
}

}  // namespace quorvel

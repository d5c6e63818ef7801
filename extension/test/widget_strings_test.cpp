/*
 * Checks the number formatters, the choice of language and the shape of each language's texts
 * against lists of cases, with the input printed on failure.
 */
#include "extension/widget_strings.hpp"

#include <gtest/gtest.h>

namespace widgets {
namespace {

TEST(FormatMinutes, WritesMinutesThenHoursAndTwoDigitMinutes) {
  // 59, 60 and 61 straddle the switch from minutes to hours. 61 and 125 need the zero padding, 600
  // drops the minutes, and -5 must stay in minutes.
  const std::vector<std::pair<std::int64_t, std::string>> cases{
      {0, "0 min"},   {59, "59 min"},  {60, "1 h"},   {61, "1 h 01"},
      {90, "1 h 30"}, {125, "2 h 05"}, {600, "10 h"}, {-5, "-5 min"},
  };
  for (const auto& [minutes, text] : cases) {
    EXPECT_EQ(formatMinutes(minutes), text) << minutes;
  }
}

TEST(WidgetStrings, TheFirstTwoLettersInAnyCaseChooseTheLanguageAndFrenchIsTheFallback) {
  // "e" and the empty code are shorter than the prefix, and "pt" has no texts of its own, so all
  // three reach the fallback. "eN_gb" shows that nothing after the second letter counts.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"en-US", "Study streak"},      {"EN", "Study streak"},         {"en", "Study streak"},
      {"de-CH", "Lernserie"},         {"es", "Racha de estudio"},     {"nl-BE", "Leerreeks"},
      {"fr-CH", "Série de révision"}, {"pt-BR", "Série de révision"}, {"e", "Série de révision"},
      {"", "Série de révision"},      {"eN_gb", "Study streak"},
  };
  for (const auto& [code, title] : cases) {
    EXPECT_EQ(WidgetStrings::of(code).streakTitle, title) << '"' << code << '"';
  }
}

TEST(WidgetStrings, EveryLanguageHasSevenLettersAndOnePlaceholderPerFormat) {
  for (const auto* code : {"en", "de", "es", "nl", "fr"}) {
    const auto strings = WidgetStrings::of(code);
    for (const auto& format :
         {strings.daysFormat, strings.dayFormat, strings.sheetsFormat, strings.sheetFormat, strings.activeDaysFormat}) {
      // Equal first and last positions mean at most one placeholder. The next check is still
      // needed, because both searches return npos when there is none.
      EXPECT_EQ(format.find("%d"), format.rfind("%d")) << code << ": " << format;
      EXPECT_NE(format.find("%d"), std::string::npos) << code << ": " << format;
    }
    for (const auto& letter : strings.dayLetters) EXPECT_FALSE(letter.empty()) << code;
  }
  EXPECT_EQ(formatCount("%d/7 days", 4), "4/7 days");
  EXPECT_EQ(formatCount("%d Tage", -1), "-1 Tage");
}

}  // namespace
}  // namespace widgets

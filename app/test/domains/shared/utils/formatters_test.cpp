/*
 * Pins the exact text that the duration and date helpers produce for display. Inputs go through
 * static calls and the results are compared with literal strings. The table-driven tests stream
 * the input into the failure message, so a broken row names itself. The tests share no state, so a
 * row can be added or removed on its own.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/lib/domains/shared/utils/date_string_formatter.hpp"
#include "app/lib/domains/shared/utils/duration_formatting.hpp"

namespace quorvel {
namespace {

using namespace std::chrono_literals;

// Whole hours are dropped and fractions of a second are cut, not rounded: 1h 2min 3s is 3723 s,
// 3723 modulo 3600 leaves 123 s, hence 02:03. A negative duration reads as zero.
TEST(DurationFormattingTest, WritesMinutesAndSecondsWithinTheHour) {
  const struct {
    std::chrono::milliseconds duration;
    const char* expected;
  } cases[] = {
      {0ms, "00:00"},
      {59s, "00:59"},
      {59'999ms, "00:59"},
      {60s, "01:00"},
      {1h + 2min + 3s, "02:03"},
      {59min + 59s, "59:59"},
      {-5s, "00:00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DurationFormatting::toMinutesSeconds(c.duration), c.expected) << c.duration.count();
  }
}

// Month and day may have one digit, but the date must exist: 29 February passes in 2024, a leap
// year, and fails in 2023.
TEST(DateStringFormatterTest, FormatsTheLeadingDateInFrench) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"2024-03-04", "lundi 4 mars"},
      {"2024-02-29", "jeudi 29 févr."},
      {"2024-03-04T23:30:00+00:00", "lundi 4 mars"},  // the date as written, not shifted
      {"2024-03-04 08:15:00.123456", "lundi 4 mars"},
      {"2023-1-7", "samedi 7 janv."},
      {"", "Invalid date"},
      {"hier", "Invalid date"},
      {"2024-13-01", "Invalid date"},
      {"2023-02-29", "Invalid date"},
      {"2024/03/04", "Invalid date"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DateStringFormatter::toFormattedDateString(c.text), c.expected) << c.text;
  }
}

// The result can be longer than the input, since ß becomes two letters.
TEST(DateStringFormatterTest, CapitalizesTheFirstCharacterOnly) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"", ""},
      {"lundi 4 mars", "Lundi 4 mars"},
      {"été", "Été"},
      {"Déjà", "Déjà"},
      {"4 mars", "4 mars"},
      {"e\u0301t\u00E9", "E\u0301t\u00E9"},  // a letter with its combining accent
      {"\u00DFa", "SSa"},                     // full upper case
      {"\u01C6emal", "\u01C4emal"},
      {"\U0001F389 f\u00EAte", "\U0001F389 f\u00EAte"},
  };
  for (const auto& c : cases) EXPECT_EQ(DateStringFormatter::capitalize(c.text), c.expected) << c.text;
}

TEST(DateStringFormatterTest, RemovesTheTabledAccentsOnly) {
  EXPECT_EQ(DateStringFormatter::withoutAccents("Évian, où ça? Ñandú ÿ ý ð"), "Evian, ou ca? Nandu y y e");
  // Æ, œ and ß come through unchanged.
  EXPECT_EQ(DateStringFormatter::withoutAccents("Æsop œuvre ß"), "Æsop œuvre ß");
  EXPECT_EQ(DateStringFormatter::withoutAccents("ŠŽšžŸ"), "SZszY");
}

}  // namespace
}  // namespace quorvel

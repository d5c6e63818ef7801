/*
 * Compares formatted dates and numbers with exact strings per locale, so the expectations depend
 * on the locale data ICU carries. The date tests set the local zone to Paris while they run, which
 * gives the same local times on every machine.
 */
#include <gtest/gtest.h>

#include "toolkit/base/date_time.hpp"
#include "toolkit/base/local_zone.hpp"
#include "toolkit/l10n/date_format.hpp"
#include "toolkit/l10n/number_format.hpp"

namespace {

using tk::DateFormat;
using tk::DateTime;
using tk::Locale;
using tk::NumberFormat;

TEST(DateFormat, WritesPatternsAndSkeletonsInTheLocalesWords) {
  tk::LocalZone::Override paris("Europe/Paris");
  const auto monday = DateTime::local(2025, 3, 3, 14, 5);
  struct Case {
    const char* pattern;
    Locale locale;
    const char* expected;
  };
  // Skeletons and literal patterns go through the same constructor: "Hm" is turned into the
  // locale's own pattern, while "EEEE d MMM" keeps its order even in English.
  const std::vector<Case> cases = {
      {"EEEE d MMM", Locale("fr", "FR"), "lundi 3 mars"},
      {"EEEE d MMM", Locale("fr", "CH"), "lundi 3 mars"},
      {"EEEE d MMM", Locale("en"), "Monday 3 Mar"},
      {"EEEE d MMM", Locale("de"), "Montag 3 März"},
      {"Hm", Locale("fr", "FR"), "14:05"},
      {"Hm", Locale("en"), "14:05"},
      {"yyyy-MM-dd HH:mm", Locale("en"), "2025-03-03 14:05"},
      {"d", Locale("es"), "3"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DateFormat(c.pattern, c.locale).format(monday), c.expected) << c.pattern << " " << c.locale.toString();
  }
  EXPECT_EQ(DateFormat("Hm", Locale("fr", "FR")).pattern(), "HH:mm");
  EXPECT_EQ(DateFormat::skeleton("MMMMd", Locale("fr", "FR")).format(monday), "3 mars");
  EXPECT_THROW(DateFormat("EEEE ppp", Locale("en")), std::invalid_argument);
}

// A UTC value is written in UTC and a converted one in the local zone, so the zone belongs to the
// value and not to the format.
TEST(DateFormat, WritesEachValueInItsOwnRepresentation) {
  tk::LocalZone::Override paris("Europe/Paris");
  const auto noonUtc = DateTime::utc(2025, 7, 1, 12, 0);
  const DateFormat hm("Hm", Locale("fr", "FR"));
  EXPECT_EQ(hm.format(noonUtc), "12:00");
  EXPECT_EQ(hm.format(noonUtc.toLocal()), "14:00");  // summer time in Paris
  EXPECT_EQ(hm.format(DateTime::utc(2025, 1, 1, 12, 0).toLocal()), "13:00");
  EXPECT_EQ(DateFormat("xxx", Locale("en")).format(noonUtc.toLocal()), "+02:00");
}

TEST(NumberFormat, GroupsDigitsWithTheLocalesSymbols) {
  EXPECT_EQ(NumberFormat("#,##0", Locale("en")).format(1234567), "1,234,567");
  EXPECT_EQ(NumberFormat("#,##0", Locale("de")).format(1234567), "1.234.567");
  EXPECT_EQ(NumberFormat("#,##0", Locale("fr", "FR")).format(1234567), "1\u202f234\u202f567");
  // 3.25 is exact in binary and therefore a true tie: it goes to the even digit 2, where rounding
  // half up would give "3,3".
  EXPECT_EQ(NumberFormat("#,##0.0", Locale("fr", "FR")).format(3.25), "3,2");  // half-even
  // This is 2^53 + 1, which a double would round to ...992, so the value must stay an integer all
  // the way.
  EXPECT_EQ(NumberFormat("#,##0", Locale("en")).format(std::int64_t{9007199254740993}), "9,007,199,254,740,993");
  EXPECT_EQ(NumberFormat::decimal(Locale("nl")).format(1234.5), "1.234,5");
}

}  // namespace

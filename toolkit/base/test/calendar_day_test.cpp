/*
 * Checks CalendarDay against literal dates: which local day an instant falls on, when that day
 * starts, and the arithmetic, weekday and ISO text that need no zone. Several tests loop over a
 * table of a local Case struct. A zone is either passed explicitly, through zone(), or made the
 * device's zone for a scope with LocalZone::Override. The dates are chosen around clock changes,
 * where a local day lasts 23 or 25 hours and may not start at 00:00.
 */
#include "toolkit/base/calendar_day.hpp"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <climits>
#include <optional>
#include <stdexcept>
#include <string>

#include "toolkit/base/local_zone.hpp"

namespace tk {
namespace {

using namespace std::chrono_literals;

// Uses EXPECT because gtest's ASSERT macros need a function returning void; the name in the
// message tells which zone is missing.
const date::time_zone* zone(std::string_view name) {
  const auto* found = findZone(name);
  EXPECT_NE(found, nullptr) << name;
  return found;
}

// The text must carry a zone mark such as Z, as the value has to be UTC. If parsing fails, the
// failure is reported and 1970 stands in, so there is a value to return.
DateTime utcInstant(std::string_view text) {
  const auto value = DateTime::parse(text);
  EXPECT_TRUE(value && value->isUtc()) << text;
  return value.value_or(DateTime::utc(1970));
}

TEST(CalendarDayTest, LocalDayOfAnInstantDependsOnTheZone) {
  struct Case {
    const char* instant;
    const char* zone;
    CalendarDay expected;
  };
  for (const auto& [instant, zoneName, expected] : {
           // Paris is already at +02:00 here, so 23:30Z is 01:30 on the 31st, while New York at
           // -04:00 shows 19:30 on the 30th. The New York rows after that lie on either side of
           // local midnight, 04:00Z. On the 29th Paris is still at +01:00, so its midnight is
           // 23:00Z.
           Case{"2025-03-30T23:30:00Z", "Europe/Paris", {2025, 3, 31}},
           Case{"2025-03-30T23:30:00Z", "America/New_York", {2025, 3, 30}},
           Case{"2025-03-31T03:59:59.999999Z", "America/New_York", {2025, 3, 30}},
           Case{"2025-03-31T04:00:00Z", "America/New_York", {2025, 3, 31}},
           Case{"2025-03-29T22:59:59Z", "Europe/Paris", {2025, 3, 29}},
           Case{"2025-03-29T23:00:00Z", "Europe/Paris", {2025, 3, 30}},
           Case{"2025-01-01T05:00:00Z", "America/Los_Angeles", {2024, 12, 31}},
       }) {
    EXPECT_EQ(CalendarDay::ofLocal(utcInstant(instant), zone(zoneName)), expected) << instant << " " << zoneName;
  }
}

TEST(CalendarDayTest, DefaultZoneIsTheDevicesAndTheRepresentationDoesNotMatter) {
  const auto instant = utcInstant("2025-03-30T23:30:00Z");
  LocalZone::Override newYork{"America/New_York"};
  EXPECT_EQ(CalendarDay::ofLocal(instant), CalendarDay(2025, 3, 30));
  // The local form names the same moment as the UTC one, so the day must not change; the bare
  // instant on the next line must agree as well.
  EXPECT_EQ(CalendarDay::ofLocal(instant.toLocal()), CalendarDay(2025, 3, 30));
  EXPECT_EQ(CalendarDay::ofLocal(instant.instant()), CalendarDay(2025, 3, 30));
  // Takes effect while the first override is still in scope: the later one decides.
  LocalZone::Override paris{"Europe/Paris"};
  EXPECT_EQ(CalendarDay::ofLocal(instant), CalendarDay(2025, 3, 31));
}

TEST(CalendarDayTest, DaysAcrossDstNightsAreCalendarDays) {
  struct Case {
    const char* zone;
    CalendarDay from;
    CalendarDay to;
    int days;
    std::chrono::hours elapsed;
  };
  for (const auto& [zoneName, from, to, days, elapsed] : {
           // The spring day has 24 - 1 = 23 hours and the autumn day 24 + 1 = 25, yet each counts
           // as one day. The last row runs backwards over a spring change: -9 * 24 + 1 = -215
           // hours for -9 days.
           Case{"Europe/Paris", {2025, 3, 30}, {2025, 3, 31}, 1, 23h},
           Case{"Europe/Paris", {2025, 10, 26}, {2025, 10, 27}, 1, 25h},
           // Midnight to midnight is 31 days less an hour: elapsed / 24 h would say 30.
           Case{"Europe/Paris", {2025, 3, 1}, {2025, 4, 1}, 31, 31 * 24h - 1h},
           Case{"America/New_York", {2025, 3, 9}, {2025, 3, 10}, 1, 23h},
           Case{"America/New_York", {2025, 11, 2}, {2025, 11, 3}, 1, 25h},
           Case{"America/New_York", {2025, 3, 10}, {2025, 3, 1}, -9, -9 * 24h + 1h},
       }) {
    const auto* z = zone(zoneName);
    EXPECT_EQ(daysBetween(from, to), days) << zoneName << " " << from;
    EXPECT_EQ(from.daysUntil(to), days);
    EXPECT_EQ(to.startInstant(z).difference(from.startInstant(z)), elapsed) << zoneName << " " << from;
  }
}

TEST(CalendarDayTest, EveningBeforeAndNightAfterAreOneDayApart) {
  for (const char* zoneName : {"Europe/Paris", "America/New_York"}) {
    LocalZone::Override override{zoneName};
    const auto evening = DateTime::local(2025, 3, 29, 23, 30);
    const auto night = DateTime::local(2025, 3, 30, 0, 30);
    EXPECT_EQ(night.difference(evening), 1h);
    // One hour passes, but midnight lies in between. Dividing the elapsed time by 24 hours would
    // give 0.
    EXPECT_EQ(daysBetween(CalendarDay::ofLocal(evening), CalendarDay::ofLocal(night)), 1) << zoneName;
  }
}

TEST(CalendarDayTest, StartInstantIsTheFirstInstantOfTheLocalDay) {
  struct Case {
    const char* zone;
    CalendarDay day;
    const char* start;
  };
  for (const auto& [zoneName, day, start] : {
           // The 30th starts at +01:00, so at 23:00Z the day before; by the 31st Paris is at
           // +02:00 and the start moves to 22:00Z.
           Case{"Europe/Paris", {2025, 3, 30}, "2025-03-29T23:00:00.000Z"},
           Case{"Europe/Paris", {2025, 3, 31}, "2025-03-30T22:00:00.000Z"},
           Case{"America/New_York", {2025, 3, 9}, "2025-03-09T05:00:00.000Z"},
           Case{"America/New_York", {2025, 11, 3}, "2025-11-03T05:00:00.000Z"},
           // Clocks go from 00:00 to 01:00: the day starts at 01:00 -03.
           Case{"America/Santiago", {2025, 9, 7}, "2025-09-07T04:00:00.000Z"},
           Case{"America/Havana", {2025, 3, 9}, "2025-03-09T05:00:00.000Z"},
           // 00:00 happens twice: the first one.
           Case{"America/Havana", {2025, 11, 2}, "2025-11-02T04:00:00.000Z"},
       }) {
    const auto instant = day.startInstant(zone(zoneName));
    EXPECT_TRUE(instant.isUtc());
    EXPECT_EQ(instant.toIso8601String(), start) << zoneName << " " << day;
  }
}

TEST(CalendarDayTest, StartInstantsPartitionTheTimeLine) {
  // Every day of two years, in zones with gaps and repeats around midnight.
  for (const char* zoneName : {"Europe/Paris", "America/New_York", "America/Santiago", "America/Havana"}) {
    const auto* z = zone(zoneName);
    for (auto day = CalendarDay{2024, 1, 1}; day < CalendarDay{2026, 1, 1}; day = day.addDays(1)) {
      const auto start = day.startInstant(z);
      // Each start belongs to its own day and the microsecond before it to the previous day, so
      // the days neither overlap nor leave a hole. ASSERT stops at the first failure instead of
      // repeating it for up to 731 days per zone.
      ASSERT_EQ(CalendarDay::ofLocal(start, z), day) << zoneName;
      ASSERT_EQ(CalendarDay::ofLocal(start.subtract(1us), z), day.addDays(-1)) << zoneName;
    }
  }
}

TEST(CalendarDayTest, CalendarArithmetic) {
  // In a leap year, so the next day is the 29th. February 28 is day 31 + 28 = 59 of the year,
  // hence 59 days back is December 31.
  const CalendarDay day{2024, 2, 28};
  EXPECT_EQ(day.addDays(1), CalendarDay(2024, 2, 29));
  EXPECT_EQ(day.addDays(2), CalendarDay(2024, 3, 1));
  EXPECT_EQ(day.addDays(-59), CalendarDay(2023, 12, 31));
  EXPECT_EQ(day.addDays(366), CalendarDay(2025, 2, 28));
  EXPECT_EQ(day.addDays(366).daysUntil(day), -366);
  EXPECT_LT(day, day.addDays(1));
  // 32767 is the last year the type can hold, and a step past it must throw rather than wrap.
  // INT_MAX days checks the same for a huge step.
  EXPECT_THROW((void)CalendarDay(32767, 12, 31).addDays(1), std::out_of_range);
  EXPECT_THROW((void)day.addDays(INT_MAX), std::out_of_range);
}

TEST(CalendarDayTest, WeekdayAndStartOfWeek) {
  struct Case {
    CalendarDay day;
    int weekday;
    CalendarDay monday;
  };
  for (const auto& [day, weekday, monday] : {
           // Weekdays run from 1 for Monday to 7 for Sunday. Sunday the 30th therefore goes back
           // six days to the 24th, and January 1 goes back into the previous year.
           Case{{2025, 3, 31}, 1, {2025, 3, 31}},
           Case{{2025, 4, 2}, 3, {2025, 3, 31}},
           Case{{2025, 3, 30}, 7, {2025, 3, 24}},
           Case{{2025, 1, 1}, 3, {2024, 12, 30}},
       }) {
    EXPECT_EQ(day.weekday(), weekday) << day;
    EXPECT_EQ(day.startOfWeek(), monday) << day;
  }
}

TEST(CalendarDayTest, IsoTextRoundTrips) {
  struct Case {
    CalendarDay day;
    const char* text;
  };
  for (const auto& [day, text] : {
           // Years 0 to 9999 have four digits and no sign; others take a sign and six digits.
           Case{{2025, 3, 9}, "2025-03-09"},
           Case{{2024, 2, 29}, "2024-02-29"},
           Case{{0, 1, 1}, "0000-01-01"},
           Case{{12345, 6, 7}, "+012345-06-07"},
           Case{{-44, 3, 15}, "-000044-03-15"},
       }) {
    EXPECT_EQ(day.toIsoString(), text);
    EXPECT_EQ(CalendarDay::parse(text), day) << text;
  }
  // The parser takes just the form that is written: padded fields, a sign only with six year
  // digits, no negative zero, and nothing before or after.
  for (const char* text : {"", "2025-3-9", "2025-02-29", "2025-13-01", "2025-03-09T00:00", "2025/03/09", "+2025-03-09",
                           "-000000-01-01", "+99999-01-01", "2025-03-0x", " 2025-03-09"}) {
    EXPECT_EQ(CalendarDay::parse(text), std::nullopt) << text;
  }
}

TEST(CalendarDayTest, RejectsDatesThatDoNotExist) {
  // 257 is 256 + 1, so cut to 8 bits it would pass as month or day 1; the years 40000 and -40000
  // do not fit in 16 bits. The range has to be checked before the values are narrowed.
  const std::array<std::array<int, 3>, 9> cases{{{2025, 2, 29},
                                                 {2025, 4, 31},
                                                 {2025, 0, 1},
                                                 {2025, 13, 1},
                                                 {2025, 1, 0},
                                                 {2025, 257, 1},
                                                 {2025, 1, 257},
                                                 {40000, 1, 1},
                                                 {-40000, 1, 1}}};
  for (const auto& [y, m, d] : cases) {
    EXPECT_THROW(CalendarDay(y, m, d), std::invalid_argument) << y << "-" << m << "-" << d;
  }
  EXPECT_THROW(CalendarDay(date::sys_days{date::days{INT_MAX}}), std::invalid_argument);
}

}  // namespace
}  // namespace tk

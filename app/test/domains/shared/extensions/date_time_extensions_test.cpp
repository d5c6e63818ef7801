/*
 * Checks the calendar helpers that turn a moment into an hour of today, tomorrow or a coming
 * weekday, or into the start of its day. Results are compared as ISO texts in a fixed Paris time
 * zone, so they do not depend on the machine's own zone. The cases sit on month ends, a leap day,
 * the turn of the year and the clock changes, where adding a fixed number of hours could go wrong.
 */
#include "app/lib/domains/shared/extensions/date_time_extensions.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/base/local_zone.hpp"

namespace quorvel::date_time_extensions_test {
namespace {

using tk::DateTime;

struct DateTimeExtensionsTest : ::testing::Test {
  // As a member it is in force before the test body runs, so the local dates in the case tables
  // are already built in Paris time.
  tk::LocalZone::Override zone{"Europe/Paris"};
};

TEST_F(DateTimeExtensionsTest, DaysRollOverMonthsAndYearsAsTheCalendarDoes) {
  struct Case {
    DateTime from;
    const char* tomorrowAt20;
  };
  const std::vector<Case> cases{
      {DateTime::local(2025, 1, 31, 9, 15), "2025-02-01T20:00:00.000"},
      {DateTime::local(2025, 2, 28, 23, 59), "2025-03-01T20:00:00.000"},
      {DateTime::local(2024, 2, 28, 12), "2024-02-29T20:00:00.000"},
      {DateTime::local(2024, 12, 31, 0, 5), "2025-01-01T20:00:00.000"},
      // The day Paris goes to summer time has 23 hours: still the next day.
      {DateTime::local(2025, 3, 29, 21), "2025-03-30T20:00:00.000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DateTimeExtensions::tomorrowAtHour(c.from, 20).toIso8601String(), c.tomorrowAt20) << c.from;
  }
}

TEST_F(DateTimeExtensionsTest, TodayAndStartOfDayAreTheReceiversLocalDay) {
  // 23:30 UTC is already the next day in Paris.
  const auto lateUtc = DateTime::utc(2025, 3, 29, 23, 30);
  EXPECT_EQ(DateTimeExtensions::todayAtHour(lateUtc, 18).toIso8601String(), "2025-03-30T18:00:00.000");
  EXPECT_EQ(DateTimeExtensions::startOfDay(lateUtc).toIso8601String(), "2025-03-30T00:00:00.000");
  EXPECT_FALSE(DateTimeExtensions::startOfDay(lateUtc).isUtc());
  // Clocks go back during this day, so 23:59:59 is at +01:00 while midnight was still at +02:00.
  // The result must carry the offset of midnight, not that of the input.
  EXPECT_EQ(DateTimeExtensions::startOfDay(DateTime::local(2025, 10, 26, 23, 59, 59)).toIso8601WithOffset(),
            "2025-10-26T00:00:00.000+02:00");
}

TEST_F(DateTimeExtensionsTest, NextDayOfWeekIsAlwaysAfterToday) {
  struct Case {
    DateTime now;
    int weekday;
    const char* expected;
  };
  // Weekdays run from 1 for Monday to 7 for Sunday. Asking for today's weekday gives the date
  // seven days on, even if the hour is still to come. From Wednesday the 26th to Monday is five
  // days, hence the 31st.
  const std::vector<Case> cases{
      {DateTime::local(2025, 3, 30, 10), 7, "2025-04-06T11:00:00.000"},  // Sunday before 11:00: next week
      {DateTime::local(2025, 3, 30, 12), 7, "2025-04-06T11:00:00.000"},  // Sunday after 11:00
      {DateTime::local(2025, 3, 29, 22), 7, "2025-03-30T11:00:00.000"},  // Saturday: the next day
      {DateTime::local(2025, 3, 24, 8), 7, "2025-03-30T11:00:00.000"},   // Monday
      {DateTime::local(2025, 3, 26, 8), 1, "2025-03-31T11:00:00.000"},   // Wednesday to Monday
      {DateTime::local(2025, 12, 29, 8), 5, "2026-01-02T11:00:00.000"},  // across the year
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DateTimeExtensions::nextDayOfWeekAtHour(c.now, c.weekday, 11).toIso8601String(), c.expected) << c.now;
  }
}

}  // namespace
}  // namespace quorvel::date_time_extensions_test

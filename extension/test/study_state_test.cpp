/*
 * Checks how StudyState::make turns an optional snapshot, a moment and a zone-bound calendar into
 * what the widgets show. The streak status comes from the last active day, while weekStart
 * separately decides whether the week arrays apply, so one can be out of date without the other.
 * Both are judged by calendar days in the calendar's zone, which is why many cases sit next to
 * midnight or a clock change. The closing test exercises the calendar's own day arithmetic and its
 * strict day parser.
 */
#include "extension/study_state.hpp"

#include <gtest/gtest.h>

#include "extension/test/test_support.hpp"

namespace widgets {
namespace {

using testing::wallTime;

// Monday and Wednesday are the active days, and the default week is that of Monday 2025-03-24. The
// initializer is positional: swapping the two date strings in StudySnapshot would still compile
// but would feed each date to the wrong field.
StudySnapshot snapshotWith(std::string lastActiveDay, std::int64_t streak, std::string weekStart = "2025-03-24") {
  return StudySnapshot{"en",
                       "Ana",
                       streak,
                       std::move(lastActiveDay),
                       std::move(weekStart),
                       {true, false, true, false, false, false, false},
                       {30, 0, 45, 0, 0, 0, 0},
                       2};
}

// The device language defaults to French while snapshotWith uses English, so a test can tell which
// of the two chose the strings.
StudyState stateAt(const std::string& zone, const tk::DateTime& moment, const std::optional<StudySnapshot>& snapshot,
                   std::string_view deviceLanguage = "fr") {
  const StudyCalendar calendar{tk::findZone(zone)};
  return StudyState::make(snapshot, moment, calendar, deviceLanguage);
}

// storedStreak is what the snapshot holds, and streak is what the state must show after the status
// has been applied to it.
struct StreakCase {
  const char* why;
  std::string zone;
  tk::DateTime now;
  std::string lastActiveDay;
  std::int64_t storedStreak;
  StreakStatus status;
  std::int64_t streak;
};

// The difference in calendar days decides: 0 is done and shows at least 1, 1 is atRisk and shows
// the stored streak, and everything else listed is lost and shows 0. With a last day of 2025-03-25
// and now at 00:01 on the 27th, barely more than 24 hours have passed since that day ended, yet
// the difference is 2 and the streak is lost. A future day or text that is not exactly a day also
// counts as lost.
TEST(StudyState, TheStreakStatusFollowsTheCalendarDaysSinceTheLastActiveDay) {
  const std::string paris = "Europe/Paris";
  const std::vector<StreakCase> cases{
      {"today", paris, wallTime(paris, 2025, 3, 27, 10), "2025-03-27", 9, StreakStatus::done, 9},
      {"today with a zero streak shows at least 1", paris, wallTime(paris, 2025, 3, 27, 10), "2025-03-27", 0,
       StreakStatus::done, 1},
      {"yesterday keeps the stored streak", paris, wallTime(paris, 2025, 3, 27, 23, 59), "2025-03-26", 5,
       StreakStatus::atRisk, 5},
      {"the day before yesterday", paris, wallTime(paris, 2025, 3, 27, 0, 1), "2025-03-25", 5, StreakStatus::lost, 0},
      {"tomorrow (a clock set back)", paris, wallTime(paris, 2025, 3, 27, 10), "2025-03-28", 5, StreakStatus::lost, 0},
      {"unparseable", paris, wallTime(paris, 2025, 3, 27, 10), "27/03/2025", 5, StreakStatus::lost, 0},
      {"not a day", paris, wallTime(paris, 2025, 3, 27, 10), "2025-02-30", 5, StreakStatus::lost, 0},
      {"a time after the day", paris, wallTime(paris, 2025, 3, 27, 10), "2025-03-27T08:00:00Z", 5, StreakStatus::lost,
       0},
      {"empty", paris, wallTime(paris, 2025, 3, 27, 10), "", 5, StreakStatus::lost, 0},
      // The 23-hour day of the spring change: one calendar day, though less than 24 hours.
      {"across the spring change", paris, wallTime(paris, 2025, 3, 31, 0, 30), "2025-03-30", 5, StreakStatus::atRisk,
       5},
      {"on the spring change day", paris, wallTime(paris, 2025, 3, 30, 3, 30), "2025-03-29", 5, StreakStatus::atRisk,
       5},
      // The 25-hour day of the autumn change: two days back is still two days.
      {"across the autumn change", paris, wallTime(paris, 2025, 10, 27, 23, 30), "2025-10-25", 5, StreakStatus::lost,
       0},
      {"late on the autumn change day", paris, wallTime(paris, 2025, 10, 26, 23, 30), "2025-10-26", 5,
       StreakStatus::done, 5},
      // The day is the local one, not a UTC date: early morning far east of UTC is still today.
      {"a local day ahead of UTC", "Pacific/Auckland", wallTime("Pacific/Auckland", 2025, 3, 30, 0, 30), "2025-03-30",
       2, StreakStatus::done, 2},
      {"a local day behind UTC", "America/Los_Angeles", wallTime("America/Los_Angeles", 2025, 3, 29, 23, 30),
       "2025-03-29", 2, StreakStatus::done, 2},
      {"a zone whose day starts at 01:00", "America/Havana", wallTime("America/Havana", 2025, 3, 9, 1, 0), "2025-03-08",
       3, StreakStatus::atRisk, 3},
  };
  for (const auto& c : cases) {
    const auto state = stateAt(c.zone, c.now, snapshotWith(c.lastActiveDay, c.storedStreak));
    EXPECT_EQ(state.status, c.status) << c.why;
    EXPECT_EQ(state.streak, c.streak) << c.why;
  }
}

TEST(StudyState, WithoutASnapshotTheStateIsEmptyInTheDevicesLanguage) {
  // A regional tag such as de-CH has to find the German strings. The weekday and the hour come
  // from the moment alone, so they are filled in even without a snapshot.
  const auto state = stateAt("Europe/Paris", wallTime("Europe/Paris", 2025, 3, 30, 18), std::nullopt, "de-CH");
  EXPECT_EQ(state.status, StreakStatus::empty);
  EXPECT_EQ(state.streak, 0);
  EXPECT_EQ(state.activeDays, (std::array<bool, 7>{}));
  EXPECT_EQ(state.minutes, (std::array<std::int64_t, 7>{}));
  EXPECT_EQ(state.sheetCount, 0);
  EXPECT_EQ(state.firstName, "");
  EXPECT_EQ(state.strings.empty, "Öffne Quorvel zum Synchronisieren");
  EXPECT_EQ(state.todayIndex, 6) << "a Sunday";
  EXPECT_EQ(state.hour, 18);
}

TEST(StudyState, WeekArraysAreCutAndFilledToSevenDays) {
  const auto now = wallTime("Europe/Paris", 2025, 3, 27, 10);
  auto snapshot = snapshotWith("2025-03-27", 3);
  // Nine entries: the last two are true, so counting before the cut would give 5 active days where
  // 3 are expected.
  snapshot.activeDays = {true, true, false, true, false, false, false, true, true};
  snapshot.minutes = {10, 20, 30};
  const auto state = stateAt("Europe/Paris", now, snapshot);
  EXPECT_EQ(state.activeDays, (std::array<bool, 7>{true, true, false, true, false, false, false}));
  EXPECT_EQ(state.minutes, (std::array<std::int64_t, 7>{10, 20, 30, 0, 0, 0, 0}));
  EXPECT_EQ(state.activeDayCount(), 3);
  EXPECT_EQ(state.firstName, "Ana");
  EXPECT_EQ(state.sheetCount, 2);
  EXPECT_EQ(state.strings.today, "Today") << "the snapshot's language";

  // Now the short and the long array change places, which shows that each is fitted to seven on
  // its own.
  snapshot.activeDays = {true, true, true};
  snapshot.minutes = {5, 6, 7, 8, 9, 10, 11, 12, 13};
  const auto other = stateAt("Europe/Paris", now, snapshot);
  EXPECT_EQ(other.activeDays, (std::array<bool, 7>{true, true, true, false, false, false, false}));
  EXPECT_EQ(other.minutes, (std::array<std::int64_t, 7>{5, 6, 7, 8, 9, 10, 11}));
}

TEST(StudyState, AnotherWeeksSnapshotGivesAnEmptyWeekButKeepsTheStatus) {
  // Monday 2025-03-31 just after midnight: the snapshot still describes last week.
  const auto now = wallTime("Europe/Paris", 2025, 3, 31, 0, 5);
  // The week of now starts on 2025-03-31, not on 2025-03-24, so the arrays are dropped. The last
  // active day is still only yesterday, so the streak of 6 survives as atRisk.
  const auto state = stateAt("Europe/Paris", now, snapshotWith("2025-03-30", 6, "2025-03-24"));
  EXPECT_EQ(state.activeDays, (std::array<bool, 7>{}));
  EXPECT_EQ(state.minutes, (std::array<std::int64_t, 7>{}));
  EXPECT_EQ(state.status, StreakStatus::atRisk);
  EXPECT_EQ(state.streak, 6);
  EXPECT_EQ(state.todayIndex, 0);

  // weekStart must match in its exact written form. activeDays[0] is true in snapshotWith, so it
  // reveals whether the arrays were kept: a month without its zero or a leading blank gives an
  // empty week.
  for (const auto* weekStart : {"2025-03-31", "2025-3-31", " 2025-03-31"}) {
    const auto matched = stateAt("Europe/Paris", now, snapshotWith("2025-03-30", 6, weekStart));
    EXPECT_EQ(matched.activeDays[0], std::string_view{weekStart} == "2025-03-31") << weekStart;
  }
}

TEST(StudyState, TodayIndexAndHourAreTheMomentsInTheCalendarsZone) {
  // Each case holds the moment, the day index counted from Monday as 0 to Sunday as 6, and the
  // hour. 17:59 gives 17, so minutes are cut off and not rounded, which matters for wording that
  // changes at 18.
  const std::vector<std::tuple<tk::DateTime, int, int>> cases{
      {wallTime("Europe/Paris", 2025, 3, 24, 0, 0), 0, 0},     // Monday
      {wallTime("Europe/Paris", 2025, 3, 30, 17, 59), 6, 17},  // Sunday
      {wallTime("Europe/Paris", 2025, 3, 30, 18, 0), 6, 18},
      {tk::DateTime::utc(2025, 3, 30, 22, 30), 0, 0},  // 00:30 on Monday in Paris
  };
  for (const auto& [moment, todayIndex, hour] : cases) {
    const auto state = stateAt("Europe/Paris", moment, std::nullopt);
    EXPECT_EQ(state.todayIndex, todayIndex) << moment;
    EXPECT_EQ(state.hour, hour) << moment;
  }
}

TEST(StudyCalendar, DaysStartAfterAMidnightGapAndEveningsAreAtEighteen) {
  const StudyCalendar havana{tk::findZone("America/Havana")};
  const auto saturday = wallTime("America/Havana", 2025, 3, 8, 10);
  // Sunday 2025-03-09 begins at 01:00 (-04:00), 05:00 UTC.
  EXPECT_EQ(havana.nextMidnight(saturday), tk::DateTime::utc(2025, 3, 9, 5));
  // 12:00 UTC is 08:00 in Havana. Midnight was skipped that day, so the earliest moment of the day
  // is 01:00 local time.
  EXPECT_EQ(havana.startOfDay(tk::DateTime::utc(2025, 3, 9, 12)), tk::DateTime::utc(2025, 3, 9, 5));
  // 18:00 at -04:00 is 22:00 UTC. Adding 18 hours to the start of this day would give 23:00 UTC,
  // an hour late, so the evening has to be found by wall time.
  EXPECT_EQ(havana.eveningOf(tk::DateTime::utc(2025, 3, 9, 12)), tk::DateTime::utc(2025, 3, 9, 22));
  // Sunday closes the week that began six days earlier, and that Monday lies before the clock
  // change, at a different UTC offset.
  EXPECT_EQ(havana.mondayOfWeek(tk::DateTime::utc(2025, 3, 9, 12)), wallTime("America/Havana", 2025, 3, 3));
  // The autumn day repeats its first hour; the day starts at the first midnight.
  EXPECT_EQ(havana.startOfDay(tk::DateTime::utc(2025, 11, 2, 12)), tk::DateTime::utc(2025, 11, 2, 4));

  EXPECT_EQ(StudyCalendar::parseDay("2025-03-09"), tk::CalendarDay(2025, 3, 9));
  // The form is fixed at four, two and two digits joined by hyphens, with no sign or blank.
  // "2025-13-01" has that form but names no month, so the value is checked as well.
  for (const auto* bad : {"", "2025-3-9", "+02025-03-09", "2025-03-09 ", "2025/03/09", "2025-13-01"}) {
    EXPECT_EQ(StudyCalendar::parseDay(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace widgets

/*
 * Checks DateTime, a moment in microseconds together with a mark for UTC or local representation.
 * The tests go from building values out of fields and epoch counts, through local time,
 * comparison, arithmetic and range limits, to reading and writing ISO 8601 text. Local values look
 * up the zone when their fields are read, so tests with zone-dependent results hold a
 * LocalZone::Override while they build and read them. Many of the dates are the nights when clocks
 * change, where wall time and elapsed time part.
 */
#include "toolkit/base/date_time.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/base/local_zone.hpp"

namespace tk {
namespace {

using namespace std::chrono_literals;
using std::chrono::microseconds;

// 2025-03-30T14:05:09Z, as `date -u +%s` gives it.
constexpr std::int64_t kAnchorSeconds = 1'743'343'509;

TEST(DateTimeTest, UtcFieldsAndEpoch) {
  const auto value = DateTime::utc(2025, 3, 30, 14, 5, 9, 120, 7);
  EXPECT_TRUE(value.isUtc());
  // 120 milliseconds and 7 microseconds make 120'007 microseconds; the millisecond count on the
  // next line drops the 7.
  EXPECT_EQ(value.microsecondsSinceEpoch(), kAnchorSeconds * 1'000'000 + 120'007);
  EXPECT_EQ(value.millisecondsSinceEpoch(), kAnchorSeconds * 1'000 + 120);
  EXPECT_EQ(value.instant(), DateTime::Instant{std::chrono::seconds{kAnchorSeconds} + 120'007us});
  const std::vector<int> fields{value.year(),        value.month(),       value.day(),
                                value.hour(),        value.minute(),      value.second(),
                                value.millisecond(), value.microsecond(), value.weekday()};
  // The last two sevens differ in meaning: 7 microseconds, then weekday 7, a Sunday.
  EXPECT_EQ(fields, (std::vector<int>{2025, 3, 30, 14, 5, 9, 120, 7, 7}));
  EXPECT_EQ(value.timeZoneOffset(), 0s);
}

TEST(DateTimeTest, FieldsOutOfRangeCarryOver) {
  struct Case {
    std::vector<int> fields;
    const char* expected;
  };
  // Fills the missing time fields with 0, so that a row lists just the fields it needs; year,
  // month and day must be there.
  const auto make = [](const std::vector<int>& f) {
    return DateTime::utc(f[0], f[1], f[2], f.size() > 3 ? f[3] : 0, f.size() > 4 ? f[4] : 0, f.size() > 5 ? f[5] : 0,
                         f.size() > 6 ? f[6] : 0, f.size() > 7 ? f[7] : 0);
  };
  for (const auto& [fields, expected] : {
           // Month 13 is January of the next year, month 0 the December before, and month -11 lies
           // twelve months before month 1. Day 0 is the last day of the previous month, so it
           // depends on leap years: February 28 in 2025, February 29 in 2024.
           Case{{2025, 13, 1}, "2026-01-01T00:00:00.000Z"},
           Case{{2025, 0, 1}, "2024-12-01T00:00:00.000Z"},
           Case{{2025, -11, 1}, "2024-01-01T00:00:00.000Z"},
           Case{{2025, 3, 0}, "2025-02-28T00:00:00.000Z"},
           Case{{2024, 3, 0}, "2024-02-29T00:00:00.000Z"},
           Case{{2025, 1, 32}, "2025-02-01T00:00:00.000Z"},
           Case{{2025, 3, 30, 24}, "2025-03-31T00:00:00.000Z"},
           Case{{2025, 3, 30, 0, -1}, "2025-03-29T23:59:00.000Z"},
           Case{{2025, 3, 30, 0, 0, 0, 1500}, "2025-03-30T00:00:01.500Z"},
           Case{{2025, 3, 30, 0, 0, 0, 0, -1}, "2025-03-29T23:59:59.999999Z"},
       }) {
    EXPECT_EQ(make(fields).toIso8601String(), expected);
  }
}

TEST(DateTimeTest, InstantsBeforeTheEpochFloor) {
  // One microsecond before the epoch. Dividing -1 by 1000 with truncation would give millisecond
  // 0; flooring gives -1, and the fields within the second then stay positive, 999 and 999.
  const auto value = DateTime::fromMicrosecondsSinceEpoch(-1, true);
  EXPECT_EQ(value.millisecondsSinceEpoch(), -1);
  EXPECT_EQ(value.toIso8601String(), "1969-12-31T23:59:59.999999Z");
  EXPECT_EQ(value.millisecond(), 999);
  EXPECT_EQ(value.microsecond(), 999);
  EXPECT_EQ(DateTime::fromMillisecondsSinceEpoch(-1, true).toIso8601String(), "1969-12-31T23:59:59.999Z");
}

TEST(DateTimeTest, LocalWallTimeResolvesInTheCurrentZone) {
  struct Case {
    const char* zone;
    std::vector<int> wall;  // y, m, d, h, min
    const char* utc;
    const char* shown;
  };
  for (const auto& [zone, wall, utc, shown] : {
           // A skipped time is read with the offset from before the gap: 02:30 at +01:00 is
           // 01:30Z, which then shows as 03:30 at +02:00. New York and Santiago follow the same
           // rule: 02:30 at -05:00 is 07:30Z, and 00:30 at -04:00 is 04:30Z. For a repeated time
           // the earlier moment has the summer offset, so 02:30 at +02:00 is 00:30Z.
           Case{"Europe/Paris", {2025, 7, 1, 12, 0}, "2025-07-01T10:00:00.000Z", "2025-07-01T12:00:00.000"},
           Case{"Europe/Paris", {2025, 3, 30, 1, 30}, "2025-03-30T00:30:00.000Z", "2025-03-30T01:30:00.000"},
           // Skipped by the spring gap: moves forward by the hour.
           Case{"Europe/Paris", {2025, 3, 30, 2, 30}, "2025-03-30T01:30:00.000Z", "2025-03-30T03:30:00.000"},
           // Repeated in autumn: the earlier of the two.
           Case{"Europe/Paris", {2025, 10, 26, 2, 30}, "2025-10-26T00:30:00.000Z", "2025-10-26T02:30:00.000"},
           Case{"America/New_York", {2025, 1, 15, 9, 0}, "2025-01-15T14:00:00.000Z", "2025-01-15T09:00:00.000"},
           Case{"America/New_York", {2025, 3, 9, 2, 30}, "2025-03-09T07:30:00.000Z", "2025-03-09T03:30:00.000"},
           Case{"America/New_York", {2025, 11, 2, 1, 30}, "2025-11-02T05:30:00.000Z", "2025-11-02T01:30:00.000"},
           Case{"America/Santiago", {2025, 9, 7, 0, 30}, "2025-09-07T04:30:00.000Z", "2025-09-07T01:30:00.000"},
       }) {
    // Must come before local(), which turns the wall time into a moment using the current zone,
    // and must still hold when the text is made.
    LocalZone::Override override{zone};
    const auto value = DateTime::local(wall[0], wall[1], wall[2], wall[3], wall[4]);
    EXPECT_FALSE(value.isUtc());
    EXPECT_EQ(value.toUtc().toIso8601String(), utc) << zone << " " << shown;
    EXPECT_EQ(value.toIso8601String(), shown) << zone << " " << utc;
  }
}

TEST(DateTimeTest, LocalFieldsFollowTheCurrentZone) {
  const auto instant = DateTime::utc(2025, 3, 30, 23, 30);
  // Made outside both overrides on purpose: the fields below have to follow the zone in force when
  // they are read, not the one at creation.
  const auto local = instant.toLocal();
  {
    LocalZone::Override paris{"Europe/Paris"};
    // 23:30Z is 01:30 on Monday the 31st in Paris.
    EXPECT_EQ((std::vector{local.day(), local.hour(), local.weekday()}), (std::vector{31, 1, 1}));
    EXPECT_EQ(local.timeZoneOffset(), 2h);
    EXPECT_EQ((std::vector{instant.day(), instant.hour(), instant.weekday()}), (std::vector{30, 23, 7}));
  }
  {
    LocalZone::Override newYork{"America/New_York"};
    // The same object now shows 19:30 on Sunday the 30th.
    EXPECT_EQ((std::vector{local.day(), local.hour(), local.weekday()}), (std::vector{30, 19, 7}));
    EXPECT_EQ(local.timeZoneOffset(), -4h);
  }
}

TEST(DateTimeTest, EqualityKeepsTheRepresentationOrderIgnoresIt) {
  const auto utc = DateTime::utc(2025, 3, 30, 12);
  const auto local = utc.toLocal();
  // Equality compares the representation as well as the moment, so these differ although they name
  // the same moment.
  EXPECT_NE(utc, local);
  EXPECT_EQ(local.toUtc(), utc);
  EXPECT_TRUE(utc.isAtSameMomentAs(local));
  // The order looks at the moment alone. Two values can thus be equivalent without being equal,
  // which is why the ordering is weak.
  EXPECT_EQ(utc <=> local, std::weak_ordering::equivalent);

  // A single microsecond, the smallest step, must already decide the order, whatever the
  // representation of the two sides.
  const auto later = local.add(1us);
  EXPECT_TRUE(later > utc);
  EXPECT_TRUE(utc.isBefore(later));
  EXPECT_TRUE(later.isAfter(utc));
  EXPECT_FALSE(utc.isBefore(local));
  EXPECT_FALSE(utc.isAfter(local));
}

TEST(DateTimeTest, AddAndDifferenceAreElapsedTime) {
  LocalZone::Override paris{"Europe/Paris"};
  const auto noon = DateTime::local(2025, 3, 29, 12);
  // 24 hours across the spring night land at 13:00 on the wall clock.
  EXPECT_EQ(noon.add(24h).toIso8601String(), "2025-03-30T13:00:00.000");
  EXPECT_FALSE(noon.add(24h).isUtc());
  // The equality here also shows that add() and subtract() keep a local value local.
  EXPECT_EQ(noon.add(24h).subtract(24h), noon);
  // From midnight to midnight over the spring night 23 hours pass, and over the autumn night 25;
  // the sign follows the direction.
  EXPECT_EQ(DateTime::local(2025, 3, 31).difference(DateTime::local(2025, 3, 30)), 23h);
  EXPECT_EQ(DateTime::local(2025, 10, 27).difference(DateTime::local(2025, 10, 26)), 25h);
  EXPECT_EQ(DateTime::local(2025, 3, 30).difference(DateTime::local(2025, 3, 31)), -23h);
}

TEST(DateTimeTest, OutsideTheSupportedRangeThrows) {
  // The supported years are -30000 to 30000, both included, down to the last microsecond. The next
  // lines go just past either end.
  EXPECT_NO_THROW(DateTime::utc(30000, 12, 31, 23, 59, 59, 999, 999));
  EXPECT_NO_THROW(DateTime::utc(-30000, 1, 1));
  EXPECT_THROW(DateTime::utc(30001, 1, 1), std::out_of_range);
  EXPECT_THROW(DateTime::utc(-30000, 1, 1, 0, 0, 0, 0, -1), std::out_of_range);
  // INT_MAX days are nearly six million years, more than 64-bit microseconds can count, so the
  // check must not rely on a sum that has already overflowed.
  EXPECT_THROW(DateTime::utc(2025, 1, INT_MAX), std::out_of_range);
  EXPECT_THROW(DateTime::utc(INT_MAX, INT_MAX), std::out_of_range);
  EXPECT_THROW(DateTime::local(2025, 1, 1, INT_MAX), std::out_of_range);
  // Going from milliseconds to microseconds multiplies by 1000, which would overflow here.
  EXPECT_THROW(DateTime::fromMillisecondsSinceEpoch(INT64_MAX), std::out_of_range);
  EXPECT_THROW(DateTime::fromMicrosecondsSinceEpoch(INT64_MIN), std::out_of_range);
  EXPECT_THROW((void)DateTime::utc(2025).add(microseconds::max()), std::out_of_range);
  // The smallest value has no positive counterpart, so subtracting cannot simply be adding the
  // negated duration.
  EXPECT_THROW((void)DateTime::utc(2025).subtract(microseconds::min()), std::out_of_range);
}

TEST(DateTimeTest, FinerClocksAreFlooredToMicroseconds) {
  using Nanos = date::sys_time<std::chrono::nanoseconds>;
  // 1999 ns is floored to 1 microsecond, and -1 ns goes down to -1 rather than to 0.
  EXPECT_EQ(DateTime::fromInstant(Nanos{1999ns}, true).microsecondsSinceEpoch(), 1);
  EXPECT_EQ(DateTime::fromInstant(Nanos{-1ns}, true).microsecondsSinceEpoch(), -1);
  // A coarser clock, here whole days, converts without loss.
  EXPECT_EQ(DateTime::fromInstant(date::sys_days{date::year{2025} / 3 / 30}, true), DateTime::utc(2025, 3, 30));
}

TEST(DateTimeIso8601Test, ParsesTheAcceptedForms) {
  LocalZone::Override paris{"Europe/Paris"};
  struct Case {
    const char* text;
    const char* instant;
    bool isUtc;
  };
  for (const auto& [text, instant, isUtc] : {
           // Text without a zone mark is local: the bare date is midnight in Paris, 23:00Z the day
           // before. With Z or an offset the value is UTC and the offset is taken off, so
           // 14:05:09-05:30 becomes 19:35:09Z. Fraction digits after the sixth are cut, not
           // rounded: .123456789 gives .123456. A space or "t" may separate date and time, a comma
           // may start the fraction, and an offset may have seconds.
           Case{"2025-03-30", "2025-03-29T23:00:00.000Z", false},
           Case{"2025-03-30T14:05", "2025-03-30T12:05:00.000Z", false},
           Case{"2025-03-30t14:05:09", "2025-03-30T12:05:09.000Z", false},
           Case{"2025-03-30 14:05:09.5", "2025-03-30T12:05:09.500Z", false},
           Case{"2025-03-30T02:30", "2025-03-30T01:30:00.000Z", false},
           Case{"2025-03-30T14:05:09Z", "2025-03-30T14:05:09.000Z", true},
           Case{"2025-03-30T14:05:09.123456789Z", "2025-03-30T14:05:09.123456Z", true},
           Case{"2025-03-30T14:05:09,1234567z", "2025-03-30T14:05:09.123456Z", true},
           Case{"2025-03-30T14:05:09.000001Z", "2025-03-30T14:05:09.000001Z", true},
           Case{"2025-03-30T14:05Z", "2025-03-30T14:05:00.000Z", true},
           Case{"2025-03-30T14:05:09+02:00", "2025-03-30T12:05:09.000Z", true},
           Case{"2025-03-30T14:05:09+0200", "2025-03-30T12:05:09.000Z", true},
           Case{"2025-03-30T14:05:09+02", "2025-03-30T12:05:09.000Z", true},
           Case{"2025-03-30T14:05:09-05:30", "2025-03-30T19:35:09.000Z", true},
           Case{"2025-03-30T00:30:00+01:00", "2025-03-29T23:30:00.000Z", true},
           Case{"1900-06-01T12:09:21+00:09:21", "1900-06-01T12:00:00.000Z", true},
           Case{"+010000-01-01T00:00:00Z", "+010000-01-01T00:00:00.000Z", true},
           Case{"-000001-12-31T23:59:59.999Z", "-000001-12-31T23:59:59.999Z", true},
           Case{"0000-01-01T00:00:00Z", "0000-01-01T00:00:00.000Z", true},
       }) {
    const auto value = DateTime::parse(text);
    // ASSERT, because the lines below dereference the value.
    ASSERT_TRUE(value.has_value()) << text;
    EXPECT_EQ(value->toUtc().toIso8601String(), instant) << text;
    EXPECT_EQ(value->isUtc(), isUtc) << text;
  }
}

TEST(DateTimeIso8601Test, RejectsGarbage) {
  // Fields that carry over in utc() are refused in text: February 29 in 2025, hour 24, second 60.
  // A time needs its minutes, a bare date takes no Z, and a fraction has one to nine digits. A
  // signed year must have six digits, and +999999 has them but lies outside the supported range,
  // which gives nullopt here and not an exception.
  for (const char* text : {
           "",
           "x",
           "2025",
           "2025-03",
           "2025-3-30",
           "25-03-30",
           "20250330",
           " 2025-03-30",
           "2025-03-30 ",
           "2025-02-29",
           "2025-13-01",
           "2025-00-10",
           "2025-04-31",
           "2025-03-30Z",
           "2025-03-30T",
           "2025-03-30T14",
           "2025-03-30T1:05",
           "2025-03-30T14:5",
           "2025-03-30T24:00",
           "2025-03-30T12:60",
           "2025-03-30T12:00:60",
           "2025-03-30T12:00:00.",
           "2025-03-30T12:00:00.1234567890",
           "2025-03-30T12:00:00.12a",
           "2025-03-30T12:00:00+2",
           "2025-03-30T12:00:00+02:",
           "2025-03-30T12:00:00+02:0",
           "2025-03-30T12:00:00+24:00",
           "2025-03-30T12:00:00+02:60",
           "2025-03-30T12:00:00Zjunk",
           "2025-03-30T12:00:00ZZ",
           "2025-03-30X12:00",
           "-2025-03-30",
           "+2025-03-30",
           "-000000-01-01",
           "+999999-01-01T00:00:00Z",
           "-099999-01-01",
           "2025-03-30T12:00:00\n",
       }) {
    EXPECT_EQ(DateTime::parse(text), std::nullopt) << '"' << text << '"';
  }
  // The explicit length of 11 keeps the null character in the view; a plain C string would end
  // before it and parse as a valid date.
  EXPECT_EQ(DateTime::parse(std::string_view{"2025-03-30\0", 11}), std::nullopt);
}

TEST(DateTimeIso8601Test, FormatsWithMillisecondsAndMicrosecondsWhenPresent) {
  LocalZone::Override paris{"Europe/Paris"};
  struct Case {
    DateTime value;
    const char* expected;
  };
  for (const auto& [value, expected] : {
           // Milliseconds are written even when zero, microseconds only when they are not. A local
           // value ends without a mark, and years outside 0 to 9999 get a sign and six digits.
           Case{DateTime::utc(2025, 3, 30, 14, 5, 9, 120), "2025-03-30T14:05:09.120Z"},
           Case{DateTime::utc(2025, 3, 30, 14, 5, 9, 120, 7), "2025-03-30T14:05:09.120007Z"},
           Case{DateTime::utc(2025, 3, 30), "2025-03-30T00:00:00.000Z"},
           Case{DateTime::utc(2025, 3, 30, 12, 5, 9).toLocal(), "2025-03-30T14:05:09.000"},
           Case{DateTime::utc(2025, 3, 30, 0, 0, 0, 0, 1).toLocal(), "2025-03-30T01:00:00.000001"},
           Case{DateTime::utc(9999, 12, 31), "9999-12-31T00:00:00.000Z"},
           Case{DateTime::utc(10000, 1, 1), "+010000-01-01T00:00:00.000Z"},
           Case{DateTime::utc(0, 1, 1), "0000-01-01T00:00:00.000Z"},
           Case{DateTime::utc(-1, 1, 1), "-000001-01-01T00:00:00.000Z"},
       }) {
    EXPECT_EQ(value.toIso8601String(), expected);
  }
}

TEST(DateTimeIso8601Test, OwnOutputParsesBackToTheSameValue) {
  for (const char* zone : {"Europe/Paris", "America/New_York"}) {
    LocalZone::Override override{zone};
    for (const auto& utc : {
             // The values cover microseconds, a moment before the epoch, a year above 9999 and a
             // negative year. 05:30Z on November 2 is 01:30 in New York, a time that occurs twice;
             // it comes back unchanged because it is the earlier of the two.
             DateTime::utc(2025, 3, 30, 14, 5, 9, 120, 7),
             DateTime::utc(2025, 11, 2, 5, 30),
             DateTime::utc(1969, 12, 31, 23, 59, 59, 999, 999),
             DateTime::utc(12345, 6, 7, 8, 9, 10, 11),
             DateTime::utc(-250, 2, 3, 4, 5, 6, 0, 1),
         }) {
      for (const auto& value : {utc, utc.toLocal()}) {
        // Equality includes the representation, so local text has to come back as a local value.
        EXPECT_EQ(DateTime::parse(value.toIso8601String()), value) << zone << " " << value;
        const auto withOffset = DateTime::parse(value.toIso8601WithOffset());
        ASSERT_TRUE(withOffset.has_value()) << value.toIso8601WithOffset();
        // Text with an offset parses to a UTC value, so for local values just the moment can
        // match, not the whole value.
        EXPECT_TRUE(withOffset->isAtSameMomentAs(value)) << value.toIso8601WithOffset();
      }
    }
  }
}

TEST(DateTimeIso8601Test, WithOffsetShowsLocalWallTimeAndOffset) {
  struct Case {
    const char* zone;
    DateTime value;
    const char* expected;
  };
  for (const auto& [zone, value, expected] : {
           // The wall time of the current zone is written even for a UTC value, so the first row
           // shows 10:00Z as 12:00 with +02:00. In Etc/UTC the offset is spelled +00:00 instead of
           // Z. An offset gets seconds when it has any, as in the 1900 row: 12:00:00 plus 9
           // minutes 21 seconds.
           Case{"Europe/Paris", DateTime::utc(2025, 7, 1, 10), "2025-07-01T12:00:00.000+02:00"},
           Case{"Europe/Paris", DateTime::utc(2025, 1, 1, 10).toLocal(), "2025-01-01T11:00:00.000+01:00"},
           Case{"America/New_York", DateTime::utc(2025, 7, 1, 10, 0, 0, 0, 5), "2025-07-01T06:00:00.000005-04:00"},
           Case{"Asia/Kolkata", DateTime::utc(2025, 7, 1, 10), "2025-07-01T15:30:00.000+05:30"},
           Case{"Etc/UTC", DateTime::utc(2025, 7, 1, 10), "2025-07-01T10:00:00.000+00:00"},
           // Paris mean time, before standard offsets.
           Case{"Europe/Paris", DateTime::utc(1900, 6, 1, 12), "1900-06-01T12:09:21.000+00:09:21"},
       }) {
    LocalZone::Override override{zone};
    EXPECT_EQ(value.toIso8601WithOffset(), expected) << zone;
  }
}

}  // namespace
}  // namespace tk

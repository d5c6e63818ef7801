/*
 * Implements a calendar date without a time of day, held as a year_month_day that is checked on
 * construction. The constructors throw on a date that does not exist or lies outside the supported
 * years, while parse() reports the same through an empty optional. Arithmetic goes through the
 * count of days since 1970, and a time zone matters only when converting from or to an instant.
 */
#include "toolkit/base/calendar_day.hpp"

#include <fmt/format.h>

#include <cstdlib>
#include <ostream>
#include <stdexcept>

namespace tk {

namespace {

// The days date::year can hold; year_month_day silently wraps outside them.
constexpr auto kFirstDay = date::sys_days{date::year::min() / 1 / 1};
constexpr auto kLastDay = date::sys_days{date::year::max() / 12 / 31};

date::year_month_day fromDays(date::sys_days days) {
  if (days < kFirstDay || days > kLastDay) {
    throw std::invalid_argument{"CalendarDay: outside the years date::year can hold"};
  }
  return date::year_month_day{days};
}

date::year_month_day requireValid(date::year_month_day ymd) {
  if (!ymd.ok()) {
    throw std::invalid_argument{"CalendarDay: no such date"};
  }
  return ymd;
}

// date::year, month and day keep only their low bits, so check the ints first.
date::year_month_day fromFields(int year, int month, int day) {
  if (year < static_cast<int>(date::year::min()) || year > static_cast<int>(date::year::max()) || month < 1 ||
      month > 12 || day < 1 || day > 31) {
    // Month 0 and day 0 are never ok(), so bad fields fail the same check as a date such as 30
    // February: constructors throw and parse() returns nothing.
    return date::year_month_day{date::year{0}, date::month{0}, date::day{0}};
  }
  return date::year{year} / date::month{static_cast<unsigned>(month)} / date::day{static_cast<unsigned>(day)};
}

// Accepts digits only, so a second sign is refused. Empty text would give 0 and long text could
// overflow; parse() passes two to six digits, at most 999999.
std::optional<int> readNumber(std::string_view text) {
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

CalendarDay::CalendarDay(int year, int month, int day) : _ymd{requireValid(fromFields(year, month, day))} {}

CalendarDay::CalendarDay(date::year_month_day yearMonthDay) : _ymd{requireValid(yearMonthDay)} {}

CalendarDay::CalendarDay(date::sys_days days) : _ymd{fromDays(days)} {}

CalendarDay CalendarDay::ofLocal(const DateTime& value, const date::time_zone* zone) {
  return ofLocal(value.instant(), zone);
}

CalendarDay CalendarDay::ofLocal(DateTime::Instant instant, const date::time_zone* zone) {
  // Rounds down rather than towards zero, so one second before 1970 belongs to 31 December 1969.
  const auto local = date::floor<date::days>(zone->to_local(instant));
  // Reuses the local day count as a plain day number; no zone shift is applied again.
  return CalendarDay{date::sys_days{local.time_since_epoch()}};
}

std::optional<CalendarDay> CalendarDay::parse(std::string_view text) noexcept {
  // "YYYY-MM-DD" or "+YYYYYY-MM-DD" / "-YYYYYY-MM-DD".
  const bool signedYear = !text.empty() && (text.front() == '+' || text.front() == '-');
  const std::size_t yearEnd = signedYear ? 7 : 4;
  // The length is 10 without a sign and 13 with one. It is tested first, which keeps the two index
  // accesses in range.
  if (text.size() != yearEnd + 6 || text[yearEnd] != '-' || text[yearEnd + 3] != '-') {
    return std::nullopt;
  }
  auto year = readNumber(text.substr(signedYear ? 1 : 0, signedYear ? 6 : 4));
  const auto month = readNumber(text.substr(yearEnd + 1, 2));
  const auto day = readNumber(text.substr(yearEnd + 4, 2));
  if (!year || !month || !day) {
    return std::nullopt;
  }
  if (signedYear && text.front() == '-') {
    // Year zero has no negative form.
    if (*year == 0) {
      return std::nullopt;
    }
    *year = -*year;
  }
  const auto ymd = fromFields(*year, *month, *day);
  if (!ymd.ok()) {
    return std::nullopt;
  }
  return CalendarDay{ymd};
}

int CalendarDay::weekday() const { return static_cast<int>(date::weekday{sysDays()}.iso_encoding()); }

int CalendarDay::daysUntil(CalendarDay other) const { return (other.sysDays() - sysDays()).count(); }

CalendarDay CalendarDay::addDays(int days) const {
  // In int64, so that a huge count cannot overflow before the check.
  const std::int64_t target = std::int64_t{sysDays().time_since_epoch().count()} + days;
  // Also guarantees that the cast to int below cannot lose anything.
  if (target < kFirstDay.time_since_epoch().count() || target > kLastDay.time_since_epoch().count()) {
    throw std::out_of_range{"CalendarDay::addDays past the supported years"};
  }
  return CalendarDay{date::sys_days{date::days{static_cast<int>(target)}}};
}

// Weeks start on Monday, which is 1: a Wednesday (3) moves back two days and a Sunday (7) six.
CalendarDay CalendarDay::startOfWeek() const { return addDays(1 - weekday()); }

DateTime CalendarDay::startInstant(const date::time_zone* zone) const {
  const date::local_seconds midnight{sysDays().time_since_epoch()};
  // When the clock turns back over midnight, `first` holds the offset before the change. With +2 h
  // before and +1 h after, that gives 22:00 UTC instead of 23:00.
  const auto info = zone->get_info(midnight);
  if (info.result == date::local_info::nonexistent) {
    // Midnight falls in a gap: the day begins when the gap ends.
    return DateTime::fromInstant(info.second.begin, true);
  }
  // The earlier of two midnights when the clock turns back over it.
  return DateTime::fromInstant(date::sys_seconds{midnight.time_since_epoch()} - info.first.offset, true);
}

std::string CalendarDay::toIsoString() const {
  const int y = year();
  if (y >= 0 && y <= 9999) {
    return fmt::format("{:04}-{:02}-{:02}", y, month(), day());
  }
  // Years outside 0 to 9999 get a sign and six digits, the form parse() reads back: 12345 becomes
  // "+012345" and -5 becomes "-000005".
  return fmt::format("{}{:06}-{:02}-{:02}", y < 0 ? '-' : '+', std::abs(y), month(), day());
}

std::ostream& operator<<(std::ostream& out, CalendarDay day) { return out << day.toIsoString(); }

}  // namespace tk

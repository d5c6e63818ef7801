#pragma once

#include <date/date.h>
#include <date/tz.h>

#include <compare>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "toolkit/base/date_time.hpp"
#include "toolkit/base/local_zone.hpp"

namespace tk {

// A day on the calendar, with no time and no zone. Differences are counted in
// calendar days, so a 23-hour or 25-hour DST day still counts as one.
class CalendarDay {
 public:
  // Throws std::invalid_argument for a date that does not exist.
  CalendarDay(int year, int month, int day);
  explicit CalendarDay(date::year_month_day yearMonthDay);
  explicit CalendarDay(date::sys_days days);

  // The day an instant falls on in the zone (the device's zone by default).
  static CalendarDay ofLocal(const DateTime& value, const date::time_zone* zone = LocalZone::current());
  static CalendarDay ofLocal(DateTime::Instant instant, const date::time_zone* zone = LocalZone::current());

  // "YYYY-MM-DD", or a signed six-digit year for years outside 0..9999.
  static std::optional<CalendarDay> parse(std::string_view text) noexcept;

  [[nodiscard]] int year() const { return static_cast<int>(_ymd.year()); }
  [[nodiscard]] int month() const { return static_cast<int>(static_cast<unsigned>(_ymd.month())); }
  [[nodiscard]] int day() const { return static_cast<int>(static_cast<unsigned>(_ymd.day())); }
  [[nodiscard]] date::year_month_day yearMonthDay() const { return _ymd; }
  [[nodiscard]] date::sys_days sysDays() const { return date::sys_days{_ymd}; }

  // 1 = Monday ... 7 = Sunday.
  [[nodiscard]] int weekday() const;
  // other - this, in calendar days.
  [[nodiscard]] int daysUntil(CalendarDay other) const;
  // Throws std::out_of_range past the years date::year can hold.
  [[nodiscard]] CalendarDay addDays(int days) const;
  // The Monday of this day's week.
  [[nodiscard]] CalendarDay startOfWeek() const;

  // The first instant of this day in the zone, as a UTC value. When the
  // zone skips midnight that is the instant the gap ends.
  [[nodiscard]] DateTime startInstant(const date::time_zone* zone = LocalZone::current()) const;

  [[nodiscard]] std::string toIsoString() const;

  friend bool operator==(const CalendarDay&, const CalendarDay&) = default;
  friend std::strong_ordering operator<=>(const CalendarDay& a, const CalendarDay& b) {
    return a.sysDays().time_since_epoch().count() <=> b.sysDays().time_since_epoch().count();
  }

 private:
  date::year_month_day _ymd;
};

// to - from, in calendar days.
inline int daysBetween(CalendarDay from, CalendarDay to) { return from.daysUntil(to); }

std::ostream& operator<<(std::ostream& out, CalendarDay day);

}  // namespace tk

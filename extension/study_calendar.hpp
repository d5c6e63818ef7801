#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "toolkit/base/calendar_day.hpp"
#include "toolkit/base/date_time.hpp"

namespace widgets {

// The gregorian calendar of the widgets, Monday first, in the time zone it
// was created with (the device's at that moment), kept for its lifetime.
// Days are calendar days in that zone: a 23- or 25-hour day is still one day.
// It also reads and prints the snapshot's "yyyy-MM-dd" days.
class StudyCalendar {
 public:
  explicit StudyCalendar(const date::time_zone* zone);

  [[nodiscard]] const date::time_zone* zone() const { return _zone; }

  [[nodiscard]] tk::CalendarDay dayOf(const tk::DateTime& moment) const;
  // The first instant of the moment's day (after the gap when the zone
  // skips midnight).
  [[nodiscard]] tk::DateTime startOfDay(const tk::DateTime& moment) const;
  // The start of the Monday of the moment's week.
  [[nodiscard]] tk::DateTime mondayOfWeek(const tk::DateTime& moment) const;
  // The start of the day after the moment's day.
  [[nodiscard]] tk::DateTime nextMidnight(const tk::DateTime& moment) const;
  // 18:00 of the moment's day: the next existing time when 18:00 falls in a
  // gap, the first of two when it is repeated.
  [[nodiscard]] tk::DateTime eveningOf(const tk::DateTime& moment) const;
  // 0 to 23, in the zone.
  [[nodiscard]] int hour(const tk::DateTime& moment) const;
  // 0 for Monday to 6 for Sunday.
  [[nodiscard]] int weekdayIndex(const tk::DateTime& moment) const;

  // "yyyy-MM-dd" with four-digit year, two-digit month and day.
  [[nodiscard]] static std::string formatDay(tk::CalendarDay day);
  // Exactly "yyyy-MM-dd" naming an existing day; nullopt otherwise.
  [[nodiscard]] static std::optional<tk::CalendarDay> parseDay(std::string_view text);

 private:
  const date::time_zone* _zone;
};

}  // namespace widgets

#pragma once

#include "toolkit/base/date_time.hpp"

namespace quorvel {

// Calendar helpers on a date, all in local time (the device's zone). Results
// are local values; days roll over months and years as the calendar does.
class DateTimeExtensions {
 public:
  DateTimeExtensions() = delete;

  // The receiver's day at hour:00:00.
  static tk::DateTime todayAtHour(const tk::DateTime& date, int hour);
  // The day after the receiver's at hour:00:00.
  static tk::DateTime tomorrowAtHour(const tk::DateTime& date, int hour);
  // The first day strictly after the receiver's that falls on `weekday`
  // (1 Monday to 7 Sunday), at hour:00:00. The receiver is "now".
  static tk::DateTime nextDayOfWeekAtHour(const tk::DateTime& now, int weekday, int hour);
  // The receiver's day at 00:00:00.
  static tk::DateTime startOfDay(const tk::DateTime& date);
};

}  // namespace quorvel

/*
 * Turns a date into local time and rebuilds it from its calendar fields, so a UTC input counts as
 * the day it falls on in the device's zone.
 */
#include "app/lib/domains/shared/extensions/date_time_extensions.hpp"

namespace quorvel {

namespace {

// The local day `days` after the date's own, at hour:00:00.
tk::DateTime localDayAtHour(const tk::DateTime& date, int days, int hour) {
  const auto local = date.toLocal();
  return tk::DateTime::local(local.year(), local.month(), local.day() + days, hour);
}

}  // namespace

tk::DateTime DateTimeExtensions::todayAtHour(const tk::DateTime& date, int hour) {
  return localDayAtHour(date, 0, hour);
}

tk::DateTime DateTimeExtensions::tomorrowAtHour(const tk::DateTime& date, int hour) {
  return localDayAtHour(date, 1, hour);
}

tk::DateTime DateTimeExtensions::nextDayOfWeekAtHour(const tk::DateTime& now, int weekday, int hour) {
  int days = weekday - now.toLocal().weekday();
  // Today's own weekday gives 0 and moves a full week: on a Wednesday (3), weekday 3 gives 7 days
  // and weekday 1 gives -2 + 7 = 5.
  if (days <= 0) days += 7;
  return localDayAtHour(now, days, hour);
}

tk::DateTime DateTimeExtensions::startOfDay(const tk::DateTime& date) { return localDayAtHour(date, 0, 0); }

}  // namespace quorvel

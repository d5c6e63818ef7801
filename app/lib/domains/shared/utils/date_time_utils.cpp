/*
 * Compares calendar days, not elapsed hours: 3 March 23:59 against 4 March 00:01 counts as one
 * day, and a future date gives a negative count, hence false.
 */
#include "app/lib/domains/shared/utils/date_time_utils.hpp"

#include "app/lib/domains/shared/utils/clock_util.hpp"
#include "toolkit/base/calendar_day.hpp"

namespace quorvel {

bool DateTimeUtils::isAtLeastOneDayAfter(const tk::DateTime& date) {
  const tk::CalendarDay day(date.year(), date.month(), date.day());
  return day.daysUntil(tk::CalendarDay::ofLocal(ClockUtil::nowUtc())) >= 1;
}

}  // namespace quorvel

#pragma once

#include "toolkit/base/date_time.hpp"

namespace quorvel {

class DateTimeUtils {
 public:
  DateTimeUtils() = delete;

  // True when today (on the loop's clock, in the device's zone) is a later
  // calendar day than the day of `date` (its own year, month and day).
  // Counted in calendar days, so the day after a 23-hour daylight-saving day
  // is one day after it.
  static bool isAtLeastOneDayAfter(const tk::DateTime& date);
};

}  // namespace quorvel

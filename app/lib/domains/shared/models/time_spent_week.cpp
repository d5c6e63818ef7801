/*
 * Reads, writes and renews one week of study minutes. Reading brings the list to exactly seven
 * entries, and rollover compares calendar days to decide whether the stored week still counts.
 */
#include "app/lib/domains/shared/models/time_spent_week.hpp"

#include <cmath>
#include <limits>

#include "app/lib/domains/shared/utils/clock_util.hpp"
#include "app/lib/domains/shared/utils/plain_json.hpp"
#include "toolkit/base/calendar_day.hpp"

namespace quorvel {

// Goes through the calendar day rather than subtracting hours, so a clock change during the week
// cannot shift the result off midnight.
tk::DateTime TimeSpentWeek::_mondayOf(const tk::DateTime& date) {
  const auto monday = tk::CalendarDay::ofLocal(date).startOfWeek();
  return tk::DateTime::local(monday.year(), monday.month(), monday.day());
}

TimeSpentWeek TimeSpentWeek::emptyForWeek(const tk::DateTime& date) {
  return {_mondayOf(date), std::vector<std::int64_t>(7, 0)};
}

TimeSpentWeek TimeSpentWeek::fromJson(const Json& json) {
  std::vector<std::int64_t> minutes;
  if (const Json& list = PlainJson::field(json, "minutes"); !list.is_null()) {
    if (!list.is_array()) PlainJson::fail("minutes", "List<dynamic>?", list);
    for (const Json& value : list) {
      // Whole numbers skip the double below, which would round values above 2^53.
      if (PlainJson::isWholeNumber(value)) {
        minutes.push_back(PlainJson::asWholeNumber(value));
      } else if (value.is_number()) {
        // Truncated toward zero; beyond what 64 bits hold, clamped.
        const double number = std::trunc(value.get<double>());
        // Casting a double outside the 64-bit range is undefined, so both ends are compared before
        // the cast. In range, 12.9 gives 12 and -1.5 gives -1.
        constexpr double kLimit = 9.2233720368547748e18;
        minutes.push_back(number >= kLimit    ? std::numeric_limits<std::int64_t>::max()
                          : number <= -kLimit ? std::numeric_limits<std::int64_t>::min()
                                              : static_cast<std::int64_t>(number));
      } else {
        PlainJson::fail("minutes", "num", value);
      }
    }
  }
  // Every element is checked; only the first seven are kept.
  minutes.resize(7, 0);
  auto weekStart = PlainJson::parseDate(PlainJson::string(json, "week_start"));
  return {weekStart, std::move(minutes)};
}

Json TimeSpentWeek::toJson() const {
  Json json = Json::object();
  json["week_start"] = tk::CalendarDay::ofLocal(_weekStart).toIsoString() + "T00:00:00.000";
  json["minutes"] = _minutes;
  return json;
}

TimeSpentWeek TimeSpentWeek::rolledOverIfNeeded(std::optional<tk::DateTime> at) const {
  const tk::DateTime when = at ? *at : ClockUtil::nowLocal();
  // Compares the stored day with the Monday of `when`, so a stored start on another weekday never
  // matches and yields an empty week.
  if (tk::CalendarDay::ofLocal(_weekStart) == tk::CalendarDay::ofLocal(when).startOfWeek()) return *this;
  return emptyForWeek(when);
}

}  // namespace quorvel

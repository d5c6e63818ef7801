#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app/lib/domains/shared/contracts/json_serializable.hpp"
#include "toolkit/base/date_time.hpp"

namespace quorvel {

// Minutes studied per weekday of one week, Monday first.
class TimeSpentWeek {
 public:
  TimeSpentWeek(tk::DateTime weekStart, std::vector<std::int64_t> minutes)
      : _weekStart(weekStart), _minutes(std::move(minutes)) {}

  // The week of `date` (local calendar) with seven zeros.
  static TimeSpentWeek emptyForWeek(const tk::DateTime& date);

  // `minutes` may be absent or short (padded with zeros) or long (cut to
  // seven); numbers are truncated toward zero. `week_start` is required
  // ISO-8601 (a bare date is local midnight).
  static TimeSpentWeek fromJson(const Json& json);
  // `week_start` as the local midnight of its calendar day, "YYYY-MM-DDT00:00:00.000".
  [[nodiscard]] Json toJson() const;

  // This week when `at` (now by default) falls in it, else an empty week for `at`.
  [[nodiscard]] TimeSpentWeek rolledOverIfNeeded(std::optional<tk::DateTime> at = std::nullopt) const;

  // Local midnight of the week's Monday.
  [[nodiscard]] const tk::DateTime& weekStart() const { return _weekStart; }
  [[nodiscard]] const std::vector<std::int64_t>& minutes() const { return _minutes; }

 private:
  // The local midnight of the Monday of `date`'s local calendar week.
  static tk::DateTime _mondayOf(const tk::DateTime& date);

  tk::DateTime _weekStart;
  std::vector<std::int64_t> _minutes;
};

}  // namespace quorvel

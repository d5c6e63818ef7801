#pragma once

#include <cstdint>
#include <vector>

#include "app/lib/domains/shared/contracts/json_serializable.hpp"
#include "app/lib/domains/shared/contracts/translator.hpp"
#include "app/lib/domains/shared/models/learning_day.hpp"

namespace quorvel {

// The learning-days week grid of a profile: Monday to Sunday when the app
// builds it. Its JSON is camel case: {days: [{title, learningDate}]}.
class LearningDays {
 public:
  explicit LearningDays(std::vector<LearningDay> days) : _days(std::move(days)) {}

  // Seven undated days titled days_mon ... days_sun, translated.
  static LearningDays emptyLearningDays(const Translator& translate = keyAsText);

  // `days` must be a list and each day's `title` a text; `learningDate` is
  // optional ISO-8601 text.
  static LearningDays fromJson(const Json& json);
  // Each `learningDate` in the stored value's own form, or null.
  [[nodiscard]] Json toJson() const;

  [[nodiscard]] const std::vector<LearningDay>& days() const { return _days; }

  // The grid marked for a streak on `now`'s day: today and the streak's
  // previous days within the current week carry their dates; days after
  // today and days of earlier weeks lose theirs; another dated day of this
  // week keeps its date. Days are local calendar days, so a daylight-saving
  // change never shifts a date (a date cached in UTC counts on its local day).
  [[nodiscard]] LearningDays syncWeekGridWithStreak(std::int64_t streak, const tk::DateTime& now) const;

 private:
  std::vector<LearningDay> _days;
};

}  // namespace quorvel

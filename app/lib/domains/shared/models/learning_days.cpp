/*
 * Builds, stores and reads the week grid, and dates its days to show a streak. A grid starts
 * undated or comes from JSON; syncWeekGridWithStreak then returns a new grid and leaves its own
 * object unchanged. The sync goes by position, so the list has to start on Monday for the dates to
 * match the titles.
 */
#include "app/lib/domains/shared/models/learning_days.hpp"

#include <algorithm>
#include <array>

#include "app/lib/domains/shared/utils/plain_json.hpp"
#include "toolkit/base/calendar_day.hpp"

namespace quorvel {

namespace {

tk::DateTime localMidnight(const tk::CalendarDay& day) {
  return tk::DateTime::local(day.year(), day.month(), day.day());
}

}  // namespace

LearningDays LearningDays::emptyLearningDays(const Translator& translate) {
  constexpr std::array<std::string_view, 7> kKeys{"days_mon", "days_tue", "days_wed", "days_thu",
                                                  "days_fri", "days_sat", "days_sun"};
  std::vector<LearningDay> days;
  for (auto key : kKeys) days.emplace_back(translate(key));
  return LearningDays(std::move(days));
}

LearningDays LearningDays::fromJson(const Json& json) {
  std::vector<LearningDay> days;
  for (const Json& day : PlainJson::list(json, "days")) {
    auto title = PlainJson::string(day, "title");
    days.emplace_back(std::move(title), PlainJson::optionalDate(day, "learningDate"));
  }
  return LearningDays(std::move(days));
}

Json LearningDays::toJson() const {
  Json days = Json::array();
  for (const auto& day : _days) {
    Json entry = Json::object();
    entry["title"] = day.title();
    entry["learningDate"] = day.learningDate() ? Json(day.learningDate()->toIso8601String()) : Json(nullptr);
    days.push_back(std::move(entry));
  }
  Json json = Json::object();
  json["days"] = std::move(days);
  return json;
}

LearningDays LearningDays::syncWeekGridWithStreak(std::int64_t streak, const tk::DateTime& now) const {
  // The index and Monday both come from the same local day: on a Wednesday todayIndex is 2 and
  // Monday is today minus two days.
  const tk::CalendarDay today = tk::CalendarDay::ofLocal(now);
  const int todayIndex = today.weekday() - 1;
  // A grid with no entry for today is returned as it is, which keeps the index todayIndex - i in
  // range further down.
  if (_days.empty() || todayIndex >= static_cast<int>(_days.size())) return *this;
  const tk::CalendarDay monday = today.addDays(-todayIndex);

  std::vector<LearningDay> days = _days;
  for (int i = 0; i < static_cast<int>(days.size()); ++i) {
    const auto& date = days[static_cast<std::size_t>(i)].learningDate();
    if (!date) continue;
    const bool afterToday = i > todayIndex;
    const bool beforeThisWeek = tk::CalendarDay::ofLocal(*date) < monday;
    if (afterToday || beforeThisWeek)
      days[static_cast<std::size_t>(i)] = LearningDay(days[static_cast<std::size_t>(i)].title());
  }
  // A streak of zero or less still marks today. A streak of 5 on a Wednesday dates Wednesday,
  // Tuesday and Monday, then stops at the start of the grid.
  const std::int64_t marked = std::max<std::int64_t>(streak, 1);
  for (int i = 0; i < marked && i <= todayIndex; ++i) {
    auto& day = days[static_cast<std::size_t>(todayIndex - i)];
    day = LearningDay(day.title(), localMidnight(today.addDays(-i)));
  }
  return LearningDays(std::move(days));
}

}  // namespace quorvel

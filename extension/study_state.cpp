/*
 * Turns the stored snapshot and a moment into the values a widget draws. The calendar gives
 * weekday and hour, the whole days between the last study day and today give the status, and the
 * week's arrays are taken over only for today's own week. activeDayCount and todayMinutes then
 * read the finished state.
 */
#include "extension/study_state.hpp"

#include <algorithm>

namespace widgets {

StudyState StudyState::make(const std::optional<StudySnapshot>& snapshot, const tk::DateTime& moment,
                            const StudyCalendar& calendar, std::string_view deviceLanguage) {
  StudyState state;
  state.todayIndex = calendar.weekdayIndex(moment);
  state.hour = calendar.hour(moment);
  if (!snapshot) {
    state.status = StreakStatus::empty;
    state.strings = WidgetStrings::of(deviceLanguage);
    return state;
  }
  state.strings = WidgetStrings::of(snapshot->lang);

  const auto today = calendar.dayOf(moment);
  const auto lastActive = StudyCalendar::parseDay(snapshot->lastActiveDay);
  // An unreadable day leaves delta empty, which equals neither 0 nor 1, so it ends in the lost
  // branch.
  const auto delta = lastActive ? std::optional{lastActive->daysUntil(today)} : std::nullopt;
  if (delta == 0) {
    state.status = StreakStatus::done;
    // Study today counts as at least one day, even if the snapshot says 0.
    state.streak = std::max<std::int64_t>(snapshot->streak, 1);
  } else if (delta == 1) {
    state.status = StreakStatus::atRisk;
    state.streak = snapshot->streak;
  } else {
    // Two days or more, a last day after today (a clock set back), or no day at all.
    state.status = StreakStatus::lost;
    state.streak = 0;
  }

  // Another week's arrays describe nothing of this one; the status above stands.
  if (StudyCalendar::formatDay(today.startOfWeek()) == snapshot->weekStart) {
    for (std::size_t i = 0; i < 7; ++i) {
      // Either array may be shorter than seven; a missing day reads as inactive with 0 minutes.
      state.activeDays[i] = i < snapshot->activeDays.size() && snapshot->activeDays[i];
      state.minutes[i] = i < snapshot->minutes.size() ? snapshot->minutes[i] : 0;
    }
  }
  state.firstName = snapshot->firstName;
  state.sheetCount = snapshot->sheetCount;
  return state;
}

int StudyState::activeDayCount() const {
  return static_cast<int>(std::count(activeDays.begin(), activeDays.end(), true));
}

std::int64_t StudyState::todayMinutes() const {
  return todayIndex >= 0 && todayIndex < 7 ? minutes[static_cast<std::size_t>(todayIndex)] : 0;
}

}  // namespace widgets

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "extension/streak_status.hpp"
#include "extension/study_calendar.hpp"
#include "extension/study_snapshot.hpp"
#include "extension/widget_strings.hpp"

namespace widgets {

// What a widget shows at one moment.
struct StudyState {
  StreakStatus status = StreakStatus::empty;
  // The streak to display, not always the snapshot's.
  std::int64_t streak = 0;
  // Monday first.
  std::array<bool, 7> activeDays{};
  std::array<std::int64_t, 7> minutes{};
  // The moment's weekday: 0 for Monday to 6 for Sunday.
  int todayIndex = 0;
  std::int64_t sheetCount = 0;
  std::string firstName;
  WidgetStrings strings;
  // 0 to 23: from 18 the at-risk status takes its evening wording.
  int hour = 0;

  // The state at `moment` from the snapshot, if any. `deviceLanguage` gives
  // the texts when there is no snapshot. The streak status compares
  // calendar days in the calendar's zone: lastActiveDay is a local day, not
  // an instant.
  static StudyState make(const std::optional<StudySnapshot>& snapshot, const tk::DateTime& moment,
                         const StudyCalendar& calendar, std::string_view deviceLanguage);

  // The number of active days of the week, 0 to 7.
  [[nodiscard]] int activeDayCount() const;
  // Today's minutes; 0 should todayIndex ever lie outside the week.
  [[nodiscard]] std::int64_t todayMinutes() const;
};

}  // namespace widgets

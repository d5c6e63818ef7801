/*
 * Prints an entry as one line, joining both lists with commas and showing the date in the zone
 * that is local at the call, not one kept in the entry.
 */
#include "extension/study_entry.hpp"

#include <fmt/format.h>

namespace widgets {

std::string StudyEntry::debugDescription() const {
  return fmt::format("{} status={} streak={} todayIndex={} hour={} activeDays=[{}] minutes=[{}] sheets={} name=\"{}\"",
                     date.toLocal().toIso8601WithOffset(), streakStatusName(state.status), state.streak,
                     state.todayIndex, state.hour, fmt::join(state.activeDays, ","), fmt::join(state.minutes, ","),
                     state.sheetCount, state.firstName);
}

}  // namespace widgets

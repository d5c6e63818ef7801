/*
 * Answers calendar questions about a moment by finding its local day in one fixed zone, moving by
 * whole days and turning the result back into an instant. Counting days instead of adding 24 hours
 * keeps midnights right when the clocks change. The evening and the hour are worked out on local
 * time directly, since they need a time of day.
 */
#include "extension/study_calendar.hpp"

#include <chrono>
#include <stdexcept>

namespace widgets {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

StudyCalendar::StudyCalendar(const date::time_zone* zone) : _zone{zone} {
  // Refusing null here lets the other methods dereference the zone without a test.
  if (_zone == nullptr) throw std::invalid_argument{"StudyCalendar needs a time zone"};
}

tk::CalendarDay StudyCalendar::dayOf(const tk::DateTime& moment) const {
  return tk::CalendarDay::ofLocal(moment, _zone);
}

tk::DateTime StudyCalendar::startOfDay(const tk::DateTime& moment) const { return dayOf(moment).startInstant(_zone); }

tk::DateTime StudyCalendar::mondayOfWeek(const tk::DateTime& moment) const {
  return dayOf(moment).startOfWeek().startInstant(_zone);
}

tk::DateTime StudyCalendar::nextMidnight(const tk::DateTime& moment) const {
  return dayOf(moment).addDays(1).startInstant(_zone);
}

tk::DateTime StudyCalendar::eveningOf(const tk::DateTime& moment) const {
  const date::local_seconds evening{dayOf(moment).sysDays().time_since_epoch() + std::chrono::hours{18}};
  const auto info = _zone->get_info(evening);
  if (info.result == date::local_info::nonexistent) {
    // The clock jumps over 18:00: the first existing moment is the jump itself.
    return tk::DateTime::fromInstant(info.second.begin, true);
  }
  // The first offset serves a unique time and the earlier of two repeated ones alike. At an offset
  // of two hours, 18:00 becomes 16:00 UTC.
  return tk::DateTime::fromInstant(date::sys_seconds{evening.time_since_epoch()} - info.first.offset, true);
}

int StudyCalendar::hour(const tk::DateTime& moment) const {
  const auto local = _zone->to_local(moment.instant());
  // floor rounds down before 1970 too: one second before the local epoch belongs to the previous
  // day and gives hour 23.
  const auto sinceMidnight = local - date::floor<date::days>(local);
  return static_cast<int>(std::chrono::duration_cast<std::chrono::hours>(sinceMidnight).count());
}

int StudyCalendar::weekdayIndex(const tk::DateTime& moment) const { return dayOf(moment).weekday() - 1; }

std::string StudyCalendar::formatDay(tk::CalendarDay day) { return day.toIsoString(); }

// The length test runs first, so the first character is not read from an empty text.
std::optional<tk::CalendarDay> StudyCalendar::parseDay(std::string_view text) {
  // Only the form the app writes; CalendarDay::parse also takes signed six-digit years.
  if (text.size() != 10 || !isDigit(text[0])) return std::nullopt;
  return tk::CalendarDay::parse(text);
}

}  // namespace widgets

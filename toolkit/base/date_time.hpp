#pragma once

#include <date/tz.h>

#include <chrono>
#include <compare>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace tk {

// An immutable instant with microsecond precision that remembers whether it
// is meant as UTC or as local time. Local values show their fields in
// LocalZone::current() at the time of each call.
//
// Supported instants lie within the UTC years -30000 to 30000; factories
// throw std::out_of_range outside them, parse() returns nullopt.
class DateTime {
 public:
  using Instant = date::sys_time<std::chrono::microseconds>;

  // Fields out of their usual range carry over (month 13 is January of the
  // next year, day 0 the last day of the previous month).
  static DateTime utc(int year, int month = 1, int day = 1, int hour = 0, int minute = 0, int second = 0,
                      int millisecond = 0, int microsecond = 0);
  // Wall time in the current zone. A wall time skipped by a DST gap moves
  // forward by the gap; a repeated one takes the earlier instant.
  static DateTime local(int year, int month = 1, int day = 1, int hour = 0, int minute = 0, int second = 0,
                        int millisecond = 0, int microsecond = 0);

  // Finer precision (a system_clock reading) is floored to microseconds.
  template <typename Duration>
  static DateTime fromInstant(date::sys_time<Duration> instant, bool isUtc) {
    return checked(date::floor<std::chrono::microseconds>(instant), isUtc);
  }
  static DateTime fromMillisecondsSinceEpoch(std::int64_t milliseconds, bool isUtc = false);
  static DateTime fromMicrosecondsSinceEpoch(std::int64_t microseconds, bool isUtc = false);

  // ISO-8601: "YYYY-MM-DD", optionally followed by 'T' (or 't', or a space)
  // and "HH:MM", ":SS", ".fraction" (1 to 9 digits, cut to microseconds),
  // then "Z" or an offset "+HH:MM", "+HHMM", "+HH" (or "+HH:MM:SS", which
  // toIso8601WithOffset writes for historical offsets). Years outside 0..9999
  // are written with a sign and six digits. With a zone the result is UTC;
  // without one it is local wall time in the current zone.
  static std::optional<DateTime> parse(std::string_view text) noexcept;

  [[nodiscard]] Instant instant() const { return _instant; }
  [[nodiscard]] bool isUtc() const { return _isUtc; }
  // Floored, so a negative instant with a fraction gives the millisecond before.
  [[nodiscard]] std::int64_t millisecondsSinceEpoch() const;
  [[nodiscard]] std::int64_t microsecondsSinceEpoch() const;

  // Fields in the value's own representation: UTC for UTC values, local
  // wall time for local ones.
  [[nodiscard]] int year() const;
  [[nodiscard]] int month() const;
  [[nodiscard]] int day() const;
  [[nodiscard]] int hour() const;
  [[nodiscard]] int minute() const;
  [[nodiscard]] int second() const;
  [[nodiscard]] int millisecond() const;
  [[nodiscard]] int microsecond() const;
  // 1 = Monday ... 7 = Sunday.
  [[nodiscard]] int weekday() const;
  // Zero for UTC values, the current zone's offset at this instant otherwise.
  [[nodiscard]] std::chrono::seconds timeZoneOffset() const;

  [[nodiscard]] DateTime toUtc() const { return DateTime{_instant, true}; }
  [[nodiscard]] DateTime toLocal() const { return DateTime{_instant, false}; }

  // Elapsed time, not calendar arithmetic: see CalendarDay for days.
  // Throw std::out_of_range when the result leaves the supported range.
  [[nodiscard]] DateTime add(std::chrono::microseconds duration) const;
  [[nodiscard]] DateTime subtract(std::chrono::microseconds duration) const;
  // this - other.
  [[nodiscard]] std::chrono::microseconds difference(const DateTime& other) const { return _instant - other._instant; }

  [[nodiscard]] bool isBefore(const DateTime& other) const { return _instant < other._instant; }
  [[nodiscard]] bool isAfter(const DateTime& other) const { return _instant > other._instant; }
  [[nodiscard]] bool isAtSameMomentAs(const DateTime& other) const { return _instant == other._instant; }

  // "2025-03-30T14:05:09.120Z" for UTC values, the local wall time without
  // a suffix for local ones; microseconds appear only when not zero.
  [[nodiscard]] std::string toIso8601String() const;
  // Local wall time with its offset, "2025-03-30T16:05:09.120+02:00".
  [[nodiscard]] std::string toIso8601WithOffset() const;

  // Equal means same instant and same representation; order is by instant.
  friend bool operator==(const DateTime&, const DateTime&) = default;
  friend std::weak_ordering operator<=>(const DateTime& a, const DateTime& b) { return a._instant <=> b._instant; }

 private:
  DateTime(Instant instant, bool isUtc) : _instant{instant}, _isUtc{isUtc} {}

  // Throws std::out_of_range outside the supported range.
  static DateTime checked(Instant instant, bool isUtc);

  // Wall-clock time in the value's own representation.
  [[nodiscard]] date::local_time<std::chrono::microseconds> wallTime() const;

  Instant _instant;
  bool _isUtc;
};

std::ostream& operator<<(std::ostream& out, const DateTime& value);

}  // namespace tk

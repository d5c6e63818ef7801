/*
 * Converts between instants, calendar fields and ISO-8601 text. Each value is a UTC instant in
 * microseconds plus a flag, so the zone matters only when wall time is read in or shown. Input is
 * first turned into a wall time, then into an instant by subtracting an offset, and finally
 * checked against the supported range. Output goes the other way: wallTime() yields the wall
 * clock, and split() breaks it into a day, a time and a weekday. Local conversions ask
 * LocalZone::current() on each call, so the same local value can show other fields once the zone
 * changes.
 */
#include "toolkit/base/date_time.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <ostream>
#include <stdexcept>

#include "toolkit/base/calendar_day.hpp"
#include "toolkit/base/local_zone.hpp"

namespace tk {

namespace {

using std::chrono::microseconds;
using std::chrono::seconds;
using Wall = date::local_time<microseconds>;

// Both limits are inclusive. They stay well inside what date::year can hold (-32767 to 32767), so
// a zone offset added to a supported instant still gives a valid date.
constexpr DateTime::Instant kMinInstant{date::sys_days{date::year{-30000} / 1 / 1}};
constexpr DateTime::Instant kMaxInstant{date::sys_days{date::year{30001} / 1 / 1} - microseconds{1}};

bool inRange(DateTime::Instant instant) { return instant >= kMinInstant && instant <= kMaxInstant; }

// Rounds toward minus infinity, where plain division rounds toward zero: floorDiv(-1, 12) is -1,
// not 0. The month carry needs this for months below 1.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0); }

// Adds value * unit to total and returns false on overflow. The total is then meaningless and must
// be dropped.
bool addScaled(std::int64_t& total, std::int64_t value, std::int64_t unit) {
  std::int64_t scaled = 0;
  return !__builtin_mul_overflow(value, unit, &scaled) && !__builtin_add_overflow(total, scaled, &total);
}

// Wall time from calendar fields, carrying out-of-range fields over.
std::optional<Wall> wallFromFields(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour,
                                   std::int64_t minute, std::int64_t second, std::int64_t millisecond,
                                   std::int64_t microsecond) {
  // Month 13 has index 12 and carry 1, so it becomes January of the next year. Month 0 has index
  // -1 and carry -1, and -1 + 12 + 1 gives December of the year before.
  const std::int64_t monthIndex = month - 1;
  const std::int64_t carry = floorDiv(monthIndex, 12);
  year += carry;
  // Well inside date::year, and far enough from int64 overflow below.
  if (year < -32000 || year > 32000) {
    return std::nullopt;
  }
  const date::local_days firstOfMonth{date::year{static_cast<int>(year)} /
                                      date::month{static_cast<unsigned>(monthIndex - carry * 12 + 1)} / 1};
  std::int64_t total = std::chrono::duration_cast<microseconds>(firstOfMonth.time_since_epoch()).count();
  constexpr std::int64_t kSecond = 1'000'000;
  // Days and smaller units are plain lengths counted from the first of the month, so negative or
  // oversized values need no special case: day 0 adds -1 day. The sum may still lie outside the
  // supported range, which checked() decides later.
  const bool fits = addScaled(total, day - 1, 86'400 * kSecond) && addScaled(total, hour, 3'600 * kSecond) &&
                    addScaled(total, minute, 60 * kSecond) && addScaled(total, second, kSecond) &&
                    addScaled(total, millisecond, 1'000) && addScaled(total, microsecond, 1);
  if (!fits) {
    return std::nullopt;
  }
  return Wall{microseconds{total}};
}

// Relabels the wall time without shifting it. That is the final instant only for UTC fields; for
// others the caller must still subtract the offset.
DateTime::Instant asUtc(Wall wall) { return DateTime::Instant{wall.time_since_epoch()}; }

// Skipped wall times move forward by the gap and repeated ones take the
// earlier instant: both come from the offset in force just before.
DateTime::Instant resolveLocal(Wall wall, const date::time_zone* zone) {
  // Say clocks jump from 02:00 at +01:00 to 03:00 at +02:00. The skipped 02:30 minus one hour is
  // 01:30 UTC, which displays as 03:30.
  return asUtc(wall) - zone->get_info(wall).first.offset;
}

Wall requireWall(std::optional<Wall> wall) {
  if (!wall) {
    throw std::out_of_range{"DateTime fields outside the supported range"};
  }
  return *wall;
}

struct Fields {
  CalendarDay day;
  date::hh_mm_ss<microseconds> time;
  date::weekday weekday;
};

Fields split(Wall wall) {
  // Flooring keeps the time of day non-negative before 1970: one microsecond before the epoch is
  // 1969-12-31 23:59:59.999999, not a negative time on January 1.
  const auto day = date::floor<date::days>(wall);
  return {CalendarDay{date::sys_days{day.time_since_epoch()}}, date::hh_mm_ss<microseconds>{wall - day},
          date::weekday{day}};
}

std::string formatWall(Wall wall) {
  const auto fields = split(wall);
  const auto& time = fields.time;
  const auto fraction = time.subseconds().count();
  auto text = fmt::format("{}T{:02}:{:02}:{:02}.{:03}", fields.day.toIsoString(), time.hours().count(),
                          time.minutes().count(), time.seconds().count(), fraction / 1000);
  // A fraction of 120000 microseconds prints as ".120" and 120005 as ".120005". The second group
  // is padded to three digits so that its 5 keeps its place.
  if (fraction % 1000 != 0) {
    fmt::format_to(std::back_inserter(text), "{:03}", fraction % 1000);
  }
  return text;
}

// Reads exactly `count` ASCII digits.
std::optional<int> readDigits(std::string_view& text, std::size_t count) {
  if (text.size() < count) {
    return std::nullopt;
  }
  int value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    value = value * 10 + (c - '0');
  }
  // Text is consumed only on success; after a failure the view is unchanged.
  text.remove_prefix(count);
  return value;
}

// Consumes the character only if it matches, so callers can try several alternatives in a row.
bool accept(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) {
    return false;
  }
  text.remove_prefix(1);
  return true;
}

bool startsWithDigit(std::string_view text) { return !text.empty() && text.front() >= '0' && text.front() <= '9'; }

struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
  // The whole fraction of the second, 0 to 999999, unlike DateTime::microsecond(), which leaves
  // out the milliseconds.
  int microsecond = 0;
};

// "HH:MM", then optionally ":SS" and a fraction of 1 to 9 digits.
std::optional<TimeOfDay> readTime(std::string_view& text) {
  const auto hour = readDigits(text, 2);
  if (!hour || !accept(text, ':')) {
    return std::nullopt;
  }
  const auto minute = readDigits(text, 2);
  if (!minute) {
    return std::nullopt;
  }
  TimeOfDay time{*hour, *minute};
  // Once the colon is consumed, seconds are mandatory, so "12:30:" is refused. A fraction can
  // follow only seconds.
  if (accept(text, ':')) {
    const auto second = readDigits(text, 2);
    if (!second) {
      return std::nullopt;
    }
    time.second = *second;
    if (accept(text, '.') || accept(text, ',')) {
      int digits = 0;
      for (; digits < 9 && startsWithDigit(text); ++digits) {
        // Digits past the sixth are dropped: microseconds round down.
        if (digits < 6) {
          time.microsecond = time.microsecond * 10 + (text.front() - '0');
        }
        text.remove_prefix(1);
      }
      // A bare separator is refused, and so is a tenth digit, which the loop leaves unread.
      if (digits == 0 || startsWithDigit(text)) {
        return std::nullopt;
      }
      // Scales short fractions up to microseconds: ".5" was read as 5 and becomes 500000.
      for (; digits < 6; ++digits) {
        time.microsecond *= 10;
      }
    }
  }
  // readDigits lets through anything up to 99, so the ranges are checked here. "24:00" and a leap
  // second of 60 are refused.
  if (time.hour > 23 || time.minute > 59 || time.second > 59) {
    return std::nullopt;
  }
  return time;
}

// "+HH:MM", "+HHMM" or "+HH" (and "-"), after the sign.
std::optional<seconds> readOffset(std::string_view& text, bool negative) {
  const auto hours = readDigits(text, 2);
  if (!hours) {
    return std::nullopt;
  }
  int minutes = 0;
  int secs = 0;
  if (accept(text, ':')) {
    const auto m = readDigits(text, 2);
    if (!m) {
      return std::nullopt;
    }
    minutes = *m;
    // Seconds appear only for historical offsets, as toIso8601WithOffset writes them.
    if (accept(text, ':')) {
      const auto s = readDigits(text, 2);
      if (!s) {
        return std::nullopt;
      }
      secs = *s;
    }
  } else if (startsWithDigit(text)) {
    const auto m = readDigits(text, 2);
    if (!m) {
      return std::nullopt;
    }
    minutes = *m;
  }
  if (*hours > 23 || minutes > 59 || secs > 59) {
    return std::nullopt;
  }
  const seconds offset{*hours * 3600 + minutes * 60 + secs};
  // The sign applies to the whole sum, so "-05:30" is -19800 seconds and not five hours back and
  // thirty minutes forward.
  return negative ? -offset : offset;
}

std::optional<DateTime> parseIso(std::string_view text) {
  // Without a separator find_first_of returns npos, and min() makes the whole text the date.
  const auto dateEnd = std::min(text.find_first_of("Tt "), text.size());
  const auto day = CalendarDay::parse(text.substr(0, dateEnd));
  if (!day) {
    return std::nullopt;
  }
  text.remove_prefix(dateEnd);
  TimeOfDay time;
  // Stays empty when the text names no zone, which is different from an offset of zero: it selects
  // local wall time below and sets the result's UTC flag.
  std::optional<seconds> offset;
  if (!text.empty()) {
    text.remove_prefix(1);
    const auto read = readTime(text);
    if (!read) {
      return std::nullopt;
    }
    time = *read;
    if (accept(text, 'Z') || accept(text, 'z')) {
      offset = seconds{0};
    } else if (const bool plus = accept(text, '+'); plus || accept(text, '-')) {
      offset = readOffset(text, !plus);
      if (!offset) {
        return std::nullopt;
      }
    }
    // Anything left over makes the whole text invalid, rather than being ignored.
    if (!text.empty()) {
      return std::nullopt;
    }
  }
  const Wall wall = date::local_days{day->sysDays().time_since_epoch()} + std::chrono::hours{time.hour} +
                    std::chrono::minutes{time.minute} + seconds{time.second} + microseconds{time.microsecond};
  // "16:05:09+02:00" is 14:05:09 UTC, so the offset is subtracted.
  const auto instant = offset ? asUtc(wall) - *offset : resolveLocal(wall, LocalZone::current());
  // Checked before fromInstant, which would throw for the same instant; here bad input has to end
  // as nullopt.
  if (!inRange(instant)) {
    return std::nullopt;
  }
  return DateTime::fromInstant(instant, offset.has_value());
}

}  // namespace

// The factories and add() come through here. toUtc() and toLocal() can use the constructor
// directly because they keep an instant that was already checked.
DateTime DateTime::checked(Instant instant, bool isUtc) {
  if (!inRange(instant)) {
    throw std::out_of_range{"DateTime outside the supported range"};
  }
  return DateTime{instant, isUtc};
}

DateTime DateTime::utc(int year, int month, int day, int hour, int minute, int second, int millisecond,
                       int microsecond) {
  const auto wall = requireWall(wallFromFields(year, month, day, hour, minute, second, millisecond, microsecond));
  return checked(asUtc(wall), true);
}

DateTime DateTime::local(int year, int month, int day, int hour, int minute, int second, int millisecond,
                         int microsecond) {
  const auto wall = requireWall(wallFromFields(year, month, day, hour, minute, second, millisecond, microsecond));
  return checked(resolveLocal(wall, LocalZone::current()), false);
}


DateTime DateTime::fromMillisecondsSinceEpoch(std::int64_t milliseconds, bool isUtc) {
  std::int64_t micros = 0;
  // The product has to be checked before the range, since a wrapped result could land inside it.
  if (__builtin_mul_overflow(milliseconds, 1000, &micros)) {
    throw std::out_of_range{"DateTime outside the supported range"};
  }
  return checked(Instant{microseconds{micros}}, isUtc);
}

DateTime DateTime::fromMicrosecondsSinceEpoch(std::int64_t microseconds, bool isUtc) {
  // The parameter hides the file's microseconds alias, hence the full name.
  return checked(Instant{std::chrono::microseconds{microseconds}}, isUtc);
}

std::optional<DateTime> DateTime::parse(std::string_view text) noexcept {
  try {
    return parseIso(text);
  } catch (const std::exception&) {
    // Only a machine without tz data can throw here.
    return std::nullopt;
  }
}

std::int64_t DateTime::millisecondsSinceEpoch() const {
  // -1500 microseconds give -2, where a truncating cast would give -1.
  return date::floor<std::chrono::milliseconds>(_instant).time_since_epoch().count();
}

std::int64_t DateTime::microsecondsSinceEpoch() const { return _instant.time_since_epoch().count(); }

Wall DateTime::wallTime() const {
  return _isUtc ? Wall{_instant.time_since_epoch()} : LocalZone::current()->to_local(_instant);
}

// Each getter does its own conversion and zone lookup. If the zone changes between two calls,
// their fields may not belong together; code that needs a consistent set should split one wall
// time, as formatWall does.
int DateTime::year() const { return split(wallTime()).day.year(); }
int DateTime::month() const { return split(wallTime()).day.month(); }
int DateTime::day() const { return split(wallTime()).day.day(); }
int DateTime::hour() const { return static_cast<int>(split(wallTime()).time.hours().count()); }
int DateTime::minute() const { return static_cast<int>(split(wallTime()).time.minutes().count()); }
int DateTime::second() const { return static_cast<int>(split(wallTime()).time.seconds().count()); }
// The subseconds are one microsecond count, shared out between this getter and the next: 120005 is
// 120 milliseconds and 5 microseconds.
int DateTime::millisecond() const { return static_cast<int>(split(wallTime()).time.subseconds().count() / 1000); }
int DateTime::microsecond() const { return static_cast<int>(split(wallTime()).time.subseconds().count() % 1000); }
int DateTime::weekday() const { return static_cast<int>(split(wallTime()).weekday.iso_encoding()); }

seconds DateTime::timeZoneOffset() const {
  return _isUtc ? seconds{0} : LocalZone::current()->get_info(_instant).offset;
}

// Moves the instant, not the wall clock: adding 24 hours to a local value across a 23-hour day
// shows a time one hour later. The UTC flag is kept.
DateTime DateTime::add(microseconds duration) const {
  std::int64_t result = 0;
  if (__builtin_add_overflow(_instant.time_since_epoch().count(), duration.count(), &result)) {
    throw std::out_of_range{"DateTime outside the supported range"};
  }
  return checked(Instant{microseconds{result}}, _isUtc);
}

DateTime DateTime::subtract(microseconds duration) const {
  // The smallest int64 has no positive counterpart, so negating it would overflow.
  if (duration == microseconds::min()) {
    throw std::out_of_range{"DateTime outside the supported range"};
  }
  return add(-duration);
}

std::string DateTime::toIso8601String() const {
  // Local text carries no offset, so in a repeated hour both instants print alike and parse()
  // returns the earlier one. toIso8601WithOffset() tells them apart.
  auto text = formatWall(wallTime());
  if (_isUtc) {
    text += 'Z';
  }
  return text;
}

std::string DateTime::toIso8601WithOffset() const {
  // One zone lookup, so the wall time and the offset always agree.
  const auto offset = LocalZone::current()->get_info(_instant).offset;
  // The sign is printed separately, because division and remainder would carry it into each part.
  // An offset of -12600 seconds gives 12600 / 3600 = 3 and 210 % 60 = 30, so "-03:30".
  const auto magnitude = std::abs(offset.count());
  auto text = formatWall(Wall{_instant.time_since_epoch() + offset});
  fmt::format_to(std::back_inserter(text), "{}{:02}:{:02}", offset < seconds{0} ? '-' : '+', magnitude / 3600,
                 magnitude / 60 % 60);
  if (magnitude % 60 != 0) {
    fmt::format_to(std::back_inserter(text), ":{:02}", magnitude % 60);
  }
  return text;
}

std::ostream& operator<<(std::ostream& out, const DateTime& value) { return out << value.toIso8601String(); }

}  // namespace tk

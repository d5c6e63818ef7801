/*
 * Writes dates through ICU, from a literal pattern or from a skeleton that is first resolved to
 * the locale's own pattern. Both public ways of building a format end in the private constructor,
 * which compiles the pattern and tries it once, so a bad one fails at construction. After that the
 * compiled format is only read, and each call to format works on its own copy of the calendar.
 */
#include "toolkit/l10n/date_format.hpp"

#include <unicode/calendar.h>
#include <unicode/dtptngen.h>
#include <unicode/simpletz.h>
#include <unicode/smpdtfmt.h>

#include <algorithm>
#include <array>

#include "toolkit/base/local_zone.hpp"
#include "toolkit/l10n/detail/icu.hpp"

namespace tk {

namespace {

// Texts the public constructor takes as skeletons. Some are valid patterns too, such as "d" or
// "y", and for those the skeleton reading wins. A skeleton not listed here has to go through
// DateFormat::skeleton.
constexpr auto kNamedSkeletons = std::to_array<std::string_view>({
    "d",     "E",      "EEEE",    "LLL",      "LLLL",       "M",         "Md",        "MEd",    "MMM",
    "MMMd",  "MMMEd",  "MMMM",    "MMMMd",    "MMMMEEEEd",  "QQQ",       "QQQQ",      "y",      "yM",
    "yMd",   "yMEd",   "yMMM",    "yMMMd",    "yMMMEd",     "yMMMM",     "yMMMMd",    "yMMMMEEEEd",
    "yQQQ",  "yQQQQ",  "H",       "Hm",       "Hms",        "j",         "jm",        "jms",    "jmv",
    "jmz",   "jz",     "m",       "ms",       "s"});

// Asks ICU for the locale's usual order and punctuation of the requested fields. Each call builds
// a new generator, so the cost falls on construction and not on format.
std::string bestPattern(std::string_view skeleton, const Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(detail::toIcu(locale), status));
  detail::checkIcu(status, "date patterns");
  auto pattern = generator->getBestPattern(detail::fromUtf8(skeleton), status);
  detail::checkIcu(status, "date skeleton " + std::string(skeleton));
  return detail::toUtf8(pattern);
}

}  // namespace

bool DateFormat::isNamedSkeleton(std::string_view text) noexcept {
  return std::find(kNamedSkeletons.begin(), kNamedSkeletons.end(), text) != kNamedSkeletons.end();
}

// "yMMMd" is in the list and gets resolved, while "EEEE d MMM" is not and is used as written. The
// last argument only selects the private constructor, and its value is not read.
DateFormat::DateFormat(std::string_view patternOrSkeleton, const Locale& locale)
    : DateFormat(isNamedSkeleton(patternOrSkeleton) ? bestPattern(patternOrSkeleton, locale)
                                                    : std::string(patternOrSkeleton),
                 locale, 0) {}

DateFormat DateFormat::skeleton(std::string_view skeleton, const Locale& locale) {
  return DateFormat(bestPattern(skeleton, locale), locale, 0);
}

DateFormat::DateFormat(std::string pattern, const Locale& locale, int) : _pattern(std::move(pattern)) {
  UErrorCode status = U_ZERO_ERROR;
  auto format = std::make_shared<icu::SimpleDateFormat>(detail::fromUtf8(_pattern), detail::toIcu(locale), status);
  detail::checkIcu(status, "date pattern " + _pattern);
  // ICU takes any pattern and only complains of unknown letters when writing.
  std::unique_ptr<icu::Calendar> sample(format->getCalendar()->clone());
  icu::UnicodeString ignored;
  // This trial run writes the calendar's current time and drops the text. Only the status matters.
  format->format(*sample, ignored, nullptr, status);
  detail::checkIcu(status, "date pattern " + _pattern);
  _format = std::move(format);
}

// Sets the instant and a fixed offset on a calendar and lets ICU write it. For a local value one
// hour ahead of UTC the offset is 3600000 milliseconds.
std::string DateFormat::format(const DateTime& value) const {
  // The zone of the value's own representation, with the offset tk computed, so
  // that ICU's zone data cannot disagree with the rest of the app.
  const auto offset = std::chrono::duration_cast<std::chrono::milliseconds>(value.timeZoneOffset());
  const auto zoneName = value.isUtc() ? std::string("UTC") : std::string(LocalZone::current()->name());
  // Copies of this DateFormat share the compiled format, so the zone and the time go on a clone
  // and leave the shared calendar unchanged.
  std::unique_ptr<icu::Calendar> calendar(_format->getCalendar()->clone());
  // The calendar takes ownership of the zone, hence the release.
  calendar->adoptTimeZone(
      std::make_unique<icu::SimpleTimeZone>(static_cast<std::int32_t>(offset.count()), detail::fromUtf8(zoneName))
          .release());
  UErrorCode status = U_ZERO_ERROR;
  calendar->setTime(static_cast<UDate>(value.millisecondsSinceEpoch()), status);
  detail::checkIcu(status, "date");
  icu::UnicodeString out;
  _format->format(*calendar, out, nullptr, status);
  return detail::toUtf8(out);
}

}  // namespace tk

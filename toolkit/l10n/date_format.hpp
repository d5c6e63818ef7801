#pragma once

#include <unicode/uversion.h>

#include <memory>
#include <string>
#include <string_view>

#include "toolkit/base/date_time.hpp"
#include "toolkit/l10n/locale.hpp"

U_NAMESPACE_BEGIN
class SimpleDateFormat;
U_NAMESPACE_END

namespace tk {

// Dates and times written in a locale's words (ICU). The pattern is either a
// date pattern ("EEEE d MMM" gives "lundi 3 mars" in French) or one of the
// named skeletons ("Hm", "yMMMd", "jm", "MMMEd"...), which take the locale's
// own pattern for those fields ("Hm" is "HH:mm"). A value is written in its own
// representation: UTC values in UTC, local ones in the device's zone. Copies
// share the compiled format.
class DateFormat {
 public:
  // Throws std::invalid_argument for a pattern ICU cannot use.
  DateFormat(std::string_view patternOrSkeleton, const Locale& locale);
  // Always a skeleton: the locale's best pattern for these fields.
  static DateFormat skeleton(std::string_view skeleton, const Locale& locale);

  [[nodiscard]] std::string format(const DateTime& value) const;
  // The pattern in use, after a skeleton was resolved.
  [[nodiscard]] const std::string& pattern() const noexcept { return _pattern; }

  // True for the named skeletons that the constructor resolves.
  static bool isNamedSkeleton(std::string_view text) noexcept;

 private:
  DateFormat(std::string pattern, const Locale& locale, int);

  std::string _pattern;
  std::shared_ptr<const icu::SimpleDateFormat> _format;
};

}  // namespace tk

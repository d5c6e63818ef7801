/*
 * Builds an ICU number format once, from a pattern or from the locale's default, then writes
 * numbers through it as UTF-8. Each ICU status is checked before the format is kept.
 */
#include "toolkit/l10n/number_format.hpp"

#include <unicode/decimfmt.h>
#include <unicode/numfmt.h>

#include "toolkit/l10n/detail/icu.hpp"

namespace tk {

NumberFormat::NumberFormat(std::string_view pattern, const Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  auto symbols = std::make_unique<icu::DecimalFormatSymbols>(detail::toIcu(locale), status);
  detail::checkIcu(status, "number symbols");
  // DecimalFormat takes ownership of the symbols, hence the release().
  auto format = std::make_shared<icu::DecimalFormat>(detail::fromUtf8(pattern), symbols.release(), status);
  detail::checkIcu(status, "number pattern " + std::string(pattern));
  _format = std::move(format);
}

NumberFormat NumberFormat::decimal(const Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  std::shared_ptr<const icu::NumberFormat> format(icu::NumberFormat::createInstance(detail::toIcu(locale), status));
  detail::checkIcu(status, "number format");
  return NumberFormat(std::move(format));
}

std::string NumberFormat::format(double value) const {
  icu::UnicodeString out;
  _format->format(value, out);
  return detail::toUtf8(out);
}

// A separate overload keeps 64-bit integers exact: 9007199254740993 has no exact double.
std::string NumberFormat::format(std::int64_t value) const {
  icu::UnicodeString out;
  _format->format(value, out);
  return detail::toUtf8(out);
}

}  // namespace tk

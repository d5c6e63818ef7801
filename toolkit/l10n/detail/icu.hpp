/*
 * Small bridges between the toolkit's UTF-8 strings and locales and ICU's own types, plus one
 * place that turns ICU status codes into exceptions.
 */
#pragma once

#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utypes.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "toolkit/l10n/locale.hpp"

namespace tk::detail {

inline icu::Locale toIcu(const Locale& locale) {
  return {locale.languageCode().c_str(), locale.hasCountry() ? locale.countryCode().c_str() : nullptr};
}

inline std::string toUtf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

inline icu::UnicodeString fromUtf8(std::string_view text) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
}

// Throws only for real errors: ICU's warning codes, such as a fallback to another locale's data,
// do not count as failures and pass.
inline void checkIcu(UErrorCode status, std::string_view what) {
  if (U_FAILURE(status)) throw std::invalid_argument(std::string(what) + ": " + u_errorName(status));
}

}  // namespace tk::detail

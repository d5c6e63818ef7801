#pragma once

#include <string>

namespace tk {

struct Locale {
  std::string languageCode;
  std::string countryCode;  // empty when none

  // "fr-CH", or "en" without a country.
  std::string toLanguageTag() const { return countryCode.empty() ? languageCode : languageCode + "-" + countryCode; }
  friend bool operator==(const Locale&, const Locale&) = default;
};

}  // namespace tk

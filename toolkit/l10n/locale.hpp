#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tk {

// A language with an optional country: "fr-CH", "en". Codes are checked at
// construction (a language is 2 or 3 letters, a country 2 letters or 3 digits)
// and kept lower case and upper case, so a locale can safely name a file.
class Locale {
 public:
  // Throws std::invalid_argument for codes of another form.
  explicit Locale(std::string_view languageCode, std::string_view countryCode = {});

  // Reads "fr", "fr-CH", "fr_CH", "fr_CH.UTF-8", "de_DE@euro", "zh-Hant-TW" (the
  // script is left out). Nullopt for "C", "POSIX" and anything unreadable.
  static std::optional<Locale> parse(std::string_view text) noexcept;
  // The device's preferred locales, best first, from the environment: the
  // $LANGUAGE list, then $LC_ALL, $LC_MESSAGES and $LANG. No repeats.
  static std::vector<Locale> fromEnvironment();

  [[nodiscard]] const std::string& languageCode() const noexcept { return _language; }
  [[nodiscard]] const std::string& countryCode() const noexcept { return _country; }
  [[nodiscard]] bool hasCountry() const noexcept { return !_country.empty(); }

  // "fr-CH", "en": also the name of the locale's translation file.
  [[nodiscard]] std::string toLanguageTag() const;
  // "fr_CH", "en".
  [[nodiscard]] std::string toString() const;

  friend bool operator==(const Locale&, const Locale&) = default;
  friend auto operator<=>(const Locale&, const Locale&) = default;

 private:
  std::string _language;
  std::string _country;
};

}  // namespace tk

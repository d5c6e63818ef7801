#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// A country of the country picker: its upper-case ISO 3166-1 alpha-2 code and
// short English and French names. The list is a process-wide constant: first
// the 35 countries the app puts forward, then all others by English name.
class Country {
 public:
  Country(std::string_view code, std::string_view nameEn, std::string_view nameFr)
      : _code(code), _nameEn(nameEn), _nameFr(nameFr) {}

  static const std::vector<Country>& all();
  // Case-insensitive: "gb" is the United Kingdom, "UK" nothing.
  static const Country* fromCode(std::optional<std::string_view> code);
  // The countries shown first for an interface language.
  static std::vector<Country> featuredForLanguage(std::string_view languageCode);
  // The locale's country, else the usual country of its language, else France.
  static const Country& defaultForLocale(std::string_view languageCode,
                                         std::optional<std::string_view> countryCode = std::nullopt);

  [[nodiscard]] std::string_view code() const { return _code; }
  [[nodiscard]] std::string_view nameEn() const { return _nameEn; }
  [[nodiscard]] std::string_view nameFr() const { return _nameFr; }

  // The French name for a French interface, the English one otherwise.
  [[nodiscard]] std::string_view title(std::string_view languageCode) const {
    return languageCode == "fr" ? _nameFr : _nameEn;
  }
  // The emoji flag: each letter of the code as a regional indicator symbol.
  [[nodiscard]] std::string flag() const;
  // Whether the trimmed, lower-cased query is part of the lower-cased French
  // name, English name or code; a blank query matches every country.
  [[nodiscard]] bool matches(std::string_view query) const;

  friend bool operator==(const Country&, const Country&) = default;

 private:
  std::string_view _code;
  std::string_view _nameEn;
  std::string_view _nameFr;
};

}  // namespace quorvel

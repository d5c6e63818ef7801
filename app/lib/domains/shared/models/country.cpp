/*
 * Holds the country table and the lookups over it. The static rows are turned once into the list
 * behind `all()`, and code lookup, featured countries and locale default go through `fromCode`,
 * which scans that list. Each `Country` only views its texts, which the constexpr table keeps
 * alive for the whole run. Row order matters: it is the order of `all()`, and the first row with a
 * code wins.
 */
#include "app/lib/domains/shared/models/country.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "app/lib/domains/shared/utils/string_util.hpp"

namespace quorvel {

namespace {

struct CountryRow {
  std::string_view code;
  std::string_view nameEn;
  std::string_view nameFr;
};

constexpr CountryRow kCountries[] = {
    // The countries put forward, in this order.
    {"FR", "France", "France"},
    {"BE", "Belgium", "Belgique"},
    {"CH", "Switzerland", "Suisse"},
    {"GB", "United Kingdom", "Royaume-Uni"},
    {"US", "United States", "États-Unis"},
    {"ES", "Spain", "Espagne"},
    {"DE", "Germany", "Allemagne"},
    {"IT", "Italy", "Italie"},
    {"NL", "Netherlands", "Pays-Bas"},
    {"PT", "Portugal", "Portugal"},
    {"IE", "Ireland", "Irlande"},
    {"LU", "Luxembourg", "Luxembourg"},
    {"MC", "Monaco", "Monaco"},
    {"AD", "Andorra", "Andorre"},
    {"AT", "Austria", "Autriche"},
    {"CA", "Canada", "Canada"},
    {"MA", "Morocco", "Maroc"},
    {"DZ", "Algeria", "Algérie"},
    {"TN", "Tunisia", "Tunisie"},
    {"SN", "Senegal", "Sénégal"},
    {"CI", "Côte d’Ivoire", "Côte d’Ivoire"},
    {"CM", "Cameroon", "Cameroun"},
    {"CD", "DR Congo", "RD Congo"},
    {"CG", "Congo", "Congo"},
    {"GA", "Gabon", "Gabon"},
    {"ML", "Mali", "Mali"},
    {"BF", "Burkina Faso", "Burkina Faso"},
    {"NE", "Niger", "Niger"},
    {"TG", "Togo", "Togo"},
    {"BJ", "Benin", "Bénin"},
    {"GN", "Guinea", "Guinée"},
    {"MG", "Madagascar", "Madagascar"},
    {"MU", "Mauritius", "Maurice"},
    {"HT", "Haiti", "Haïti"},
    {"LB", "Lebanon", "Liban"},
// The others, sorted by English name.
#include "app/lib/domains/shared/models/country_table.inc"
};

// Codes are compared in upper case, the form the table rows use.
std::string upper(std::string_view text) { return StringUtil::toUpperAscii(text); }

// One interface language and the codes to show first for it, in display order.
struct Featured {
  std::string_view language;
  std::array<std::string_view, 5> codes;
};

constexpr Featured kFeatured[] = {
    {"fr", {"FR", "BE", "CH", "LU", "CA"}}, {"en", {"US", "GB", "CA", "AU", "IE"}},
    {"es", {"ES", "MX", "AR", "CO", "CL"}}, {"de", {"DE", "AT", "CH", "LU", "LI"}},
    {"nl", {"NL", "BE", "DE", "FR", "GB"}},
};
// Used when the language has no entry of its own, "it" for example.
constexpr std::array<std::string_view, 5> kFeaturedDefault{"FR", "GB", "ES", "DE", "IT"};

}  // namespace

const std::vector<Country>& Country::all() {
  // Built on the first call and never changed afterwards, so the pointers and references into it
  // that the lookups return stay valid.
  static const std::vector<Country> kAll = [] {
    std::vector<Country> countries;
    for (const auto& row : kCountries) countries.emplace_back(row.code, row.nameEn, row.nameFr);
    return countries;
  }();
  return kAll;
}

const Country* Country::fromCode(std::optional<std::string_view> code) {
  if (!code) return nullptr;
  const std::string wanted = upper(*code);
  for (const auto& country : all()) {
    if (country.code() == wanted) return &country;
  }
  return nullptr;
}

std::vector<Country> Country::featuredForLanguage(std::string_view languageCode) {
  const std::array<std::string_view, 5>* codes = &kFeaturedDefault;
  for (const auto& entry : kFeatured) {
    if (entry.language == languageCode) codes = &entry.codes;
  }
  std::vector<Country> countries;
  for (auto code : *codes) {
    // A code the table doesn't have is skipped, so the result can hold fewer than five countries.
    if (const Country* country = fromCode(code)) countries.push_back(*country);
  }
  return countries;
}

const Country& Country::defaultForLocale(std::string_view languageCode, std::optional<std::string_view> countryCode) {
  // A known country code wins over the language: "en" with "US" gives the United States, "en"
  // without a country gives the United Kingdom.
  if (const Country* country = fromCode(countryCode)) return *country;
  constexpr std::pair<std::string_view, std::string_view> kByLanguage[] = {{"en", "GB"}, {"es", "ES"}, {"de", "DE"},
                                                                           {"it", "IT"}, {"nl", "NL"}, {"fr", "FR"}};
  for (const auto& [language, code] : kByLanguage) {
    if (language == languageCode) {
      if (const Country* country = fromCode(code)) return *country;
    }
  }
  // Reached for a language not listed above, such as "pt" without a country. The dereference
  // relies on the "FR" row, so that row must stay in the table.
  return *fromCode("FR");
}

std::string Country::flag() const {
  std::string result;
  // 'F' is 70, and 70 + 127397 is U+1F1EB, written as the UTF-8 bytes F0 9F 87 AB. The whole
  // target range needs four bytes, so no shorter form is handled. The offset only suits the
  // letters A-Z, hence the upper-casing first.
  for (char letter : upper(_code)) {
    // A-Z onto the regional indicator symbols U+1F1E6..U+1F1FF.
    const char32_t codePoint = static_cast<char32_t>(static_cast<unsigned char>(letter)) + 127397;
    result += static_cast<char>(0xF0 | (codePoint >> 18));
    result += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    result += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    result += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
  return result;
}

bool Country::matches(std::string_view query) const {
  const std::string needle = StringUtil::toLowerCase(StringUtil::trim(query));
  if (needle.empty()) return true;
  // A substring anywhere is enough, whatever the interface language: "ch" finds Switzerland by its
  // code and Austria through "Autriche".
  return StringUtil::toLowerCase(_nameFr).find(needle) != std::string::npos ||
         StringUtil::toLowerCase(_nameEn).find(needle) != std::string::npos ||
         StringUtil::toLowerCase(_code).find(needle) != std::string::npos;
}

}  // namespace quorvel

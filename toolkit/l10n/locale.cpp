/*
 * Parses, checks and writes locale codes. Every locale built from codes passes the public
 * constructor, which checks their form and fixes their case, so equality and ordering can compare
 * the plain strings. parse cuts a looser text into parts before using that constructor, and
 * fromEnvironment feeds parse from the process's variables.
 */
#include "toolkit/l10n/locale.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace tk {

namespace {

// The cast matters: the <cctype> functions are undefined for negative values, which a plain char
// can hold for bytes above 127.
bool allOf(std::string_view text, int (*predicate)(int)) {
  return std::all_of(text.begin(), text.end(), [&](char c) { return predicate(static_cast<unsigned char>(c)) != 0; });
}

bool isLanguage(std::string_view code) { return (code.size() == 2 || code.size() == 3) && allOf(code, std::isalpha); }

bool isCountry(std::string_view code) {
  return (code.size() == 2 && allOf(code, std::isalpha)) || (code.size() == 3 && allOf(code, std::isdigit));
}

bool isScript(std::string_view code) { return code.size() == 4 && allOf(code, std::isalpha); }

std::string mapped(std::string_view text, int (*transform)(int)) {
  std::string out(text);
  for (auto& c : out) c = static_cast<char>(transform(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// ("FR", "ch") is kept as "fr" and "CH". An empty country is allowed and means none.
Locale::Locale(std::string_view languageCode, std::string_view countryCode) {
  if (!isLanguage(languageCode)) throw std::invalid_argument("not a language code: " + std::string(languageCode));
  if (!countryCode.empty() && !isCountry(countryCode)) {
    throw std::invalid_argument("not a country code: " + std::string(countryCode));
  }
  _language = mapped(languageCode, std::tolower);
  _country = mapped(countryCode, std::toupper);
}

// Splits at '-' and '_' alike, then reads language, optional script and country by position. "C"
// and "POSIX" fail the length check for a language.
std::optional<Locale> Locale::parse(std::string_view text) noexcept {
  // "fr_CH.UTF-8@euro": the encoding and the modifier say nothing of the language.
  text = text.substr(0, text.find_first_of(".@"));
  std::vector<std::string_view> parts;
  while (!text.empty()) {
    const auto end = text.find_first_of("-_");
    parts.push_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  }
  if (parts.empty() || !isLanguage(parts[0])) return std::nullopt;
  std::string_view country;
  // For "zh-Hant-TW", i = 1 is the script and is skipped, then i = 2 gives the country TW. Any
  // other part ends the loop, whether or not it was a country.
  for (std::size_t i = 1; i < parts.size(); ++i) {
    if (i == 1 && isScript(parts[i])) continue;
    if (isCountry(parts[i])) country = parts[i];
    break;  // variants and extensions follow the country
  }
  try {
    return Locale(parts[0], country);
  } catch (...) {
    return std::nullopt;
  }
}

std::vector<Locale> Locale::fromEnvironment() {
  std::vector<Locale> out;
  // Skips texts that do not parse and locales already listed, so the first mention sets the rank.
  const auto add = [&](std::string_view text) {
    if (auto locale = parse(text); locale && std::find(out.begin(), out.end(), *locale) == out.end()) {
      out.push_back(*locale);
    }
  };
  if (const char* list = std::getenv("LANGUAGE")) {
    std::string_view rest(list);
    while (!rest.empty()) {
      const auto end = rest.find(':');
      add(rest.substr(0, end));
      rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    }
  }
  // An empty variable counts as unset. LC_ALL=C adds nothing, yet it still ends the search and
  // LANG is not read.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (const char* value = std::getenv(name); value != nullptr && *value != '\0') {
      add(value);
      break;  // the first one set is the one in force
    }
  }
  return out;
}

std::string Locale::toLanguageTag() const { return _country.empty() ? _language : _language + "-" + _country; }

std::string Locale::toString() const { return _country.empty() ? _language : _language + "_" + _country; }

}  // namespace tk

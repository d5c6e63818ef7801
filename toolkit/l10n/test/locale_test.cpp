/*
 * Checks how locales are parsed, how the device's list is read from the environment, and how such
 * a list is matched with the supported locales. Most expectations are tables of input and result.
 * The environment test changes variables of the whole process and puts them back before it
 * asserts, so a failure cannot leak into other tests.
 */
#include "toolkit/l10n/locale.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "toolkit/l10n/localizations.hpp"

namespace {

using tk::Locale;
using ::testing::ElementsAre;

TEST(Locale, ParsesTheUsualSpellings) {
  // Only language and country survive: script, encoding, modifier and variant are dropped and the
  // case is normalised. Text without a usable language gives no locale, while a bad country after
  // a good language loses just the country.
  const std::vector<std::pair<const char*, std::optional<std::string>>> cases = {
      {"fr", "fr"},           {"fr-CH", "fr-CH"},         {"fr_ch", "fr-CH"},   {"fr_CH.UTF-8", "fr-CH"},
      {"de_DE@euro", "de-DE"}, {"zh-Hant-TW", "zh-TW"},   {"es-419", "es-419"}, {"en-US-posix", "en-US"},
      {"C", std::nullopt},     {"POSIX", std::nullopt},   {"", std::nullopt},   {"../../etc", std::nullopt},
      {"fr-C/H", "fr"},
  };
  for (const auto& [text, tag] : cases) {
    SCOPED_TRACE(text);
    const auto locale = Locale::parse(text);
    EXPECT_EQ(locale ? std::optional(locale->toLanguageTag()) : std::nullopt, tag);
  }
  EXPECT_EQ(Locale("FR", "ch").toString(), "fr_CH");
  // The constructor throws on a malformed part, where parse() returns nothing or drops the
  // country.
  EXPECT_THROW(Locale("f"), std::invalid_argument);
  EXPECT_THROW(Locale("fr", "../x"), std::invalid_argument);
}

TEST(Locale, ReadsTheDevicesPreferencesFromTheEnvironment) {
  struct Env {
    const char* name;
    std::optional<std::string> saved;
  };
  std::vector<Env> env = {{"LANGUAGE", {}}, {"LC_ALL", {}}, {"LC_MESSAGES", {}}, {"LANG", {}}};
  for (auto& e : env) {
    if (const char* v = std::getenv(e.name)) e.saved = v;
  }
  // LANGUAGE comes first, in its own order and with the repeated fr_BE dropped. LC_ALL is empty
  // and so passed over, LC_MESSAGES adds nl_NL, and LANG is not used.
  setenv("LANGUAGE", "fr_BE:de:fr_BE", 1);
  setenv("LC_ALL", "", 1);
  setenv("LC_MESSAGES", "nl_NL.UTF-8", 1);
  setenv("LANG", "en_US.UTF-8", 1);
  const auto locales = Locale::fromEnvironment();
  for (const auto& e : env) {
    if (e.saved) {
      setenv(e.name, e.saved->c_str(), 1);
    } else {
      unsetenv(e.name);
    }
  }
  EXPECT_THAT(locales, ElementsAre(Locale("fr", "BE"), Locale("de"), Locale("nl", "NL")));
}

TEST(Localizations, ResolvesTheDeviceLocaleAmongTheSupportedOnes) {
  const std::vector<Locale> supported = {Locale("fr", "FR"), Locale("fr", "CH"), Locale("en"),
                                         Locale("es"),       Locale("de"),       Locale("nl")};
  const Locale en("en");
  struct Case {
    std::vector<Locale> preferred;
    Locale expected;
  };
  // The preferred list is walked in order, and a language without a supported locale is skipped:
  // pt-BR then es-MX gives "es". The fallback is reached only when no language matches.
  const std::vector<Case> cases = {
      {{Locale("fr", "CH")}, Locale("fr", "CH")},
      {{Locale("fr", "BE")}, Locale("fr", "FR")},  // first supported French
      {{Locale("fr")}, Locale("fr", "FR")},
      {{Locale("fr", "BE"), Locale("fr", "CH")}, Locale("fr", "CH")},  // a later exact French wins
      {{Locale("en", "US")}, en},
      {{Locale("de", "AT")}, Locale("de")},
      {{Locale("pt", "BR")}, en},
      {{Locale("pt", "BR"), Locale("es", "MX")}, Locale("es")},
      {{Locale("nl", "BE"), Locale("fr", "FR")}, Locale("nl")},  // the user's order beats exactness
      {{}, en},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tk::Localizations::resolve(c.preferred, supported, en), c.expected)
        << (c.preferred.empty() ? "none" : c.preferred[0].toLanguageTag());
  }
}

}  // namespace

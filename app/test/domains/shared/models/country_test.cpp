/*
 * Checks the country list as a whole, then the lookups built on it. The list has a fixed block in
 * front and an alphabetical remainder, so positions are part of what is tested. Lookups by code
 * return a pointer that is null for an unknown code, whereas the default for a locale falls back
 * to another country. Search is tried with names in both languages and with codes.
 */
#include "app/lib/domains/shared/models/country.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

namespace quorvel {
namespace {

using ::testing::ElementsAre;

// The result holds views and copies no text, so the strings behind code() must outlive it.
std::vector<std::string_view> codesOf(const std::vector<Country>& countries) {
  std::vector<std::string_view> codes;
  for (const auto& country : countries) codes.push_back(country.code());
  return codes;
}

TEST(Country, TheListHoldsTheFixedBlockThenTheRestByEnglishName) {
  const auto& all = Country::all();
  // An ASSERT, because the fixed positions read below need a list of this length.
  ASSERT_EQ(all.size(), 196u);
  std::set<std::string_view> unique;
  for (const auto& country : all) unique.insert(country.code());
  // A set drops duplicates, so an equal size means that no code occurs twice.
  EXPECT_EQ(unique.size(), 196u);

  EXPECT_EQ(all[0], Country("FR", "France", "France"));
  EXPECT_EQ(all[20], Country("CI", "Côte d’Ivoire", "Côte d’Ivoire"));
  EXPECT_EQ(all[22], Country("CD", "DR Congo", "RD Congo"));
  EXPECT_EQ(all[34], Country("LB", "Lebanon", "Liban"));
  EXPECT_EQ(all[35].code(), "AF");
  EXPECT_EQ(all.back().code(), "ZW");
  // Positions 0 to 34 are the fixed block. Starting at 36 makes 35 and 36 the first pair compared,
  // so Lebanon at 34 is never held against AF.
  for (std::size_t i = 36; i < all.size(); ++i) {
    EXPECT_LT(all[i - 1].nameEn(), all[i].nameEn()) << all[i].code();
  }
  struct Row {
    const char* code;
    const char* en;
    const char* fr;
  };
  for (const Row& row :
       {Row{"CV", "Cape Verde", "Cap-Vert"}, Row{"CZ", "Czechia", "Tchéquie"}, Row{"SZ", "Eswatini", "Eswatini"},
        Row{"MM", "Myanmar", "Birmanie"}, Row{"KP", "North Korea", "Corée du Nord"},
        Row{"MK", "North Macedonia", "Macédoine du Nord"}, Row{"PS", "Palestine", "Palestine"},
        Row{"ST", "Sao Tome and Principe", "Sao Tomé-et-Principe"}, Row{"KR", "South Korea", "Corée du Sud"},
        Row{"TW", "Taiwan", "Taïwan"}, Row{"TL", "Timor-Leste", "Timor oriental"}, Row{"TR", "Turkiye", "Turquie"},
        Row{"VA", "Vatican City", "Vatican"}, Row{"DE", "Germany", "Allemagne"}, Row{"TD", "Chad", "Tchad"},
        Row{"EG", "Egypt", "Égypte"}}) {
    const Country* country = Country::fromCode(row.code);
    ASSERT_NE(country, nullptr) << row.code;
    EXPECT_EQ(country->nameEn(), row.en);
    EXPECT_EQ(country->nameFr(), row.fr);
  }
}

TEST(Country, LookupsAndFlags) {
  EXPECT_EQ(Country::fromCode("gb")->nameEn(), "United Kingdom");
  // The United Kingdom is found under GB only; "UK" is no alias.
  EXPECT_EQ(Country::fromCode("UK"), nullptr);
  EXPECT_EQ(Country::fromCode(std::nullopt), nullptr);
  // One regional indicator symbol per letter: F is U+1F1EB and R is U+1F1F7.
  EXPECT_EQ(Country::fromCode("FR")->flag(), "\U0001F1EB\U0001F1F7");
  EXPECT_EQ(Country::fromCode("CH")->title("fr"), "Suisse");
  // There are no German names, so "de" gets the English one.
  EXPECT_EQ(Country::fromCode("CH")->title("de"), "Switzerland");

  EXPECT_THAT(codesOf(Country::featuredForLanguage("fr")), ElementsAre("FR", "BE", "CH", "LU", "CA"));
  EXPECT_THAT(codesOf(Country::featuredForLanguage("de")), ElementsAre("DE", "AT", "CH", "LU", "LI"));
  // A tag with a region is not cut down to "fr": it gets a different list.
  EXPECT_THAT(codesOf(Country::featuredForLanguage("fr-CH")), ElementsAre("FR", "GB", "ES", "DE", "IT"));

  EXPECT_EQ(Country::defaultForLocale("de").code(), "DE");
  EXPECT_EQ(Country::defaultForLocale("pt").code(), "FR");
  EXPECT_EQ(Country::defaultForLocale("en").code(), "GB");
  // A known region wins over the language, in lower case too; the unknown "XX" below leaves the
  // choice to the language.
  EXPECT_EQ(Country::defaultForLocale("fr", "be").code(), "BE");
  EXPECT_EQ(Country::defaultForLocale("en", "XX").code(), "GB");
}

TEST(Country, MatchesNamesAndCodesWhateverTheCase) {
  auto matching = [](std::string_view query) {
    std::vector<std::string_view> codes;
    for (const auto& country : Country::all()) {
      if (country.matches(query)) codes.push_back(country.code());
    }
    return codes;
  };
  EXPECT_EQ(matching("  ").size(), 196u);
  EXPECT_TRUE(Country::fromCode("CH")->matches("sui"));
  const auto ch = matching("CH");
  EXPECT_EQ(ch, matching("ch"));
  // TD and CZ match through their names, Chad and Czechia, not their codes.
  for (auto code : {"CH", "TD", "CZ"}) EXPECT_NE(std::find(ch.begin(), ch.end(), code), ch.end()) << code;
  // Outer blanks are dropped and case is ignored for accented letters as well, so this finds
  // "Égypte".
  EXPECT_TRUE(Country::fromCode("EG")->matches(" ÉGY "));
  EXPECT_FALSE(Country::fromCode("EG")->matches("xyz"));
}

}  // namespace
}  // namespace quorvel

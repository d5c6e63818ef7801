/*
 * Checks how a school programme is chosen by country and region, and which levels, classes, tracks
 * and labels it offers. Lookups return references or pointers to shared programmes, so comparing
 * addresses proves that two inputs lead to the same object and not to an equal copy. A country
 * without a programme of its own gets a generic one, and an unknown region falls back to its
 * country's programme. The last test covers the label type and its English fallback.
 */
#include "app/lib/domains/shared/models/school_program.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quorvel {
namespace {

using ::testing::IsEmpty;
using Level = SchoolStudyLevel;

TEST(SchoolProgram, CountryLookup) {
  // No country at all means the French programme, not the generic one.
  const SchoolProgram& french = SchoolProgram::forCountryCode(std::nullopt);
  EXPECT_EQ(french.countryCode(), "FR");
  EXPECT_EQ(&SchoolProgram::forCountryCode("fr"), &french);

  // The generic programme has an empty country code. It offers study levels but no classes or
  // tracks, so callers must cope with empty lists.
  const SchoolProgram& generic = SchoolProgram::forCountryCode("LU");
  EXPECT_EQ(generic.countryCode(), "");
  EXPECT_THAT(generic.cursusFor(Level::secondary2), IsEmpty());
  EXPECT_THAT(generic.classesByLevel(), IsEmpty());
  for (const auto& option : generic.levels()) {
    for (const char* language : {"fr", "en", "es", "de", "nl"}) {
      EXPECT_FALSE(option.label.of(language).empty());
    }
    // of() replaces a missing translation with English, so the loop above cannot notice one. The
    // optional fields themselves have to be looked at.
    EXPECT_TRUE(option.label.es && option.label.de && option.label.nl);
  }
  EXPECT_EQ(generic.studyLevelOption(Level::student)->label.of("de"), "Studium");
}

TEST(SchoolProgram, RegionsResolveToTheirProgrammes) {
  auto secondary1 = [](std::optional<std::string_view> country, std::optional<std::string_view> region) {
    return SchoolProgram::resolve(country, region).studyLevelOption(Level::secondary1)->label.fr;
  };
  // The label for this region is Italian even in its French slot.
  EXPECT_EQ(secondary1("CH", "CH-TI"), "Scuola media");
  EXPECT_EQ(secondary1("CH", "CH-ZH"), "Secondaire I");
  EXPECT_EQ(SchoolProgram::resolve("CH", "CH-ZH").studyLevelOption(Level::secondary1)->label.de, "Sekundarstufe I");
  // A missing, unknown or lower-case region and the value "other" are not errors: they give the
  // very programme of the country.
  for (std::optional<std::string_view> region : {std::optional<std::string_view>{}, {"CH-XX"}, {"ch-ti"}, {"other"}}) {
    EXPECT_EQ(&SchoolProgram::resolve("CH", region), &SchoolProgram::forCountryCode("CH"));
  }
  // The country code is upper-cased for the group, the region code is not.
  const auto& flemish = SchoolProgram::resolve("be", "BE-VLG");
  EXPECT_EQ(flemish.studyLevelOption(Level::secondary1)->label.of("nl"), "Lagere graad");
  EXPECT_EQ(SchoolProgram::resolve("BE", std::nullopt).studyLevelOption(Level::secondary1)->label.fr,
            "Secondaire inférieur");
  EXPECT_EQ(SchoolProgram::resolve("BE", "BE-DG").cursusOption(SchoolCursus::general)->label.of("de"),
            "Allgemeinbildend");

  EXPECT_TRUE(SchoolProgram::hasRegions("CH"));
  EXPECT_TRUE(SchoolProgram::hasRegions("ch"));
  EXPECT_TRUE(SchoolProgram::hasRegions("BE"));
  EXPECT_FALSE(SchoolProgram::hasRegions("FR"));
  EXPECT_FALSE(SchoolProgram::hasRegions(std::nullopt));

  const auto* swiss = SchoolProgram::regionGroupForCountryCode("CH");
  ASSERT_NE(swiss, nullptr);
  // The order of the regions is pinned as well and does not follow the codes: CH-GE comes first
  // although CH-BS is in the list.
  EXPECT_EQ(swiss->regions.size(), 26u);
  EXPECT_EQ(swiss->regions.front().code, "CH-GE");
  EXPECT_EQ(swiss->regions.back().code, "CH-TG");
  EXPECT_EQ(SchoolProgram::regionByCode("CH", "CH-BS")->label.of("de"), "Bâle-Ville");  // same in every language
  EXPECT_EQ(SchoolProgram::regionGroupForCountryCode("BE")->regions.size(), 3u);
}

TEST(SchoolProgram, ClassesAndTracks) {
  const std::vector<std::string_view> countries{"FR", "CH", "DE", "US", "GB", "IT", "ES", "XX"};
  std::size_t classes = 0;
  // A set of addresses counts distinct programmes: eight countries, XX giving the generic one, two
  // more for Swiss regions and three for Belgian ones make 13. Two inputs sharing a programme
  // would lower the number.
  std::set<const SchoolProgram*> programs;
  for (auto country : countries) programs.insert(&SchoolProgram::forCountryCode(country));
  for (auto region : {"CH-ZH", "CH-TI"}) programs.insert(&SchoolProgram::resolve("CH", region));
  for (auto region : {"BE-FWB", "BE-VLG", "BE-DG"}) programs.insert(&SchoolProgram::resolve("BE", region));
  EXPECT_EQ(programs.size(), 13u);
  for (const SchoolProgram* program : programs) {
    EXPECT_THAT(program->classesFor(Level::other), IsEmpty());
    // An assertion that stops the test, because the next line indexes the fourth level.
    ASSERT_EQ(program->levels().size(), 4u);
    EXPECT_EQ(program->levels()[3].label.fr, "Autre");
    for (const auto& [level, options] : program->classesByLevel()) classes += options.size();
  }
  // The sum over the 13 programmes, so adding or removing a class anywhere in them means changing
  // this number.
  EXPECT_EQ(classes, 123u);

  for (auto country : {"DE", "US", "GB", "ES", "LU"}) {
    EXPECT_THAT(SchoolProgram::forCountryCode(country).cursusFor(Level::secondary2), IsEmpty()) << country;
  }
  const auto& french = SchoolProgram::forCountryCode("FR");
  EXPECT_EQ(french.cursusFor(Level::secondary2).size(), 3u);
  EXPECT_EQ(french.classOption("master")->label.en, "Master's");
  // Class ids belong to a programme: the Swiss one knows ch_master but not master.
  EXPECT_EQ(SchoolProgram::forCountryCode("CH").classOption("master"), nullptr);
  EXPECT_NE(SchoolProgram::forCountryCode("CH").classOption("ch_master"), nullptr);
  // The lookup by level finds a class just within that level, so "terminale" exists for secondary2
  // alone and a missing level finds nothing.
  EXPECT_EQ(french.classOptionFor(Level::secondary1, "terminale"), nullptr);
  EXPECT_EQ(french.classOptionFor(Level::secondary2, "terminale")->label.fr, "Terminale");
  EXPECT_EQ(french.classOptionFor(std::nullopt, "terminale"), nullptr);
  EXPECT_EQ(french.cursusOptionFor(Level::secondary2, SchoolCursus::techno)->label.en, "Technological");
  EXPECT_EQ(french.cursusOptionFor(Level::secondary1, SchoolCursus::techno), nullptr);
  EXPECT_EQ(SchoolProgram::forCountryCode("ES").classOption("es_eso_3")->label.of("es"), "3º ESO");
}

TEST(L10n, FallsBackToEnglishOutsideItsLanguages) {
  // es and nl are left unset on purpose: they must give the English text and not the French one,
  // although French comes first.
  const L10n label{.fr = "Lycée", .en = "High school", .de = "Oberstufe"};
  EXPECT_EQ(label.of("fr"), "Lycée");
  EXPECT_EQ(label.of("de"), "Oberstufe");
  EXPECT_EQ(label.of("es"), "High school");
  EXPECT_EQ(label.of("nl"), "High school");
  EXPECT_EQ(label.of("it"), "High school");
  EXPECT_EQ(label.of("pt"), "High school");
}

}  // namespace
}  // namespace quorvel

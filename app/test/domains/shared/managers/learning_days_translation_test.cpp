// The default week's day titles come from the process's one localization
// service, so they follow the interface language.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/lib/domains/shared/managers/user_manager.hpp"
#include "app/test/support/profile_backend_fixture.hpp"
#include "toolkit/l10n/in_memory_translation_loader.hpp"
#include "toolkit/l10n/localization_service.hpp"

namespace quorvel {
namespace {

// Adds a localization service to the profile backend fixture, with a second manager that
// translates through it.
struct LearningDaysTranslationTest : testing::ProfileBackendFixture {
  // Each file holds only Monday and Sunday, so the other days show what a missing key gives. There
  // is no "de" file, which makes that load fail.
  std::shared_ptr<tk::InMemoryTranslationLoader> files = std::make_shared<tk::InMemoryTranslationLoader>(
      std::map<std::string, std::string>{{"fr-FR", R"({"days_mon": "Lun", "days_sun": "Dim"})"},
                                         {"en", R"({"days_mon": "Mon", "days_sun": "Sun"})"}});
  tk::LocalizationService localization{files};
  // The callback asks the service at each lookup, so a later load changes the titles without a new
  // manager.
  std::shared_ptr<UserManager> localized = UserManager::create(
      {.userRepository = std::make_shared<UserRepository>(client),
       .authService = service,
       .client = client,
       .preferences = prefs,
       .offlineCache = cache,
       .translate = [this](std::string_view key) { return localization.translate(key); }});

  std::vector<std::string> titles() {
    std::vector<std::string> out;
    // Held in a local so that the week outlives the loop over its days.
    const LearningDays week = localized->learningDays();
    for (const auto& day : week.days()) out.push_back(day.title());
    return out;
  }
};

TEST_F(LearningDaysTranslationTest, TitlesFollowEachLoadAndAFailedLoadKeepsThePrevious) {
  // Without a loaded file the key itself is the title.
  EXPECT_EQ(titles().front(), "days_mon");  // nothing loaded yet

  await(localization.load(tk::Locale("fr", "FR")));
  auto fr = titles();
  ASSERT_EQ(fr.size(), 7u);
  EXPECT_EQ(fr.front(), "Lun");
  EXPECT_EQ(fr.back(), "Dim");
  EXPECT_EQ(fr.at(1), "days_tue");  // a key the file lacks reads as itself

  await(localization.load(tk::Locale("en")));
  EXPECT_EQ(titles().front(), "Mon");

  EXPECT_THROW(await(localization.load(tk::Locale("de"))), std::exception);
  // Still the English title: the failed load did not clear the table loaded before it.
  EXPECT_EQ(titles().back(), "Sun");
}

}  // namespace
}  // namespace quorvel

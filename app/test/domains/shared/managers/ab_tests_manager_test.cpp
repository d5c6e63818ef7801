// A/B tests: one draw per device and test, kept in the preferences; the
// short-onboarding test is only read.
#include "app/lib/domains/shared/managers/ab_tests_manager.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/base/in_memory_preferences_store.hpp"

namespace quorvel {
namespace {

using ABTestValues = std::vector<std::pair<std::string, bool>>;

// A device: its preferences outlive the managers of successive launches.
class ABTestsFixture : public ::testing::Test {
 protected:
  // A launch: a new manager fed with the remote configuration's names.
  std::shared_ptr<ABTestsManager> launch(std::vector<std::string> names, int drawn = 0) {
    auto manager = std::make_shared<ABTestsManager>(ABTestsManager::Options{
        .preferences = preferences,
        .draw =
            [this, drawn] {
              ++draws;
              return drawn;
            },
        // A drawn test beside the real ones, as the enumeration gains them.
        .tests = withDrawnTest(),
    });
    manager->addListener([this] { ++notifications; });
    manager->updateRemoteConfigAbTests(std::move(names));
    manager->launchABTests();
    return manager;
  }

  static std::vector<ABTestsManager::Test> withDrawnTest() {
    auto tests = ABTestsManager::knownTests();
    tests.push_back({"isNewPaywall", true});
    return tests;
  }

  std::shared_ptr<tk::InMemoryPreferencesStore> preferences = std::make_shared<tk::InMemoryPreferencesStore>();
  int draws = 0;
  int notifications = 0;
};

TEST_F(ABTestsFixture, TheFirstLaunchDrawsAndStoresAndLaterLaunchesReuse) {
  for (const auto& [drawn, value] : {std::pair{0, true}, std::pair{1, false}}) {
    SCOPED_TRACE(drawn);
    preferences->clear();
    draws = 0;
    auto first = launch({"isNewPaywall"}, drawn);
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(first->getValue("isNewPaywall"), value);
    EXPECT_EQ(preferences->getBool("isNewPaywall"), value);

    // The next launch draws the other way, but the device keeps its group.
    auto next = launch({"isNewPaywall"}, 1 - drawn);
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(next->getValue("isNewPaywall"), value);
    EXPECT_EQ((next->allABTests()), (ABTestValues{{"isShortOnboarding", false}, {"isNewPaywall", value}}));
  }
}

TEST_F(ABTestsFixture, ATestNoLongerNamedKeepsItsValueButIsNotReadAgain) {
  auto manager = launch({"isNewPaywall"}, 0);
  ASSERT_TRUE(manager->getValue("isNewPaywall"));
  preferences->setBool("isNewPaywall", false);
  manager->updateRemoteConfigAbTests({});
  manager->launchABTests();
  EXPECT_TRUE(manager->getValue("isNewPaywall"));      // this process keeps what it had
  EXPECT_FALSE(launch({})->getValue("isNewPaywall"));  // a new launch does not read it
}

TEST_F(ABTestsFixture, UnknownNamesChangeNothing) {
  auto manager = launch({"isUnknownTest", "", "ISNEWPAYWALL"});
  EXPECT_EQ(draws, 0);
  EXPECT_TRUE(preferences->keys().empty());
  EXPECT_EQ((manager->allABTests()), (ABTestValues{{"isShortOnboarding", false}, {"isNewPaywall", false}}));
  EXPECT_FALSE(manager->getValue("isUnknownTest"));
}

TEST_F(ABTestsFixture, ShortOnboardingIsReadNeverDrawn) {
  // Named or not, it is false until its preference says otherwise.
  EXPECT_FALSE(launch({"isShortOnboarding"})->isShortOnboarding());
  EXPECT_FALSE(launch({})->isShortOnboarding());
  EXPECT_EQ(draws, 0);
  EXPECT_FALSE(preferences->containsKey("isShortOnboarding"));

  preferences->setBool("isShortOnboarding", true);
  EXPECT_TRUE(launch({})->isShortOnboarding());
  EXPECT_TRUE(launch({})->getValue(ABTests::isShortOnboarding));
}

TEST_F(ABTestsFixture, ALaunchNotifiesTwice) {
  launch({"isNewPaywall"});
  EXPECT_EQ(notifications, 2);  // the names, then the values
}

TEST(ABTestsManager, TheProcessWideManagerKnowsEveryTest) {
  auto manager = ABTestsManager::instance();
  EXPECT_EQ(manager, ABTestsManager::instance());
  ASSERT_EQ(manager->allABTests().size(), 1u);
  EXPECT_EQ(manager->allABTests().front().first, "isShortOnboarding");
}

}  // namespace
}  // namespace quorvel

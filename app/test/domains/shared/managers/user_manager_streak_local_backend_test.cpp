// The launch streak over the local backend, whose timestamp columns keep
// instants: a last launch written without its zone came back a day off.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

#include "app/lib/domains/shared/managers/user_manager.hpp"
#include "app/test/support/local_backend_fixture.hpp"
#include "toolkit/base/calendar_day.hpp"
#include "toolkit/base/in_memory_preferences_store.hpp"
#include "toolkit/base/local_zone.hpp"

namespace quorvel {
namespace {

class LaunchStreakLocalBackendTest : public testing::LocalBackendFixture<::testing::TestWithParam<const char*>> {
 protected:
  tk::LocalZone::Override zone{GetParam()};
  std::shared_ptr<tk::InMemoryPreferencesStore> prefs = std::make_shared<tk::InMemoryPreferencesStore>();
  std::shared_ptr<platform::supabase::SupabaseClient> client = makeClient(prefs);

  // Moves the device and the server to a local wall time (forward only).
  void moveTo(const tk::CalendarDay& day, int hour) {
    const auto target = day.startInstant().add(std::chrono::hours(hour));
    const auto by = target.instant() - tk::DateTime::fromInstant(clock.now(), true).instant();
    ASSERT_GE(by.count(), 0);
    clock.setWallTime(std::chrono::time_point_cast<tk::Clock::WallTime::duration>(target.instant()));
    server.clock().advance(by);
  }

  // One launch of the app: a new manager loads the profile and counts the day.
  std::int64_t launch() {
    auto manager = UserManager::create({.userRepository = std::make_shared<UserRepository>(client),
                                        .authService = nullptr,
                                        .client = client,
                                        .preferences = prefs,
                                        .offlineCache = std::make_shared<OfflineLaunchCache>(prefs),
                                        .recoverSession = [] { return tk::Future<void>::value(); }});
    EXPECT_TRUE(await(manager->initUserProfile(nullptr)));
    loop.runUntilIdle();
    auto stored = await(UserRepository(client).getCurrentUserProfile());
    EXPECT_TRUE(stored);
    if (!stored) return -1;
    EXPECT_EQ(manager->userProfile()->followingLearningDays(), stored->followingLearningDays());
    return stored->followingLearningDays();
  }
};

TEST_P(LaunchStreakLocalBackendTest, TwoLaunchesOneDayKeepTheStreakAndTheNextDayGrowsIt) {
  await(client->auth().signInAnonymously());
  ASSERT_TRUE(await(UserRepository(client).createUserProfile(
      {.advices = {}, .coachRef = 1, .firstName = "Inès", .gender = 2, .lang = "fr", .learningTimeGoal = 20})));
  const auto day = tk::CalendarDay::ofLocal(tk::DateTime::fromInstant(clock.now(), false)).addDays(1);

  moveTo(day, 0);
  moveTo(day, 1);  // just after midnight: the day starts in the other UTC day in both zones
  const std::int64_t first = launch();
  EXPECT_GE(first, 1);
  moveTo(day, 22);
  EXPECT_EQ(launch(), first);
  moveTo(day.addDays(1), 8);
  EXPECT_EQ(launch(), first + 1);
  moveTo(day.addDays(1), 23);
  EXPECT_EQ(launch(), first + 1);
}

INSTANTIATE_TEST_SUITE_P(Zones, LaunchStreakLocalBackendTest,
                         ::testing::Values("America/Los_Angeles", "Asia/Tokyo"));

}  // namespace
}  // namespace quorvel

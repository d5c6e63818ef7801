/*
 * Runs the time tracker and the profile manager on a test clock against scripted answers to check
 * how study minutes are counted, sent and stored. Some tests drive the tracker with lifecycle
 * changes and clock steps, the others call incrementTodayMinutes directly. sentMinutes holds the
 * count each send carried, and a send with no scripted answer fails. Every test starts signed in
 * with a fetched profile, on a Wednesday.
 */
#include "app/lib/domains/shared/services/time_tracker_service.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/test/support/profile_backend_fixture.hpp"
#include "toolkit/base/local_zone.hpp"

namespace quorvel {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using std::chrono::seconds;
using State = tk::AppLifecycleState;

// The week of Monday 10 March 2025 as the backend answers it.
testing::Answer week(std::vector<std::int64_t> minutes) {
  return testing::Answer::json(200, {{"week_start", "2025-03-10"}, {"minutes", minutes}});
}

struct StudyMinutesTest : testing::ProfileBackendFixture {
  tk::LocalZone::Override zone{"America/Los_Angeles"};
  tk::WidgetsBinding binding{loop};
  // Declared after the binding, so it is destroyed first, while the binding still exists.
  TimeTrackerService tracker{manager, binding};

  void SetUp() override {
    ProfileBackendFixture::SetUp();
    setLocalNow(2025, 3, 12, 10);  // a Wednesday
    signInAs("user-a", false);
    serverRow = testing::profileRow("user-a");
    ASSERT_TRUE(await(manager->fetchUserProfile()));
    // Drops the requests of the setup, so the log holds only what the test itself causes.
    http->clearLog();
  }

  void succeedNext(std::vector<std::int64_t> minutes) {
    minuteAnswers.push_back([answer = week(std::move(minutes))](const platform::HttpRequest&) { return answer; });
  }
  void tick() { await(manager->incrementTodayMinutes()); }
  std::int64_t wednesday() const { return manager->currentWeekTimeSpent().at(2); }
};

TEST_F(StudyMinutesTest, OnlyWholeUninterruptedMinutesCount) {
  succeedNext({0, 0, 1});
  tracker.initialize();
  clock.advance(seconds(59));
  binding.handleAppLifecycleStateChanged(State::inactive);
  clock.advance(seconds(30));
  binding.handleAppLifecycleStateChanged(State::resumed);
  clock.advance(seconds(59));
  // 59 + 30 + 59 = 148 seconds without a send: going inactive discards the 59 seconds already run.
  EXPECT_THAT(sentMinutes, IsEmpty());
  clock.advance(seconds(1));
  EXPECT_THAT(sentMinutes, ElementsAre(1));
  EXPECT_EQ(wednesday(), 1);

  tracker.disposeService();
  clock.advance(seconds(600));
  EXPECT_THAT(sentMinutes, ElementsAre(1));
}

TEST_F(StudyMinutesTest, RepeatedResumesRunOneTimer) {
  tracker.initialize();
  binding.handleAppLifecycleStateChanged(State::hidden);
  binding.handleAppLifecycleStateChanged(State::resumed);
  // This resume finds the timer already running; a second timer would show as a second send after
  // 60 seconds.
  tracker.didChangeAppLifecycleState(State::resumed);
  clock.advance(seconds(60));
  EXPECT_THAT(sentMinutes, ElementsAre(1));
  EXPECT_EQ(wednesday(), 1);
}

TEST_F(StudyMinutesTest, FailedMinutesAreSentWithTheNextTickUpToSixty) {
  // No answer scripted: the sends fail.
  tick();
  tick();
  tick();
  succeedNext({0, 0, 4});
  tick();
  // Each failed send leaves its minute pending, so the next carries the sum, until the 4 is
  // answered.
  EXPECT_THAT(sentMinutes, ElementsAre(1, 2, 3, 4));
  EXPECT_EQ(wednesday(), 4);

  sentMinutes.clear();
  for (int i = 0; i < 62; ++i) tick();
  succeedNext({0, 0, 64});
  tick();
  // 62 failing sends and one answered: the count reaches 60 at index 59 and stays there for the
  // three after it.
  ASSERT_EQ(sentMinutes.size(), 63u);
  EXPECT_EQ(sentMinutes[59], 60);
  EXPECT_EQ(sentMinutes[61], 60);
  EXPECT_EQ(sentMinutes.back(), 60);
}

TEST_F(StudyMinutesTest, PendingMinutesOfAnotherDayAreDropped) {
  setLocalNow(2025, 3, 12, 23, 59, 30);
  tick();
  tick();
  setLocalNow(2025, 3, 13, 0, 0, 30);
  succeedNext({0, 0, 2, 1});
  tick();
  // The two pending minutes of the 12th are not carried past midnight: the third send is 1, not 3.
  EXPECT_THAT(sentMinutes, ElementsAre(1, 2, 1));
  EXPECT_EQ(manager->currentWeekTimeSpent().at(3), 1);
  EXPECT_EQ(nlohmann::json::parse(http->requests().back().body)["p_day"], "2025-03-13");
}

TEST_F(StudyMinutesTest, OnlyTheLatestSendsAnswerUpdatesTheWeek) {
  http->deferNext();
  http->deferNext();
  auto first = manager->incrementTodayMinutes();
  auto second = manager->incrementTodayMinutes();
  loop.runUntilIdle();
  ASSERT_EQ(http->exchanges().size(), 2u);
  // Both minutes show in the week before either answer arrives.
  EXPECT_EQ(wednesday(), 2);

  // Answered in reverse order: the older send's 5 must not replace the 9.
  http->exchanges()[1]->respond(week({0, 0, 9}));
  loop.runUntilIdle();
  http->exchanges()[0]->respond(week({0, 0, 5}));
  loop.runUntilIdle();
  EXPECT_TRUE(first.isDone() && second.isDone());
  EXPECT_EQ(wednesday(), 9);
}

TEST_F(StudyMinutesTest, ATickWithoutProfileChangesNothing) {
  await(manager->clearUserProfileAndCache());
  tick();
  EXPECT_THAT(sentMinutes, IsEmpty());
  EXPECT_THAT(manager->currentWeekTimeSpent(), ElementsAre(0, 0, 0, 0, 0, 0, 0));
}

}  // namespace
}  // namespace quorvel

/*
 * Follows a study snapshot from HomeWidgetService over the channel bridge into the host's store,
 * then reads it back with the extension's own code, so both sides must agree on keys and formats.
 * A recording client sits between the service and the channel and shows which pushes were sent.
 * Pushes are asynchronous, so the tests run the loop until idle before they look at the store. The
 * date rules are tested directly on buildSnapshot, which works from the current clock and the
 * local zone. Other cases cover skipped, merged, failed and repeated pushes.
 */
#include "app/lib/domains/shared/services/home_widget_service.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "app/test/domains/shared/services/widgets_bridge_fixture.hpp"
#include "extension/study_calendar.hpp"
#include "extension/study_snapshot.hpp"
#include "extension/study_state.hpp"
#include "platform/host/home_widget_host.hpp"
#include "platform/plugins/channel_home_widget.hpp"
#include "toolkit/base/local_zone.hpp"

namespace quorvel {
namespace {

using ::testing::ElementsAre;

// The channel client, with a record of what it was asked to send.
class RecordingHomeWidget final : public platform::plugins::HomeWidget {
 public:
  explicit RecordingHomeWidget(std::shared_ptr<platform::plugins::HomeWidget> inner) : _inner(std::move(inner)) {}

  // Noted before it is passed on, so a push that fails in the host still counts as sent.
  tk::Future<void> update(std::string snapshotJson) override {
    calls.push_back("update");
    return _inner->update(std::move(snapshotJson));
  }
  tk::Future<void> clear() override {
    calls.push_back("clear");
    return _inner->clear();
  }

  std::vector<std::string> calls;

 private:
  std::shared_ptr<platform::plugins::HomeWidget> _inner;
};

// A profile row as the backend answers it, with `extra` keys added.
UserProfile widgetProfile(const Json& extra = Json::object()) {
  Json row = {{"first_name", "Ana"},
              {"gender", 2},
              {"following_learning_days", 4},
              {"learning_time_goal", 30},
              {"advices", Json::array()},
              {"coach_ref", 1},
              {"uuid", "user-a"},
              {"is_admin", false},
              {"creation_origin", 0},
              {"account_role", "student"}};
  // Assigned after the defaults, so an extra key replaces a default of the same name:
  // {"first_name", "Léa"} wins over "Ana".
  for (const auto& [key, value] : extra.items()) row[key] = value;
  return UserProfile::fromJson(row);
}

// Learning days Monday first; null for a day without date.
Json learningDaysRow(const std::vector<Json>& dates) {
  Json days = Json::array();
  // A day without a date still takes its place, because the position in the list stands for the
  // weekday.
  for (const auto& date : dates) days.push_back({{"title", "day"}, {"learningDate", date}});
  return {{"days", days}};
}

struct HomeWidgetServiceTest : testing::WidgetsBridgeFixture {
  // Declared ahead of the service so that the Paris zone is already in force when the service is
  // built.
  tk::LocalZone::Override zone{"Europe/Paris"};
  platform::host::HomeWidgetHost host{bridge.host(), store};
  std::shared_ptr<RecordingHomeWidget> homeWidget =
      std::make_shared<RecordingHomeWidget>(std::make_shared<platform::plugins::ChannelHomeWidget>(bridge.app()));
  HomeWidgetService service{homeWidget};

  // With this date the current week runs from Monday 24 to Sunday 30 March. The clocks go forward
  // on that Sunday, which some cases below make use of.
  HomeWidgetServiceTest() { setLocalNow(2025, 3, 27, 10); }  // a Thursday

  // Reads through the extension's loader, not the app's code, so a changed key or format shows up
  // here.
  [[nodiscard]] std::optional<widgets::StudySnapshot> stored() const { return widgets::loadSnapshot(&defaults); }
  // Counts attempts, failed ones included; clears are not part of it.
  [[nodiscard]] long updates() const { return std::ranges::count(homeWidget->calls, "update"); }

  // The suite's lock file turned into a directory: every write of the host fails.
  [[nodiscard]] std::filesystem::path blockStore() const {
    // The file has to be removed first, since a directory cannot be created where a regular file
    // stands. The path is returned so that the test can remove the block again.
    auto lock = directory / (std::string{testing::kWidgetsAppGroup} + ".json.lock");
    std::filesystem::remove(lock);
    std::filesystem::create_directories(lock);
    return lock;
  }

  // As the backend stores the local midnight of a Paris day.
  static std::string parisMidnight(int month, int day) {
    // Paris is one hour ahead of UTC until 30 March, so parisMidnight(3, 27) is 23:00 UTC on the
    // 26th. Code that took the date straight from the text would be a day early.
    return tk::CalendarDay(2025, month, day).startInstant().toUtc().toIso8601String();
  }
};

TEST_F(HomeWidgetServiceTest, TheExtensionReadsTheSnapshotFieldByField) {
  // The seventh slot holds 23 March, the Sunday before this week, so it must come out as inactive.
  const auto user = widgetProfile({
      {"last_opened_at", parisMidnight(3, 27)},
      {"learning_days", learningDaysRow({parisMidnight(3, 24), nullptr, parisMidnight(3, 26), parisMidnight(3, 27),
                                         nullptr, nullptr, parisMidnight(3, 23)})},
      {"time_spent_by_day", {{"week_start", "2025-03-24"}, {"minutes", {30, 0, 45, 12}}}},
  });
  // Sent before a profile is known, so it goes out as a clear. The count is kept and is part of
  // the update that follows.
  service.updateSheetCount(3);
  service.updateProfile(user, "en");
  loop.runUntilIdle();

  const auto snapshot = stored();
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->lang, "en");
  EXPECT_EQ(snapshot->firstName, "Ana");
  EXPECT_EQ(snapshot->streak, 4);
  EXPECT_EQ(snapshot->lastActiveDay, "2025-03-27") << "the local day, not the UTC one (26th)";
  EXPECT_EQ(snapshot->weekStart, "2025-03-24");
  EXPECT_EQ(snapshot->activeDays, (std::vector<bool>{true, false, true, true, false, false, false}));
  // Four values are given for Monday to Thursday, and the rest of the week is filled with zeros.
  EXPECT_EQ(snapshot->minutes, (std::vector<std::int64_t>{30, 0, 45, 12, 0, 0, 0}));
  EXPECT_EQ(snapshot->sheetCount, 3);

  const widgets::StudyCalendar calendar{tk::LocalZone::current()};
  const auto state = widgets::StudyState::make(snapshot, clock.nowUtc(), calendar, "fr");
  // Done, because the last active day, 27 March, is today on the test clock.
  EXPECT_EQ(state.status, widgets::StreakStatus::done);
  EXPECT_EQ(state.streak, 4);
  EXPECT_EQ(state.activeDayCount(), 3);
  // Thursday is the fourth entry of the minutes {30, 0, 45, 12}, hence 12.
  EXPECT_EQ(state.todayMinutes(), 12);
  EXPECT_THAT(homeWidget->calls, ElementsAre("clear", "update")) << "the count alone, before the widgetProfile, clears";
}

TEST_F(HomeWidgetServiceTest, TheTextIsCompactJsonWithItsKeysInOrder) {
  const auto user = widgetProfile({
      {"last_opened_at", parisMidnight(3, 27)},
      {"learning_days", learningDaysRow({parisMidnight(3, 24), nullptr})},
      {"time_spent_by_day", {{"week_start", "2025-03-24"}, {"minutes", {30, 0, 45}}}},
  });
  // The keys are not in alphabetical order, which is what a plain nlohmann::json object would
  // give, so the snapshot has to be built with a type that keeps the order of insertion.
  EXPECT_EQ(HomeWidgetService::buildSnapshot(user, "de", 12).dump(),
            R"({"lang":"de","firstName":"Ana","streak":4,"lastActiveDay":"2025-03-27","weekStart":"2025-03-24",)"
            R"("activeDays":[true,false,false,false,false,false,false],"minutes":[30,0,45,0,0,0,0],"sheetCount":12})");

  // Through the host as it is, with a widgetProfile that has no dates at all.
  service.updateProfile(widgetProfile({{"first_name", "Zoé \"Z\""}, {"following_learning_days", 0}}), "fr");
  loop.runUntilIdle();
  // Without dates, every key is still written: an empty lastActiveDay, seven false flags and seven
  // zeros. The quotes in the name check the escaping on the way through the channel.
  EXPECT_EQ(defaults.string(platform::host::HomeWidgetHost::kSnapshotKey),
            R"({"lang":"fr","firstName":"Zoé \"Z\"","streak":0,"lastActiveDay":"","weekStart":"2025-03-24",)"
            R"("activeDays":[false,false,false,false,false,false,false],"minutes":[0,0,0,0,0,0,0],"sheetCount":0})");
}

// Checks that the date decides whether a learning day counts, while its slot decides which flag is
// set.
TEST_F(HomeWidgetServiceTest, OnlyLearningDatesOfThisWeekCountOnTheirLocalDay) {
  struct Case {
    std::size_t slot;
    std::string date;
    bool active;
  };
  // Paris is at UTC+1 here, so 22:59:59Z on the 23rd is 23:59:59 local time, still last week. The
  // entry of 25 March in slot 6 sets the Sunday flag although that date is a Tuesday: the slot is
  // not corrected from the date.
  const std::vector<Case> cases{
      {0, parisMidnight(3, 24), true},         // Monday here, still Sunday in UTC
      {6, parisMidnight(3, 23), false},        // last Sunday
      {6, "2025-03-23T22:59:59.000Z", false},  // last Sunday 23:59:59 here
      {6, "2025-03-25T10:00:00.000Z", true},   // this week, whatever the slot
      {0, "2025-03-17T08:00:00.000Z", false},  // last Monday
      {2, "2025-03-26T12:00:00+09:00", true},  // Wednesday in Tokyo is Wednesday here too
  };
  for (const auto& c : cases) {
    // The other six days are null, so at most the flag of the chosen slot may be true.
    std::vector<Json> dates(7, nullptr);
    dates[c.slot] = c.date;
    const auto snapshot =
        HomeWidgetService::buildSnapshot(widgetProfile({{"learning_days", learningDaysRow(dates)}}), "fr", 0);
    for (std::size_t i = 0; i < 7; ++i) {
      EXPECT_EQ(snapshot["activeDays"][i].get<bool>(), i == c.slot && c.active) << c.date << " in slot " << c.slot;
    }
  }
  const auto shortWeek = HomeWidgetService::buildSnapshot(
      widgetProfile({{"learning_days", learningDaysRow({parisMidnight(3, 24), parisMidnight(3, 25)})}}), "fr", 0);
  EXPECT_EQ(shortWeek["activeDays"], Json({true, true, false, false, false, false, false})) << "missing days are false";
}

// Minutes belong to the week named by week_start. If that is not the current week they are
// replaced by zeros, so last week's values never show under this week's days.
TEST_F(HomeWidgetServiceTest, MinutesOfAnotherWeekRollOverToZeros) {
  const std::vector<std::pair<Json, Json>> cases{
      {"2025-03-24", {5, 6, 7, 8, 0, 0, 0}},
      {parisMidnight(3, 24), {5, 6, 7, 8, 0, 0, 0}},  // this Monday written in UTC
      {"2025-03-17", {0, 0, 0, 0, 0, 0, 0}},          // last week
      {"2025-03-31", {0, 0, 0, 0, 0, 0, 0}},          // next week
  };
  // The Monday written in UTC reads 2025-03-23T23:00, so it matches this week only once it is
  // turned into a local day.
  for (const auto& [weekStart, minutes] : cases) {
    const auto user = widgetProfile({{"time_spent_by_day", {{"week_start", weekStart}, {"minutes", {5, 6, 7, 8}}}}});
    EXPECT_EQ(HomeWidgetService::buildSnapshot(user, "fr", 0)["minutes"], minutes) << weekStart;
  }
  // A profile without any time spent gives the same seven zeros.
  EXPECT_EQ(HomeWidgetService::buildSnapshot(widgetProfile(), "fr", 0)["minutes"], Json({0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(HomeWidgetServiceTest, TheWeekStartsOnTheLocalMonday) {
  struct Case {
    int month, day, hour, minute;
    const char* weekStart;
  };
  // The Sunday cases have to go back six calendar days, and 1 January 2025, a Wednesday, goes back
  // two days into the previous year.
  for (const auto& c : std::vector<Case>{{3, 24, 0, 0, "2025-03-24"},    // Monday: today
                                         {3, 30, 12, 0, "2025-03-24"},   // Sunday: six days earlier
                                         {3, 30, 23, 59, "2025-03-24"},  // the 23-hour Sunday, just before midnight
                                         {3, 31, 0, 0, "2025-03-31"},
                                         {1, 1, 9, 0, "2024-12-30"}}) {
    // buildSnapshot takes no time as an argument, so the clock is moved before each call.
    setLocalNow(2025, c.month, c.day, c.hour, c.minute);
    EXPECT_EQ(HomeWidgetService::buildSnapshot(widgetProfile(), "fr", 0)["weekStart"], c.weekStart)
        << c.month << "-" << c.day << " " << c.hour << ":" << c.minute;
  }
}

TEST_F(HomeWidgetServiceTest, AnUnchangedProfileIsSentOnce) {
  const auto user = widgetProfile({{"last_opened_at", parisMidnight(3, 27)}});
  service.updateProfile(user, "fr");
  service.updateProfile(user, "fr");  // while the first is on its way
  loop.runUntilIdle();
  // An hour later it is still the same day, so the snapshot has not changed and nothing needs
  // sending.
  clock.advance(std::chrono::hours{1});
  service.updateProfile(user, "fr");
  // The count was already 0, so this changes nothing either.
  service.updateSheetCount(0);
  loop.runUntilIdle();
  EXPECT_EQ(updates(), 1);

  // A real change goes out again, which shows that the calls above were skipped for being equal
  // and not because pushing had stopped.
  service.updateSheetCount(5);
  loop.runUntilIdle();
  EXPECT_EQ(updates(), 2);
  EXPECT_EQ(stored()->sheetCount, 5);
}

TEST_F(HomeWidgetServiceTest, ChangesMadeWhileAPushIsOnItsWayGoAfterItTheLatestOnly) {
  service.updateProfile(widgetProfile(), "fr");
  service.updateSheetCount(1);
  service.updateSheetCount(2);
  service.updateProfile(widgetProfile({{"first_name", "Léa"}}), "en");
  loop.runUntilIdle();
  // The first push leaves with the first profile. The three changes made meanwhile become one push
  // with the final state: "Léa", two sheets, "en".
  EXPECT_EQ(updates(), 2);
  EXPECT_EQ(stored()->firstName, "Léa");
  EXPECT_EQ(stored()->sheetCount, 2);
  EXPECT_EQ(stored()->lang, "en");
}

TEST_F(HomeWidgetServiceTest, SigningOutClearsOnce) {
  // Nothing has been sent yet, so the service cannot know what an earlier run left in the store
  // and has to clear it.
  service.updateProfile(std::nullopt, "fr");
  loop.runUntilIdle();
  EXPECT_THAT(homeWidget->calls, ElementsAre("clear")) << "the first push always goes out";

  service.updateProfile(widgetProfile(), "fr");
  loop.runUntilIdle();
  ASSERT_TRUE(stored());
  service.updateProfile(std::nullopt, "fr");
  // Without a profile the language makes no difference, so this is the same clear as the one
  // before.
  service.updateProfile(std::nullopt, "en");
  loop.runUntilIdle();
  // A count without a profile would also be a clear, and the store was already cleared.
  service.updateSheetCount(4);
  loop.runUntilIdle();
  EXPECT_THAT(homeWidget->calls, ElementsAre("clear", "update", "clear"));
  // The key itself is gone; no empty snapshot is left behind.
  EXPECT_FALSE(defaults.object(platform::host::HomeWidgetHost::kSnapshotKey));
}

TEST_F(HomeWidgetServiceTest, AFailedPushIsSentAgainAtTheNextChange) {
  const auto user = widgetProfile();
  // Blocked before the push, so the host receives it but cannot write it.
  auto blocked = blockStore();
  service.updateProfile(user, "fr");
  loop.runUntilIdle();
  EXPECT_FALSE(stored());
  ASSERT_EQ(linesStartingWith("[HomeWidget] push failed: PlatformException(STORE_FAILED").size(), 1U);

  std::filesystem::remove_all(blocked);
  // The profile is the same, yet it has to go out again: a snapshot counts as sent only once its
  // push has succeeded. If the failed one were remembered, the widget would stay empty until the
  // next real change.
  service.updateProfile(user, "fr");
  loop.runUntilIdle();
  EXPECT_EQ(updates(), 2) << "the same text, sent again";
  EXPECT_TRUE(stored());

  // A clear writes to the store too, so the same block makes it fail.
  blocked = blockStore();
  service.updateProfile(std::nullopt, "fr");
  loop.runUntilIdle();
  std::filesystem::remove_all(blocked);
  service.updateProfile(std::nullopt, "fr");
  loop.runUntilIdle();
  EXPECT_EQ(std::ranges::count(homeWidget->calls, "clear"), 2) << "so is a failed clear";
  EXPECT_FALSE(stored());
}

TEST_F(HomeWidgetServiceTest, AHostThatServesNoChannelIsPrintedAndSwallowed) {
  // A bridge with no handler on its host side, so the call finds nobody to answer it.
  tk::MessengerBridge nobody;
  HomeWidgetService lonely{std::make_shared<platform::plugins::ChannelHomeWidget>(nobody.app())};
  lonely.updateProfile(widgetProfile(), "fr");
  // Built without a client at all, which fails with a message of its own.
  HomeWidgetService unconnected;
  unconnected.updateProfile(widgetProfile(), "fr");
  loop.runUntilIdle();
  // The two services push independently, so the order of their lines is left open.
  EXPECT_THAT(linesStartingWith("[HomeWidget] push failed: "),
              ::testing::UnorderedElementsAre(::testing::HasSubstr("MissingPluginException"),
                                              ::testing::HasSubstr("no host connection")));
}

TEST_F(HomeWidgetServiceTest, AfterMidnightInTokyoTheStreakReadsAsDoneToday) {
  // Placed before setLocalNow, which takes its time in the zone then in force, and it covers the
  // Paris zone of the fixture for the rest of the test.
  const tk::LocalZone::Override tokyo{"Asia/Tokyo"};
  setLocalNow(2025, 1, 2, 0, 30);  // a Thursday, still the 1st in UTC
  // The fixture's helper fixes the year at 2025, while this week starts in December 2024.
  const auto tokyoMidnight = [](int year, int month, int day) {
    return tk::CalendarDay(year, month, day).startInstant().toUtc().toIso8601String();
  };
  const auto user = widgetProfile({
      {"following_learning_days", 5},
      {"last_opened_at", tokyoMidnight(2025, 1, 2)},
      {"learning_days", learningDaysRow({tokyoMidnight(2024, 12, 30), tokyoMidnight(2024, 12, 31),
                                         tokyoMidnight(2025, 1, 1), tokyoMidnight(2025, 1, 2)})},
      {"time_spent_by_day", {{"week_start", tokyoMidnight(2024, 12, 30)}, {"minutes", {20, 25, 30, 3}}}},
  });
  service.updateProfile(user, "fr");
  loop.runUntilIdle();

  const auto snapshot = stored();
  ASSERT_TRUE(snapshot);
  // Midnight of 2 January in Tokyo is 15:00 UTC on the 1st, so a day read in UTC would be one too
  // early and the streak would not be done today.
  EXPECT_EQ(snapshot->lastActiveDay, "2025-01-02");
  EXPECT_EQ(snapshot->weekStart, "2024-12-30");
  EXPECT_EQ(snapshot->activeDays, (std::vector<bool>{true, true, true, true, false, false, false}));
  EXPECT_EQ(snapshot->minutes, (std::vector<std::int64_t>{20, 25, 30, 3, 0, 0, 0}));

  const widgets::StudyCalendar calendar{tk::LocalZone::current()};
  const auto state = widgets::StudyState::make(snapshot, clock.nowUtc(), calendar, "fr");
  EXPECT_EQ(state.status, widgets::StreakStatus::done);
  EXPECT_EQ(state.streak, 5);
  // Thursday's entry of {20, 25, 30, 3}, picked by the Tokyo day.
  EXPECT_EQ(state.todayMinutes(), 3);
}

}  // namespace
}  // namespace quorvel

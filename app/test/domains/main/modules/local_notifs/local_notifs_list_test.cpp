/*
 * Checks the reminder catalogue on its own, without a device: every call receives the current time
 * and a translator as arguments, so dates and texts are reproducible. The dates are local
 * wall-clock times, which is why the fixture fixes the zone to Paris. The cases cover the relative
 * and the fixed-hour dates, their boundaries, and the moment at which the texts are looked up.
 */
#include "app/lib/domains/main/modules/local_notifs/data/local_notifs_list.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "toolkit/base/local_zone.hpp"

namespace quorvel::local_notifs_list_test {
namespace {

using tk::DateTime;

struct LocalNotifsListTest : ::testing::Test {
  tk::LocalZone::Override zone{"Europe/Paris"};

  // Only the date is of interest here, so the translator is the one that gives keys back as text.
  static std::string dateOf(LocalNotifSlug slug, const DateTime& now) {
    return LocalNotifsList::getNotifBySlug(slug, keyAsText, now).date.toIso8601String();
  }
};

TEST_F(LocalNotifsListTest, TheCatalogueHoldsEveryReminderWithItsKeysAndDates) {
  // Friday 28 March 2025, 10:15 in Paris.
  const auto now = DateTime::local(2025, 3, 28, 10, 15);
  struct Row {
    int id;
    const char* slug;
    const char* date;
  };
  // Rows stand in catalogue order because the loop compares by index. From 10:15, id 1 is 2 h
  // later, id 3 is 30 minutes later and id 6 is 4 h later; the ids have gaps and cannot be derived
  // from the position.
  const std::vector<Row> expected{
      {1, "onboardingNotFinished", "2025-03-28T12:15:00.000"},
      {3, "noSheetCreated", "2025-03-28T10:45:00.000"},
      {4, "dailyRevision", "2025-03-28T18:00:00.000"},
      {5, "weeklyRecap", "2025-03-30T11:00:00.000"},
      {6, "onlyOneSheet", "2025-03-28T14:15:00.000"},
      {7, "streakWillEnd", "2025-03-29T20:00:00.000"},
      // Three times 24 hours: across the change to summer time that is 11:15.
      {9, "noRecentActivity", "2025-03-31T11:15:00.000"},
  };
  const auto notifs = LocalNotifsList::getNotifications(keyAsText, now);
  // Stops the test on a different size, since the loop indexes both lists with the same i.
  ASSERT_EQ(notifs.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const std::string slug = expected[i].slug;
    EXPECT_EQ(notifs[i].id, expected[i].id) << slug;
    EXPECT_EQ(notifs[i].slug, slug);
    EXPECT_EQ(notifs[i].title, "local_notif_" + slug + "_title");
    EXPECT_EQ(notifs[i].body, "local_notif_" + slug + "_body");
    EXPECT_EQ(notifs[i].date.toIso8601String(), expected[i].date) << slug;
    // Ties the enum to the catalogue: the values must be declared in the same order as the
    // entries.
    EXPECT_EQ(LocalNotifsList::idOf(enumValues<LocalNotifSlug>()[i]), expected[i].id);
  }
  // Without a clock change in between, three days later at the same time.
  EXPECT_EQ(dateOf(LocalNotifSlug::noRecentActivity, DateTime::local(2025, 3, 3, 10, 15)), "2025-03-06T10:15:00.000");
}

// The limit is exclusive: at 17:59 the reminder is still for today, at exactly 18:00 it is already
// for tomorrow. The last case crosses the end of a month.
TEST_F(LocalNotifsListTest, DailyRevisionIsTodayAt18UntilSixThenTomorrow) {
  EXPECT_EQ(dateOf(LocalNotifSlug::dailyRevision, DateTime::local(2025, 3, 26, 17, 59)), "2025-03-26T18:00:00.000");
  EXPECT_EQ(dateOf(LocalNotifSlug::dailyRevision, DateTime::local(2025, 3, 26, 18, 0)), "2025-03-27T18:00:00.000");
  EXPECT_EQ(dateOf(LocalNotifSlug::dailyRevision, DateTime::local(2025, 3, 26, 18, 30)), "2025-03-27T18:00:00.000");
  EXPECT_EQ(dateOf(LocalNotifSlug::dailyRevision, DateTime::local(2025, 3, 31, 23, 59)), "2025-04-01T18:00:00.000");
}

TEST_F(LocalNotifsListTest, WeeklyRecapIsTheNextSundayAfterToday) {
  // On a Sunday, even before 11:00, the recap is a week later.
  EXPECT_EQ(dateOf(LocalNotifSlug::weeklyRecap, DateTime::local(2025, 3, 30, 9)), "2025-04-06T11:00:00.000");
  EXPECT_EQ(dateOf(LocalNotifSlug::weeklyRecap, DateTime::local(2025, 3, 29, 20)), "2025-03-30T11:00:00.000");
}

TEST_F(LocalNotifsListTest, TextsAreAskedForWhenTheListIsBuilt) {
  std::vector<std::string> asked;
  std::string language = "fr";
  // Captures language by reference, so the change below affects the next lookup.
  const Translator translate = [&](std::string_view key) {
    asked.emplace_back(key);
    return language + ":" + std::string(key);
  };
  const auto now = DateTime::local(2025, 3, 26, 10);
  EXPECT_EQ(LocalNotifsList::getNotifBySlug(LocalNotifSlug::streakWillEnd, translate, now).title,
            "fr:local_notif_streakWillEnd_title");
  language = "en";
  EXPECT_EQ(LocalNotifsList::getNotifBySlug(LocalNotifSlug::streakWillEnd, translate, now).body,
            "en:local_notif_streakWillEnd_body");
  // Asking for one slug still builds all entries: 7 reminders with a title and a body make 14
  // lookups, and two calls make 28.
  EXPECT_EQ(asked.size(), 28U);  // the whole catalogue, twice
}

}  // namespace
}  // namespace quorvel::local_notifs_list_test

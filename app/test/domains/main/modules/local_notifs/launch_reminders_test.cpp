/*
 * Runs the launch use cases for sheets, activity, revision and onboarding against a simulated
 * device whose clock the tests move by hand. A use case receives the device's manager, schedules
 * or cancels through it, and the tests read back the next delivery per notification id as a UTC
 * string. Local times are computed in an overridden zone, so the expected strings depend on that
 * zone's offset on the day concerned. Most cases fall in the week when Paris changes to summer
 * time, where the same wall-clock hour maps to two UTC hours.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/lib/domains/main/modules/local_notifs/domain/usecases/launch_activity_reminders.hpp"
#include "app/lib/domains/main/modules/local_notifs/domain/usecases/launch_onboarding_reminders.hpp"
#include "app/lib/domains/main/modules/local_notifs/domain/usecases/launch_revision_reminders.hpp"
#include "app/lib/domains/main/modules/local_notifs/domain/usecases/launch_sheets_reminders_impl.hpp"
#include "app/test/support/local_notifs_fixture.hpp"
#include "toolkit/base/local_zone.hpp"
#include "toolkit/l10n/locale.hpp"
#include "toolkit/l10n/localization_service.hpp"
#include "toolkit/l10n/translation_file_loader.hpp"

namespace quorvel::launch_reminders_test {
namespace {

using std::chrono::hours;
using tk::DateTime;
using Next = std::map<std::int32_t, std::string>;

// Catalogue ids: 3 is the noSheetCreated reminder and 6 is onlyOneSheet.
constexpr std::int32_t kNoSheetCreated = 3;
constexpr std::int32_t kOnlyOneSheet = 6;

struct LaunchRemindersTest : ::testing::Test {
  // Members are built in this order and destroyed in reverse: the zone is in force before the
  // device exists, and dependencies can only take the manager once the device is built.
  tk::LocalZone::Override zone{"Europe/Paris"};
  // Wednesday 26 March 2025, 15:00 in Paris.
  testing::LocalNotifsFixture device{DateTime::utc(2025, 3, 26, 14)};
  RemindersDependencies dependencies{.manager = device.manager};
};

// All cases share one device, so each round seeds both ids again and the outcome of the previous
// count cannot leak into the next.
TEST_F(LaunchRemindersTest, SheetRemindersFollowTheNumberOfSheets) {
  struct Case {
    std::size_t sheets;
    Next expected;
  };
  // With no sheet both seeds are cancelled. From two sheets on only id 6 goes, and id 3 keeps its
  // seeded 13:30Z, which shows that the call leaves it alone instead of computing a new date. For
  // one sheet, 14:00Z plus 4 h gives 18:00Z.
  const std::vector<Case> cases{
      {0, {}},
      // Exactly one: the first-sheet reminder goes, the second-sheet one comes in 4 h.
      {1, {{kOnlyOneSheet, "2025-03-26T18:00:00.000Z"}}},
      {2, {{kNoSheetCreated, "2025-03-27T13:30:00.000Z"}}},
      {7, {{kNoSheetCreated, "2025-03-27T13:30:00.000Z"}}},
  };
  LaunchSheetsRemindersImpl reminders(dependencies);
  for (const auto& c : cases) {
    // Both pending beforehand, the second-sheet one at another time.
    device.manager->scheduleDailyNotification(DateTime::utc(2025, 3, 27, 13, 30),
                                              LocalNotif{.id = kNoSheetCreated, .title = "first"});
    // The seeded date differs from the 18:00Z expected for one sheet, so that case proves the
    // pending reminder is replaced and not merely kept.
    device.settled(device.manager->scheduleNotification(DateTime::utc(2025, 3, 28),
                                                        LocalNotif{.id = kOnlyOneSheet, .title = "second"}));
    auto done = reminders.call(c.sheets);
    EXPECT_TRUE(done.isDone());  // nothing is waited for
    EXPECT_EQ(device.nextDeliveries(), c.expected) << c.sheets << " sheets";
  }
  // The returned future is done at once and cannot carry a later failure, so this list is where
  // one would show up.
  EXPECT_TRUE(device.uncaught.empty());
}

// Calls follow each other without the loop being run in between, so the work of the first is still
// under way when the second starts. Whichever count comes last must decide the schedule: 1 then 2
// ends with nothing pending, 2 then 1 ends with id 6.
TEST_F(LaunchRemindersTest, QuickSheetCountsLeaveTheScheduleOfTheLastOne) {
  LaunchSheetsRemindersImpl reminders(dependencies);
  EXPECT_TRUE(reminders.call(1).isDone());
  EXPECT_TRUE(reminders.call(2).isDone());
  EXPECT_EQ(device.nextDeliveries(), Next{});
  EXPECT_TRUE(reminders.call(2).isDone());
  EXPECT_TRUE(reminders.call(1).isDone());
  EXPECT_EQ(device.nextDeliveries(), (Next{{kOnlyOneSheet, "2025-03-26T18:00:00.000Z"}}));
}

// Zero sheets is the useful count here, because it only cancels. The manager swallows failures of
// scheduling, whereas a failed cancellation reaches the handler, once for each of the two ids.
TEST_F(LaunchRemindersTest, AFailedCancellationGoesToTheUncaughtErrorHandler) {
  LaunchSheetsRemindersImpl reminders(dependencies);
  device.host.reset();
  EXPECT_TRUE(reminders.call(0).isDone());
  device.settle();
  EXPECT_EQ(device.uncaught.size(), 2U);
}

TEST_F(LaunchRemindersTest, ActivityAndRevisionRemindersMoveWithEachLaunch) {
  LaunchActivityReminders activity(dependencies);
  LaunchRevisionReminders revision(dependencies);
  activity.call();
  revision.call();
  // The clock stands at 15:00 in Paris, UTC+1, so 18:00 is 17:00Z. Sunday 30 March is already at
  // UTC+2, hence 11:00 becomes 09:00Z.
  EXPECT_EQ(device.nextDeliveries(), (Next{{4, "2025-03-26T17:00:00.000Z"},     // today 18:00
                                           {5, "2025-03-30T09:00:00.000Z"},     // Sunday 11:00
                                           {7, "2025-03-27T19:00:00.000Z"},     // tomorrow 20:00
                                           {9, "2025-03-29T14:00:00.000Z"}}));  // in 72 h

  // The next launch, two days later at 19:00: the reminders move forward.
  device.advanceTo(DateTime::utc(2025, 3, 28, 18));
  // Forgets what was delivered during the two days, so that later checks see only deliveries after
  // the second launch.
  device.deliveries.clear();
  activity.call();
  // The settings pass the profile's reminder hour as tomorrow at that hour.
  revision.call(DateTime::local(2025, 3, 29, 8));
  // Id 4 now follows the hour passed in, 08:00 in Paris being 07:00Z. Id 7 moves to the evening
  // after this launch and id 9 to 72 h from 18:00Z on the 28th. Id 5 stays, as the coming Sunday
  // is still the same one.
  EXPECT_EQ(device.nextDeliveries(), (Next{{4, "2025-03-29T07:00:00.000Z"},
                                           {5, "2025-03-30T09:00:00.000Z"},
                                           {7, "2025-03-29T19:00:00.000Z"},
                                           {9, "2025-03-31T18:00:00.000Z"}}));

  // Far enough to pass two Sundays. The reminders 4, 7 and 9 fire once and disappear, while 5
  // repeats.
  device.advanceTo(DateTime::utc(2025, 4, 7));
  EXPECT_EQ(device.deliveredAt(5), (std::vector<std::string>{"2025-03-30T09:00:00.000Z", "2025-04-06T09:00:00.000Z"}));
  EXPECT_EQ(device.pendingIds(), std::vector<std::int32_t>{5});  // the weekly recap goes on
}

// A device in Los Angeles over the week Paris moves to summer time (Sunday 30
// March 2025). The first delivery is the instant computed on the device; the
// repeats keep Paris wall-clock time, so they move by an hour in UTC and on
// the device's own clock.
TEST(LaunchOnboardingRemindersTest, RepeatDailyAtTheParisWallClockTimeWhereverTheDeviceIs) {
  tk::LocalZone::Override losAngeles{"America/Los_Angeles"};
  // Thursday 27 March, 10:00 in Los Angeles (already summer time there), 18:00 in Paris.
  testing::LocalNotifsFixture device{DateTime::utc(2025, 3, 27, 17)};
  LaunchOnboardingReminders onboarding({.manager = device.manager});
  onboarding.call();
  // Both first dates are offsets from 17:00Z: 2 h for id 1 and 30 minutes for id 3.
  EXPECT_EQ(device.nextDeliveries(), (Next{{1, "2025-03-27T19:00:00.000Z"}, {3, "2025-03-27T17:30:00.000Z"}}));

  // Midnight UTC is 02:00 in Paris, after the evening deliveries of Wednesday 2 April and before
  // those of Thursday, which gives seven days.
  device.advanceTo(DateTime::utc(2025, 4, 3));
  std::vector<std::string> paris, onDevice;
  const auto* parisZone = tk::findZone("Europe/Paris");
  for (const auto& delivery : device.deliveries) {
    if (delivery.id != 1) continue;
    const auto instant = date::floor<std::chrono::seconds>(delivery.at.instant());
    paris.push_back(date::format("%a %H:%M", date::make_zoned(parisZone, instant)));
    onDevice.push_back(date::format("%a %H:%M", date::make_zoned(tk::LocalZone::current(), instant)));
  }
  EXPECT_EQ(paris, (std::vector<std::string>{"Thu 20:00", "Fri 20:00", "Sat 20:00", "Sun 20:00", "Mon 20:00",
                                             "Tue 20:00", "Wed 20:00"}));
  // Los Angeles is 8 hours behind Paris until Saturday and 9 from Sunday, so 20:00 in Paris moves
  // from 12:00 to 11:00.
  EXPECT_EQ(onDevice, (std::vector<std::string>{"Thu 12:00", "Fri 12:00", "Sat 12:00", "Sun 11:00", "Mon 11:00",
                                                "Tue 11:00", "Wed 11:00"}));
  EXPECT_EQ(device.deliveredAt(3).size(), 7U);
  EXPECT_EQ(device.deliveredAt(3).back(), "2025-04-02T16:30:00.000Z");  // 18:30 in Paris
}

// Texts are the ones of the interface language when the use case runs.
TEST_F(LaunchRemindersTest, TitlesAreInTheLanguageOfTheMomentTheRemindersWereScheduled) {
  const char* translations = std::getenv("QUORVEL_TRANSLATIONS_DIR");
  ASSERT_NE(translations, nullptr) << "QUORVEL_TRANSLATIONS_DIR is set by CTest";
  tk::LocalizationService l10n(std::make_shared<tk::TranslationFileLoader>(translations));
  // Runs the loop until the language is loaded; get() then rethrows a loading failure, so the test
  // does not go on with the wrong texts.
  const auto load = [&](const tk::Locale& locale) {
    auto loaded = l10n.load(locale);
    device.loop.runUntil([&] { return loaded.isDone(); });
    loaded.get();
  };
  // The translator looks the key up in l10n at each call and holds it by reference, so l10n has to
  // be declared first and outlive the use case.
  LaunchActivityReminders activity(
      {.manager = device.manager, .translate = [&](std::string_view key) { return l10n.translate(key); }});

  load(tk::Locale("fr", "FR"));
  activity.call();
  load(tk::Locale("en"));
  // Past the delivery of id 7 at 19:00Z on the 27th but before id 9 on the 29th: one text can be
  // read as delivered and the other as pending, both still French after the switch to English.
  device.advanceTo(DateTime::utc(2025, 3, 27, 20));
  ASSERT_EQ(device.deliveries.size(), 1U);
  EXPECT_EQ(device.deliveries[0].title, "Ta série se termine ce soir");
  EXPECT_EQ(device.deliveries[0].body, "Révise quelques minutes aujourd'hui pour garder ta série.");
  EXPECT_EQ(device.settled(device.manager->getPendingNotifications()), std::vector<std::string>{"Tu nous manques"});

  // Scheduling again under the same ids replaces the pending French text.
  activity.call();
  EXPECT_EQ(device.settled(device.manager->getPendingNotifications()),
            (std::vector<std::string>{"Your streak ends tonight", "We miss you"}));
}

}  // namespace
}  // namespace quorvel::launch_reminders_test

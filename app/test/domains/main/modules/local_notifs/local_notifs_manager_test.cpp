/*
 * Tests the notifications manager at two levels. The first fixture uses a simulated device and
 * looks at results: what is pending, what is delivered and when, and which failures reach the
 * caller. The second puts a recording host at the other end of the channel and looks at the exact
 * sequence of messages. In both, operations return futures that complete only as the event loop
 * runs, so a test has to settle them before reading any state.
 */
#include "app/lib/domains/main/modules/local_notifs/local_notifs_manager.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/test/support/local_notifs_fixture.hpp"
#include "toolkit/base/local_zone.hpp"
#include "toolkit/base/logger.hpp"
#include "toolkit/channels/method_channel.hpp"
#include "toolkit/channels/missing_plugin_exception.hpp"

namespace quorvel::local_notifs_manager_test {
namespace {

using std::chrono::seconds;
using tk::DateTime;

// The slug is the same for every id, as these tests tell reminders apart by id and title alone.
LocalNotif reminder(std::int32_t id, std::string title) {
  return LocalNotif{.id = id, .slug = "onlyOneSheet", .title = std::move(title), .body = "body"};
}

struct LocalNotifsManagerTest : ::testing::Test {
  tk::LocalZone::Override zone{"Europe/Paris"};
  // Wednesday 26 March 2025, 15:00 in Paris.
  testing::LocalNotifsFixture device{DateTime::utc(2025, 3, 26, 14)};
};

TEST_F(LocalNotifsManagerTest, InitPreparesTheFacilityAndDropsTheRetiredReminder) {
  // Goes straight to the plugin, as a reminder left on the device from before; init() is then
  // expected to cancel id 8 and to leave id 4 pending.
  device.settled(device.notifications->zonedSchedule(
      {.id = 8, .title = "old", .date = DateTime::utc(2025, 3, 27), .timeZone = "Europe/Paris"}));
  device.settled(device.manager->scheduleNotification(DateTime::utc(2025, 3, 27), reminder(4, "kept")));

  device.settled(device.manager->init());
  EXPECT_EQ(device.pendingIds(), std::vector<std::int32_t>{4});
  EXPECT_TRUE(std::filesystem::exists(device.data / "local_notifications" / "settings.json"));
  EXPECT_TRUE(device.uncaught.empty());
}

// The clock reads 14:00:00Z. Three seconds earlier is 13:59:57, and ten seconds on top give
// 14:00:07, which lies ahead again. For a date a minute back, ten seconds would not be enough, and
// the platform refuses it as an invalid argument.
TEST_F(LocalNotifsManagerTest, ADateSecondsPastComesTenSecondsLaterAndOneAMinutePastIsDropped) {
  tk::Log::ScopedCapture log;
  const auto now = device.clock.nowUtc();
  device.settled(device.manager->scheduleNotification(now.subtract(seconds(3)), reminder(6, "three seconds")));
  EXPECT_EQ(device.nextDeliveries(), (std::map<std::int32_t, std::string>{{6, "2025-03-26T14:00:07.000Z"}}));

  const auto late = device.manager->scheduleNotification(now.subtract(seconds(60)), reminder(7, "a minute"));
  device.settled(late);  // swallowed: the call itself succeeds
  EXPECT_EQ(device.pendingIds(), std::vector<std::int32_t>{6});
  // One line for two calls: the shifted date is accepted without a message, only the refused one
  // is logged.
  ASSERT_EQ(log.lines().size(), 1U);
  // rfind with position 0 returns 0 only when the line starts with this text.
  EXPECT_EQ(log.lines()[0].rfind("Error scheduling notification: PlatformException(invalid_argument", 0), 0U)
      << log.lines()[0];

  device.clock.advance(seconds(7));
  ASSERT_EQ(device.deliveries.size(), 1U);
  EXPECT_EQ(device.deliveries[0].title, "three seconds");
  EXPECT_EQ(device.deliveredAt(6), std::vector<std::string>{"2025-03-26T14:00:07.000Z"});
}

TEST_F(LocalNotifsManagerTest, PendingTitlesAndCancellationsCoverTheFocusModesNotificationsToo) {
  // The focus mode schedules its own, here one without a title.
  device.settled(device.notifications->zonedSchedule(
      {.id = 918273, .date = DateTime::utc(2025, 3, 26, 16), .timeZone = "Europe/Paris"}));
  device.settled(device.manager->scheduleNotification(DateTime::utc(2025, 3, 26, 17), reminder(4, "Réviser")));
  device.settled(device.manager->scheduleNotification(DateTime::utc(2025, 3, 26, 18), reminder(3, "Première")));
  // Titles come by ascending id, 3, 4, 918273, and not by date, which would give the reverse. A
  // notification without a title counts as an empty string, so the list keeps one element per
  // pending notification.
  EXPECT_EQ(device.settled(device.manager->getPendingNotifications()),
            (std::vector<std::string>{"Première", "Réviser", ""}));

  device.settled(device.manager->cancelNotifications({3, 4}));
  EXPECT_EQ(device.pendingIds(), std::vector<std::int32_t>{918273});
  // Unlike the call with a list of ids, this also removes the notification that the manager did
  // not schedule.
  device.settled(device.manager->cancelAllNotifications());
  EXPECT_TRUE(device.pendingIds().empty());
}

// Callers can ignore the result of scheduling, but must handle errors from cancelling and listing.
// The four calls are started together and one settle() completes them.
TEST_F(LocalNotifsManagerTest, OnlySchedulingSwallowsItsFailures) {
  device.host.reset();  // nobody serves the channel any more
  tk::Log::ScopedCapture log;
  auto schedule = device.manager->scheduleNotification(DateTime::utc(2025, 3, 27), reminder(4, "x"));
  auto cancel = device.manager->cancelNotification(4);
  auto cancelAll = device.manager->cancelAllNotifications();
  auto titles = device.manager->getPendingNotifications();
  device.settle();
  EXPECT_FALSE(schedule.hasError());
  EXPECT_EQ(log.lines().size(), 1U);
  EXPECT_THROW(cancel.get(), tk::MissingPluginException);
  EXPECT_THROW(cancelAll.get(), tk::MissingPluginException);
  EXPECT_THROW(titles.get(), tk::MissingPluginException);

  // A manager without a notifications plugin follows the same rule: scheduling reports no error,
  // the others fail with logic_error through their future.
  LocalNotifsManager unset;
  EXPECT_FALSE(unset.scheduleNotification(DateTime::utc(2025, 3, 27), reminder(4, "x")).hasError());
  EXPECT_THROW(unset.cancelNotification(4).get(), std::logic_error);
  EXPECT_THROW(unset.init().get(), std::logic_error);
}

// What goes over the channel, in order, with a host that answers everything.
struct LocalNotifsManagerCallsTest : ::testing::Test {
  // The order of the members matters: the loop needs the clock, and the host channel and the
  // manager each take one end of the same bridge.
  tk::FakeClock clock{DateTime::utc(2025, 3, 26, 14).instant()};
  tk::EventLoop loop{clock};
  tk::MessengerBridge bridge;
  tk::MethodChannel host{platform::plugins::ChannelLocalNotifications::kChannelName, bridge.host()};
  LocalNotifsManager manager{std::make_shared<platform::plugins::ChannelLocalNotifications>(bridge.app())};
  std::vector<std::string> calls;

  LocalNotifsManagerCallsTest() {
    // Records the method and, if the arguments are a map with an id, that id, for example "cancel
    // 8"; a call without one is recorded by its name alone. The pending request gets an empty list
    // because the manager reads its answer as a list.
    host.setMethodCallHandler([this](tk::MethodCall call) -> tk::EncodableValue {
      const auto* arguments = call.arguments.getIf<tk::EncodableMap>();
      const auto* id = arguments != nullptr ? arguments->find("id") : nullptr;
      calls.push_back(call.method + (id != nullptr ? " " + id->debugString() : ""));
      if (call.method == "initialize") return true;
      if (call.method == "pendingNotificationRequests") return tk::EncodableList{};
      return {};
    });
  }
  // The operation has already been started when its future arrives here, yet clearing loses
  // nothing: messages reach the host only once the loop runs. get() rethrows a failure of the
  // operation.
  std::vector<std::string> callsOf(const tk::Future<void>& future) {
    calls.clear();
    loop.runUntilIdle();
    EXPECT_TRUE(future.isDone());
    future.get();
    return calls;
  }
};

// Most operations end by asking for the pending requests. Cancelling several ids does not, and it
// sends one message per id in the order given, without sorting.
TEST_F(LocalNotifsManagerCallsTest, EachOperationWaitsForWhatItStartsInOrder) {
  EXPECT_EQ(callsOf(manager.init()),
            (std::vector<std::string>{"initialize", "cancel 8", "pendingNotificationRequests"}));
  EXPECT_EQ(callsOf(manager.scheduleNotification(DateTime::utc(2025, 3, 27), reminder(6, "x"))),
            (std::vector<std::string>{"zonedSchedule 6", "pendingNotificationRequests"}));
  EXPECT_EQ(callsOf(manager.cancelNotification(3)),
            (std::vector<std::string>{"cancel 3", "pendingNotificationRequests"}));
  EXPECT_EQ(callsOf(manager.cancelNotifications({6, 3, 4})),
            (std::vector<std::string>{"cancel 6", "cancel 3", "cancel 4"}));
  EXPECT_EQ(callsOf(manager.cancelAllNotifications()),
            (std::vector<std::string>{"cancelAll", "pendingNotificationRequests"}));
}

}  // namespace
}  // namespace quorvel::local_notifs_manager_test

/*
 * Tests what the local-notifications plugin sends over its method channel and how it reads the
 * replies. The fixture's host end records each call and returns a preset value, so a test sets the
 * answer, makes a call, runs the loop through settled or failsWith, then compares the recorded
 * calls or the result. The cases cover conversion of a UTC instant to the zone's wall-clock time,
 * default arguments, the parsing of pending requests and the passing on of host errors.
 */
#include "platform/plugins/channel_local_notifications.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/async/event_loop.hpp"
#include "toolkit/channels/messenger_bridge.hpp"
#include "toolkit/channels/method_channel.hpp"
#include "toolkit/channels/missing_plugin_exception.hpp"
#include "toolkit/channels/platform_exception.hpp"

namespace platform::plugins::local_notifications_test {
namespace {

using tk::EncodableList;
using tk::EncodableMap;
using tk::EncodableValue;
using Repeat = LocalNotifications::Repeat;

// The host channel and the plugin are the two ends of one bridge, which is therefore declared
// before both.
struct ChannelLocalNotificationsTest : ::testing::Test {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  tk::MessengerBridge bridge;
  tk::MethodChannel host{ChannelLocalNotifications::kChannelName, bridge.host()};
  ChannelLocalNotifications notifications{bridge.app()};
  std::vector<tk::MethodCall> calls;

  // Starts with a null reply, so a test that does not care about the result can call the plugin
  // straight away.
  ChannelLocalNotificationsTest() { answer({}); }

  // Replaces the handler with one holding its own copy of value: changing the reply means calling
  // this again. Calls already recorded are kept.
  void answer(EncodableValue value) {
    host.setMethodCallHandler([this, value](tk::MethodCall call) {
      calls.push_back(call);
      return tk::Future<EncodableValue>::value(value);
    });
  }
  template <class F>
  F settled(F future) {
    // Replies arrive through the loop, so it must run before the result is read. The future comes
    // back unread: a failure surfaces only when the caller uses get().
    loop.runUntilIdle();
    EXPECT_TRUE(future.isDone());
    return future;
  }
  // Whether the call failed with an E (reading the failure marks it handled).
  template <class E, class F>
  bool failsWith(const F& future) {
    // get() rethrows the stored failure. An E or a type derived from it gives true; another
    // exception, or a call that succeeded, gives false.
    try {
      settled(future).get();
    } catch (const E&) {
      return true;
    } catch (...) {
      return false;
    }
    return false;
  }
};

TEST_F(ChannelLocalNotificationsTest, SchedulesWithTheWallClockTimeOfTheZone) {
  struct Case {
    tk::DateTime date;
    const char* zone;
    std::optional<Repeat> repeat;
    const char* wallTime;
    EncodableValue match;
  };
  // Paris changes at 01:00 UTC on 30 March 2025, so 00:30 UTC is still at +1 and reads 01:30. Los
  // Angeles changes at 10:00 UTC on 9 March, so 12:00 UTC is already at -7 and reads 05:00. The
  // 250 ms in the first case must survive as ".250", and its missing repeat must be sent as null.
  const std::vector<Case> cases{
      // 01:30 UTC on the night Paris goes to summer time is 03:30 there.
      {tk::DateTime::utc(2025, 3, 30, 1, 30, 0, 250), "Europe/Paris", std::nullopt, "2025-03-30T03:30:00.250", {}},
      {tk::DateTime::utc(2025, 3, 30, 0, 30), "Europe/Paris", Repeat::time, "2025-03-30T01:30:00.000", "time"},
      {tk::DateTime::utc(2025, 3, 9, 12), "America/Los_Angeles", Repeat::dayOfWeekAndTime, "2025-03-09T05:00:00.000",
       "dayOfWeekAndTime"},
  };
  for (const auto& c : cases) {
    // Each case starts from an empty record, so the size check proves that one schedule makes
    // exactly one call.
    calls.clear();
    settled(notifications.zonedSchedule(
                {.id = 4, .title = "Réviser", .date = c.date, .timeZone = c.zone, .repeat = c.repeat}))
        .get();
    ASSERT_EQ(calls.size(), 1U);
    EXPECT_EQ(calls[0].method, "zonedSchedule");
    // The whole map is compared, so a missing or extra key fails the test. The body was not given
    // and is expected as an explicit null, not as an absent key.
    EXPECT_EQ(calls[0].arguments, (EncodableMap{{"id", 4},
                                                {"title", "Réviser"},
                                                {"body", nullptr},
                                                {"scheduledDate", c.wallTime},
                                                {"timeZone", c.zone},
                                                {"matchDateTimeComponents", c.match}}))
        << c.wallTime;
  }
}

TEST_F(ChannelLocalNotificationsTest, AZoneUnknownHereFailsBeforeAnythingIsSent) {
  // The wall-clock time cannot be worked out without the zone. The error must come through the
  // future: this call stands outside any try, so a direct throw would fail the test.
  auto future = notifications.zonedSchedule({.id = 1, .date = tk::DateTime::utc(2030), .timeZone = "Europe/Atlantis"});
  EXPECT_TRUE(failsWith<std::invalid_argument>(future));
  EXPECT_TRUE(calls.empty());
}

TEST_F(ChannelLocalNotificationsTest, OtherCallsCarryTheirArguments) {
  // initialize yields a bool, so the host has to answer one here; the cancel calls below go back
  // to a null reply.
  answer(true);
  EXPECT_TRUE(settled(notifications.initialize({})).get());
  // Default settings ask for no permission (three false flags) but turn on the five ways of
  // presenting.
  EXPECT_EQ(calls.back(), (tk::MethodCall{"initialize", EncodableMap{{"requestAlertPermission", false},
                                                                     {"requestSoundPermission", false},
                                                                     {"requestBadgePermission", false},
                                                                     {"presentAlert", true},
                                                                     {"presentSound", true},
                                                                     {"presentBadge", true},
                                                                     {"presentBanner", true},
                                                                     {"presentList", true}}}));
  answer({});
  // A negative id is passed on unchanged.
  settled(notifications.cancel(-7)).get();
  EXPECT_EQ(calls.back(), (tk::MethodCall{"cancel", EncodableMap{{"id", -7}}}));
  settled(notifications.cancelAll()).get();
  // The arguments are expected to be null here, not an empty map.
  EXPECT_EQ(calls.back(), (tk::MethodCall{"cancelAll", {}}));
}

TEST_F(ChannelLocalNotificationsTest, ReadsThePendingListAndRefusesMalformedOnes) {
  // The second entry has a null title and no body key; both forms are read as an absent text.
  answer(EncodableList{EncodableMap{{"id", 4}, {"title", "Réviser"}, {"body", "Ce soir"}},
                       EncodableMap{{"id", 918273}, {"title", nullptr}}});
  EXPECT_EQ(settled(notifications.pendingNotificationRequests()).get(),
            (std::vector<LocalNotifications::PendingRequest>{{.id = 4, .title = "Réviser", .body = "Ce soir"},
                                                             {.id = 918273}}));
  // A null reply is read as an empty list, not as an error.
  answer({});
  EXPECT_TRUE(settled(notifications.pendingNotificationRequests()).get().empty());

  // In order: a map instead of a list, an entry that is not a map, an entry without id, an id of
  // 2^33 (8589934592), which does not fit in 32 bits, and a title that is a number. One bad entry
  // fails the whole read.
  const std::vector<EncodableValue> malformed{
      EncodableMap{{"id", 4}},
      EncodableList{EncodableValue("4")},
      EncodableList{EncodableMap{{"title", "no id"}}},
      EncodableList{EncodableMap{{"id", EncodableValue::int64(1LL << 33)}}},
      EncodableList{EncodableMap{{"id", 4}, {"title", 4}}},
  };
  for (const auto& value : malformed) {
    answer(value);
    EXPECT_TRUE(failsWith<std::runtime_error>(notifications.pendingNotificationRequests())) << value.debugString();
  }
}

TEST_F(ChannelLocalNotificationsTest, TheHostsFailuresReachTheCaller) {
  // This handler throws whatever the arguments are, so the failure checked below is the host's
  // own, arriving with its exception type kept.
  host.setMethodCallHandler(
      [](const tk::MethodCall&) -> EncodableValue { throw tk::PlatformException("invalid_argument", "in the past"); });
  EXPECT_TRUE(failsWith<tk::PlatformException>(
      notifications.zonedSchedule({.id = 1, .date = tk::DateTime::utc(2020), .timeZone = "Europe/Paris"})));
  // With the handler removed nobody answers the channel, which the caller sees as a different
  // exception type from a host that refuses.
  host.setMethodCallHandler(nullptr);
  EXPECT_TRUE(failsWith<tk::MissingPluginException>(notifications.cancel(1)));
}

}  // namespace
}  // namespace platform::plugins::local_notifications_test

/*
 * Checks the exact calls that the home-widget and live-activity clients put on their channels, and
 * how they read the host's answers and errors. serve() installs a recording host on a channel; a
 * test then starts client calls and passes them through settle(), which runs the loop until the
 * reply is in. The host's reply comes from the answer member, which a test may swap at any time.
 * Recorded calls are compared whole, so a renamed key or a changed order fails a test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/plugins/channel_home_widget.hpp"
#include "platform/plugins/channel_live_activities.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/channels/messenger_bridge.hpp"
#include "toolkit/channels/method_channel.hpp"

namespace platform::plugins {
namespace {

using tk::EncodableList;
using tk::EncodableMap;
using tk::EncodableValue;

// A scripted host that records what the clients send.
struct WidgetsChannelsTest : ::testing::Test {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  tk::MessengerBridge bridge;
  std::vector<tk::MethodCall> calls;
  // Null by default, which suits calls whose result is not read.
  std::function<EncodableValue(const tk::MethodCall&)> answer = [](const tk::MethodCall&) { return EncodableValue{}; };

  // The handler looks up answer when a call arrives, so assigning a new one takes effect without
  // serving the channel again.
  void serve(const char* channel) {
    tk::MethodChannel(channel, bridge.host()).setMethodCallHandler([this](tk::MethodCall call) {
      calls.push_back(call);
      return answer(call);
    });
  }

  // A future still open once the loop is idle will not get its reply any more, so it is reported
  // here.
  template <class T>
  tk::Future<T> settle(tk::Future<T> future) {
    loop.runUntilIdle();
    EXPECT_TRUE(future.isDone());
    return future;
  }
};

TEST_F(WidgetsChannelsTest, HomeWidgetSendsTheTextAsItIsAndClearWithoutArgument) {
  serve(ChannelHomeWidget::kChannelName);
  ChannelHomeWidget homeWidget{bridge.app()};
  // get() has no value to give but throws if the call failed.
  settle(homeWidget.update(R"({"lang":"fr"})")).get();
  settle(homeWidget.clear()).get();
  // The JSON text stays one string argument and is not decoded into a map; clear carries a null
  // argument.
  EXPECT_EQ(calls, (std::vector<tk::MethodCall>{{"update", R"({"lang":"fr"})"}, {"clear", {}}}));
}

TEST_F(WidgetsChannelsTest, LiveActivitiesSendTheirArgumentMaps) {
  serve(ChannelLiveActivities::kChannelName);
  ChannelLiveActivities activities{bridge.app()};
  // The end date does not fit in 32 bits, hence the explicit int64.
  const EncodableMap data{{"kind", "focus"}, {"endDate", EncodableValue::int64(1743067500000)}};
  // Leaves the other options out, to pin their defaults: a null urlScheme and
  // requireNotificationPermission true.
  settle(activities.init({.appGroupId = "group.test"})).get();
  settle(activities.init({.appGroupId = "group.test", .urlScheme = "quorvel", .requireNotificationPermission = false}))
      .get();
  EXPECT_EQ(settle(activities.createActivity("id-1", data, {.removeWhenAppIsKilled = true})).get(), "id-1")
      << "a null answer keeps the id given";
  // The duration crosses the channel as whole seconds: 15 minutes become 15 * 60 = 900.
  settle(activities.createActivity("id-2", data, {.staleIn = std::chrono::minutes{15}})).get();
  settle(activities.updateActivity("id-1", data)).get();
  settle(activities.endActivity("id-1")).get();
  settle(activities.endAllActivities()).get();

  // In the order the calls were made. Options left out are sent as keys with a null value, not
  // dropped from the map: see urlScheme in the first call and staleIn for id-1.
  const std::vector<tk::MethodCall> expected{
      {"init", EncodableMap{{"appGroupId", "group.test"}, {"urlScheme", {}}, {"requireNotificationPermission", true}}},
      {"init",
       EncodableMap{{"appGroupId", "group.test"}, {"urlScheme", "quorvel"}, {"requireNotificationPermission", false}}},
      {"createActivity",
       EncodableMap{{"activityId", "id-1"}, {"data", data}, {"removeWhenAppIsKilled", true}, {"staleIn", {}}}},
      {"createActivity",
       EncodableMap{{"activityId", "id-2"}, {"data", data}, {"removeWhenAppIsKilled", false}, {"staleIn", 900}}},
      {"updateActivity", EncodableMap{{"activityId", "id-1"}, {"data", data}}},
      {"endActivity", EncodableMap{{"activityId", "id-1"}}},
      {"endAllActivities", {}},
  };
  EXPECT_EQ(calls, expected);
}

TEST_F(WidgetsChannelsTest, CreateActivityTakesTheHostsIdAndRefusesAnAnswerThatIsNone) {
  serve(ChannelLiveActivities::kChannelName);
  ChannelLiveActivities activities{bridge.app()};
  answer = [](const tk::MethodCall&) { return EncodableValue{"HOST-ID"}; };
  // The host's id wins over the one the caller gave.
  EXPECT_EQ(settle(activities.createActivity("id", {}, {})).get(), "HOST-ID");
  // Only a null answer falls back to the given id. An empty text, a number or a list is refused,
  // so the caller never gets an unusable id.
  for (const EncodableValue& odd : {EncodableValue{""}, EncodableValue{7}, EncodableValue{EncodableList{}}}) {
    answer = [odd](const tk::MethodCall&) { return odd; };
    EXPECT_THROW(settle(activities.createActivity("id", {}, {})).get(), std::runtime_error) << odd.debugString();
  }
}

TEST_F(WidgetsChannelsTest, HostErrorsAndAMissingHostFailTheCalls) {
  ChannelHomeWidget homeWidget{bridge.app()};
  ChannelLiveActivities activities{bridge.app()};
  // Nothing is served yet, so both clients meet a channel without a handler.
  EXPECT_THROW(settle(homeWidget.update("{}")).get(), tk::MissingPluginException);
  EXPECT_THROW(settle(activities.endAllActivities()).get(), tk::MissingPluginException);

  for (const char* channel : {ChannelHomeWidget::kChannelName, ChannelLiveActivities::kChannelName}) {
    // From here both channels have a host that throws on each call, in place of the recording one.
    tk::MethodChannel(channel, bridge.host()).setMethodCallHandler([](const tk::MethodCall&) -> EncodableValue {
      throw tk::PlatformException("STORE_FAILED", "disk full");
    });
  }
  EXPECT_THROW(settle(homeWidget.clear()).get(), tk::PlatformException);
  EXPECT_THROW(settle(activities.init({.appGroupId = "g"})).get(), tk::PlatformException);
  // A host error must not be taken for the null answer that would return the given id.
  EXPECT_THROW(settle(activities.createActivity("id", {}, {})).get(), tk::PlatformException);
}

}  // namespace
}  // namespace platform::plugins

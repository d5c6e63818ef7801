/*
 * Tests the app side of the connectivity channels against a scripted host joined to it by an
 * in-process bridge. One-off checks go over the method channel and are answered from a field of
 * the fixture; changes go over the event channel through the sink captured when the app starts
 * listening. Nothing crosses until the loop runs, so the tests run it before they look at results.
 * Reports are flattened to text so that deliveries and errors can be compared as one ordered list.
 */
#include "platform/plugins/channel_connectivity.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/event_loop.hpp"
#include "toolkit/channels/event_channel.hpp"
#include "toolkit/channels/messenger_bridge.hpp"
#include "toolkit/channels/method_channel.hpp"
#include "toolkit/testing/future_results.hpp"

namespace platform::plugins {
namespace {

using tk::EncodableList;
using tk::EncodableValue;

// Wifi and vpn give "wifi,vpn"; an empty report gives "", which still counts as an entry when
// pushed to delivered.
std::string joinedConnectivity(const ConnectivityResults& results) {
  std::string text;
  for (const auto kind : results) text += (text.empty() ? "" : ",") + std::string(toString(kind));
  return text;
}

// A bare host end answering "check" with `answer` and keeping the sink of the
// changes channel, so the test sends what a host might.
struct ChannelConnectivityTest : ::testing::Test {
  // Declaration order matters: the loop is built on the clock and the app on the bridge, so each
  // must come after what it uses.
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  tk::MessengerBridge bridge;
  ChannelConnectivity app{bridge.app()};
  EncodableValue answer;
  std::optional<tk::EventSink> changes;
  std::vector<std::string> delivered;

  ChannelConnectivityTest() {
    // The handler reads answer when a call arrives, so a test changes the reply by assigning the
    // field, without registering again.
    tk::MethodChannel(ChannelConnectivity::kChannelName, bridge.host())
        .setMethodCallHandler([this](const tk::MethodCall&) { return answer; });
    tk::EventChannel(ChannelConnectivity::kChangesChannelName, bridge.host())
        .setStreamHandler({.onListen = [this](const EncodableValue&, tk::EventSink sink) { changes = sink; },
                           .onCancel = [this](const EncodableValue&) { changes.reset(); }});
  }

  tk::StreamSubscription<ConnectivityResults> listen() {
    auto subscription = app.onConnectivityChanged().listen(
        [this](const ConnectivityResults& results) { delivered.push_back(joinedConnectivity(results)); },
        [this](std::exception_ptr) { delivered.push_back("error"); });
    // Lets the listen request reach the host, so changes holds a sink by the time the caller gets
    // the subscription.
    loop.runUntilIdle();
    return subscription;
  }
  // Needs an active listening: changes is dereferenced unchecked and is empty before listen() and
  // after a cancel.
  void hostSends(std::vector<std::string> names) {
    EncodableList list(names.begin(), names.end());
    changes->success(list);
  }
};

TEST_F(ChannelConnectivityTest, ReadsTheKindsAndCountsUnknownOnesAsOther) {
  answer = EncodableList{"wifi", "vpn", "satellite"};
  EXPECT_EQ(joinedConnectivity(tk::testing::settle(loop, app.checkConnectivity())), "wifi,vpn,other");
  answer = EncodableList{};
  EXPECT_EQ(joinedConnectivity(tk::testing::settle(loop, app.checkConnectivity())), "");
  // Null, a bare text and a list holding a number each fail the check as a whole, whereas an
  // unknown name such as "satellite" above is a valid report read as other.
  for (const EncodableValue& bad : {EncodableValue(), EncodableValue("wifi"), EncodableValue(EncodableList{"wifi", 3})}) {
    answer = bad;
    const auto check = app.checkConnectivity();
    loop.runUntilIdle();
    ASSERT_TRUE(check.isDone());
    EXPECT_TRUE(check.hasError()) << bad.debugString();
    check.ignore();
  }
}

TEST_F(ChannelConnectivityTest, DeliversEachChangeOnceAndStartsAfreshAtTheNextListening) {
  {
    auto subscription = listen();
    ASSERT_TRUE(changes.has_value());
    // Nine reports give five deliveries, because a report equal to the one just before it is
    // dropped. The empty report is a value of its own: the first is delivered, the second is not.
    for (const auto& report : std::vector<std::vector<std::string>>{
             {"wifi"}, {"wifi"}, {"none"}, {"none"}, {}, {}, {"wifi", "vpn"}, {"wifi", "vpn"}, {"wifi"}}) {
      hostSends(report);
    }
    changes->success(42);
    hostSends({"wifi"});
    loop.runUntilIdle();
    // A malformed event is an error and leaves the last report as it was.
    EXPECT_EQ(delivered, (std::vector<std::string>{"wifi", "none", "", "wifi,vpn", "wifi", "error"}));
  }
  // Leaving the block destroyed the subscription; the loop has to run for the cancellation to
  // reach the host and reset the sink.
  loop.runUntilIdle();
  EXPECT_FALSE(changes.has_value());
  delivered.clear();
  auto subscription = listen();
  // The first listening also ended on wifi, yet it is delivered again: the last report is
  // remembered per listening, not for the life of the app object.
  hostSends({"wifi"});
  loop.runUntilIdle();
  EXPECT_EQ(delivered, std::vector<std::string>{"wifi"});
}

}  // namespace
}  // namespace platform::plugins

/*
 * Tests the channel-backed tracking host from the app side: which method name each call sends and
 * how the reply is decoded. A test installs a fixed reply with answer, makes the call and runs the
 * loop through the shared settle and failsWith helpers. Status replies are names mapped to enum
 * values, and identifiers are plain texts. Wrong shapes, host exceptions and an absent handler
 * must each reach the caller as a failed future.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/plugins/channel_tracking_host.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/channels/messenger_bridge.hpp"
#include "toolkit/channels/method_channel.hpp"
#include "toolkit/channels/missing_plugin_exception.hpp"
#include "toolkit/channels/platform_exception.hpp"
#include "toolkit/testing/future_results.hpp"

namespace platform::plugins {
namespace {

using tk::EncodableValue;
using Status = TrackingAuthorizationStatus;

using tk::testing::failsWith;

// No handler is installed at the start, so a test has to call answer, or set its own handler,
// before it expects a reply.
struct ChannelTrackingHostTest : ::testing::Test {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  tk::MessengerBridge bridge;
  tk::MethodChannel host{ChannelTrackingHost::kChannelName, bridge.host()};
  ChannelTrackingHost tracking{bridge.app()};
  std::vector<std::string> methods;

  // Each call replaces the handler and its copied value, but methods keeps growing, so one test
  // can check names across several answers.
  void answer(EncodableValue value) {
    host.setMethodCallHandler([this, value](tk::MethodCall call) {
      methods.push_back(call.method);
      return tk::Future<EncodableValue>::value(value);
    });
  }
};

TEST_F(ChannelTrackingHostTest, EveryStatusNameIsReadForBothStatusCalls) {
  const std::vector<std::pair<std::string, Status>> cases{{"notDetermined", Status::notDetermined},
                                                          {"restricted", Status::restricted},
                                                          {"denied", Status::denied},
                                                          {"authorized", Status::authorized},
                                                          {"notSupported", Status::notSupported}};
  for (const auto& [name, status] : cases) {
    SCOPED_TRACE(name);
    // Checks the enum-to-name direction; the two calls below check the reverse with the same name,
    // so the mappings must agree.
    EXPECT_EQ(toString(status), name);
    answer(EncodableValue(name));
    EXPECT_EQ(tk::testing::settle(loop, tracking.trackingAuthorizationStatus()), status);
    EXPECT_EQ(tk::testing::settle(loop, tracking.requestTrackingAuthorization()), status);
  }
  // The five cases make ten calls, status read first and request second in each, so the two ends
  // of the list show one name of each kind.
  EXPECT_EQ(methods.front(), "getTrackingAuthorizationStatus");
  EXPECT_EQ(methods.back(), "requestTrackingAuthorization");
}

TEST_F(ChannelTrackingHostTest, IdentifiersAreTextsAndTheVendorOneMayBeAbsent) {
  // Both identifiers get the same reply, so it is the recorded method names that show that two
  // different questions were asked.
  answer(EncodableValue("6D92078A-8246-4BA4-AE5B-76104861E7DC"));
  EXPECT_EQ(tk::testing::settle(loop, tracking.advertisingIdentifier()), "6D92078A-8246-4BA4-AE5B-76104861E7DC");
  EXPECT_EQ(tk::testing::settle(loop, tracking.identifierForVendor()), "6D92078A-8246-4BA4-AE5B-76104861E7DC");
  EXPECT_EQ(methods, (std::vector<std::string>{"getAdvertisingIdentifier", "getIdentifierForVendor"}));

  // The same null reply is a valid "none" for the vendor identifier but an error for the
  // advertising one, which must be a text.
  answer(EncodableValue());
  EXPECT_EQ(tk::testing::settle(loop, tracking.identifierForVendor()), std::nullopt);
  EXPECT_TRUE(failsWith<std::runtime_error>(loop, tracking.advertisingIdentifier()));
}

TEST_F(ChannelTrackingHostTest, MalformedAnswersHostErrorsAndAMissingHostFail) {
  // An unknown name, a number and null each fail. There is no fallback status, not even
  // notSupported, for a reply that cannot be read.
  for (const auto& value : {EncodableValue("maybe"), EncodableValue(3), EncodableValue()}) {
    SCOPED_TRACE(value.debugString());
    answer(value);
    EXPECT_TRUE(failsWith<std::runtime_error>(loop, tracking.trackingAuthorizationStatus()));
  }
  // Null is accepted for the vendor identifier, but a number is still refused.
  answer(EncodableValue(12));
  EXPECT_TRUE(failsWith<std::runtime_error>(loop, tracking.identifierForVendor()));

  // Replaces the recording handler, so calls from here on are not added to methods.
  host.setMethodCallHandler([](tk::MethodCall) -> EncodableValue { throw tk::PlatformException("busy", "later"); });
  EXPECT_TRUE(failsWith<tk::PlatformException>(loop, tracking.requestTrackingAuthorization()));

  // Removing the handler leaves the channel without a host, which must be distinguishable by type
  // from the PlatformException of a host that answered with an error.
  host.setMethodCallHandler(nullptr);
  EXPECT_TRUE(failsWith<tk::MissingPluginException>(loop, tracking.trackingAuthorizationStatus()));
}

}  // namespace
}  // namespace platform::plugins

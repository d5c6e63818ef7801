/*
 * Tests how the push-messaging plugin decodes what a host sends: replies on its method channel and
 * foreground messages on an event channel. The fixture plays the host over an in-process bridge,
 * answering method calls from one field and capturing the event sink while the app listens. A
 * badly shaped reply must fail its own call, while a badly shaped event must become a stream error
 * without ending the stream. The loop has to run between sending and checking.
 */
#include "platform/plugins/channel_push_messaging.hpp"

#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <vector>

#include "toolkit/async/event_loop.hpp"
#include "toolkit/channels/event_channel.hpp"
#include "toolkit/channels/messenger_bridge.hpp"
#include "toolkit/channels/method_channel.hpp"

namespace platform::plugins {
namespace {

using tk::EncodableMap;
using tk::EncodableValue;

// A bare host end answering each call with `answer` and keeping the sink of
// the foreground-message channel.
struct ChannelPushMessagingTest : ::testing::Test {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  tk::MessengerBridge bridge;
  tk::MethodChannel host{ChannelPushMessaging::kChannelName, bridge.host()};
  ChannelPushMessaging app{bridge.app()};
  // Read at the time of each call, so assigning it is enough to change the next reply.
  EncodableValue answer;
  std::optional<tk::EventSink> messages;

  ChannelPushMessagingTest() {
    host.setMethodCallHandler([this](const tk::MethodCall&) { return answer; });
    tk::EventChannel(ChannelPushMessaging::kMessagesChannelName, bridge.host())
        .setStreamHandler({.onListen = [this](const EncodableValue&, tk::EventSink sink) { messages = sink; },
                           .onCancel = [this](const EncodableValue&) { messages.reset(); }});
  }

  template <class T>
  bool fails(const tk::Future<T>& future) {
    // Accepts a failure of whatever type and marks it ignored, since it is not read here. A
    // successful future is left untouched, so the caller can still get its value.
    loop.runUntilIdle();
    EXPECT_TRUE(future.isDone());
    if (!future.hasError()) return false;
    future.ignore();
    return true;
  }
};

TEST_F(ChannelPushMessagingTest, AnswersOfAnotherShapeFailTheCall) {
  // Null, a bare text instead of a map, and a map of the right shape whose status name is not
  // recognised.
  for (const EncodableValue& bad : {EncodableValue(), EncodableValue("authorized"),
                                    EncodableValue(EncodableMap{{"authorizationStatus", "ephemeral"}})}) {
    answer = bad;
    EXPECT_TRUE(fails(app.getNotificationSettings())) << bad.debugString();
  }
  answer = 42;
  EXPECT_TRUE(fails(app.getAPNSToken()));
  EXPECT_TRUE(fails(app.getToken()));
  // Each of the next two maps has a single fault: data that is not a map, then a notification
  // whose title is a number. The nested fault also fails the whole message.
  answer = EncodableMap{{"data", "not a map"}};
  EXPECT_TRUE(fails(app.getInitialMessage()));
  answer = EncodableMap{{"notification", EncodableMap{{"title", 3}}}};
  EXPECT_TRUE(fails(app.getInitialMessage()));

  // A well-formed reply succeeds, which shows that the failures above come from the shapes and not
  // from the setup.
  answer = EncodableMap{{"authorizationStatus", "provisional"}};
  auto settings = app.getNotificationSettings();
  EXPECT_FALSE(fails(settings));
  EXPECT_EQ(settings.get().authorizationStatus, PushMessaging::AuthorizationStatus::provisional);
}

TEST_F(ChannelPushMessagingTest, AMalformedPushArrivesAsAnErrorAndTheStreamGoesOn) {
  std::vector<PushMessage> received;
  int errors = 0;
  auto subscription = app.onMessage().listen([&](const PushMessage& m) { received.push_back(m); },
                                             [&](std::exception_ptr) { ++errors; });
  loop.runUntilIdle();
  // Stops the test here if the host never got the listening, because the lines below dereference
  // the sink.
  ASSERT_TRUE(messages.has_value());
  // The bad event goes first on purpose: the good one arriving after it proves that the stream
  // survived the error.
  messages->success("not a message");
  messages->success(EncodableMap{{"data", EncodableMap{{"k", "v"}}}});
  loop.runUntilIdle();
  EXPECT_EQ(errors, 1);
  ASSERT_EQ(received.size(), 1U);
  EXPECT_EQ(received[0].data, (nlohmann::ordered_json{{"k", "v"}}));
  EXPECT_FALSE(received[0].notification.has_value());

  subscription.cancel();
  // Cancelling reaches the host through the loop; without this run the sink would still be set.
  loop.runUntilIdle();
  EXPECT_FALSE(messages.has_value());  // the host was told nobody listens any more
}

}  // namespace
}  // namespace platform::plugins

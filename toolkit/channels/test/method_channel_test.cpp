/*
 * Calls methods across a messenger bridge in both directions and checks the answers, the exact
 * bytes and the failures. Two channels of the same name sit at either end; a call is encoded,
 * decoded for the other side's handler, and answered through a future that completes when the loop
 * runs. settle reads a successful future and failureOf a failed one, and both run the loop first.
 * Some tests put a raw handler on the host messenger instead, to see the bytes or to send odd
 * answers.
 */
#include "toolkit/channels/method_channel.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "toolkit/async/completer.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/channels/message_codec_exception.hpp"
#include "toolkit/channels/messenger_bridge.hpp"
#include "toolkit/channels/standard_method_codec.hpp"

namespace {

using tk::EncodableList;
using tk::EncodableMap;
using tk::EncodableValue;
using tk::MethodCall;

struct MethodChannelTest : ::testing::Test {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  tk::MessengerBridge bridge;
  tk::MethodChannel app{"test/channel", bridge.app()};
  tk::MethodChannel host{"test/channel", bridge.host()};

  template <class T>
  const T& settle(const tk::Future<T>& future) {
    loop.runUntilIdle();
    EXPECT_TRUE(future.isDone());
    return future.get();
  }

  // Returns the caught error by value so the test can inspect it. Another std::exception is first
  // noted as a test failure; then, as when get() does not throw at all, the logic_error ends the
  // test.
  template <class E>
  E failureOf(const tk::Future<EncodableValue>& future) {
    loop.runUntilIdle();
    EXPECT_TRUE(future.hasError());
    try {
      future.get();
    } catch (const E& e) {
      return e;
    } catch (const std::exception& e) {
      ADD_FAILURE() << "unexpected error " << e.what();
    }
    throw std::logic_error("no error of the expected type");
  }
};

TEST_F(MethodChannelTest, CallCrossesAsBytesAndTheAnswerComesBackOnTheLoop) {
  std::vector<MethodCall> received;
  host.setMethodCallHandler([&](MethodCall call) {
    received.push_back(call);
    // 0xFF00FF00 is 4278255360, above the int32 maximum of 2147483647, so it must come back as an
    // int64.
    return EncodableMap{{"echo", call.arguments}, {"colour", 0xFF00FF00U}};
  });

  auto result = app.invokeMethod("getThing", EncodableList{1, "two", 3.0});
  EXPECT_FALSE(result.isDone());  // never answered inside the call
  const auto& value = settle(result);

  ASSERT_EQ(received.size(), 1U);
  EXPECT_EQ(received[0], (MethodCall{"getThing", EncodableList{1, "two", 3.0}}));
  EXPECT_EQ(value.get<EncodableMap>().at("echo"), (EncodableList{1, "two", 3.0}));
  EXPECT_TRUE(value.get<EncodableMap>().at("colour").is<std::int64_t>());
}

TEST_F(MethodChannelTest, TheReceiverSeesExactlyTheEncodedCall) {
  tk::ByteBuffer seen;
  bridge.host()->setMessageHandler("test/channel", [&](tk::ByteBuffer message, tk::BinaryReply reply) {
    seen = message;
    reply(tk::StandardMethodCodec::encodeSuccessEnvelope(true));
  });
  auto result = app.invokeMethod("m", 1);
  EXPECT_EQ(settle(result), EncodableValue(true));
  // Tag 0x07, length 1 and 'm' are the method name; tag 0x03 and four little-endian bytes are the
  // int32 argument 1.
  EXPECT_EQ(seen, (tk::ByteBuffer{0x07, 0x01, 'm', 0x03, 0x01, 0, 0, 0}));
}

TEST_F(MethodChannelTest, ErrorsArriveAsPlatformExceptionsWithTheirDetails) {
  host.setMethodCallHandler([](MethodCall call) -> EncodableValue {
    if (call.method == "refuse") throw tk::PlatformException("denied", "not allowed", EncodableMap{{"why", 3}});
    // Any other exception type gets the general code "error", with what() as the message.
    throw std::runtime_error("boom");
  });
  auto refused = failureOf<tk::PlatformException>(app.invokeMethod("refuse"));
  EXPECT_EQ(refused.code(), "denied");
  EXPECT_EQ(refused.message(), "not allowed");
  EXPECT_EQ(refused.details(), (EncodableMap{{"why", 3}}));

  auto crashed = failureOf<tk::PlatformException>(app.invokeMethod("other"));
  EXPECT_EQ(crashed.code(), "error");
  EXPECT_EQ(crashed.message(), "boom");
}

TEST_F(MethodChannelTest, UnknownMethodsAndMissingHandlersAnswerNotImplemented) {
  host.setMethodCallHandler([](MethodCall call) -> EncodableValue {
    if (call.method == "known") return 1;
    // A handler declines a method by throwing this; the caller's exception then names both the
    // method and the channel.
    throw tk::MissingPluginException();
  });
  EXPECT_EQ(settle(app.invokeMethod("known")), EncodableValue(1));
  auto unknown = failureOf<tk::MissingPluginException>(app.invokeMethod("unknown"));
  EXPECT_THAT(unknown.what(), ::testing::HasSubstr("unknown on channel test/channel"));

  tk::MethodChannel elsewhere("test/nobody", bridge.app());
  failureOf<tk::MissingPluginException>(elsewhere.invokeMethod("known"));

  host.setMethodCallHandler(nullptr);
  failureOf<tk::MissingPluginException>(app.invokeMethod("known"));
}

TEST_F(MethodChannelTest, AsynchronousAnswersAndHostToAppCalls) {
  tk::Completer<EncodableValue> pending;
  // The returned future is still open, so the first run of the loop leaves result pending; the
  // answer goes out once the completer finishes.
  host.setMethodCallHandler([&](MethodCall) { return pending.future(); });
  auto result = app.invokeMethod("slow");
  loop.runUntilIdle();
  EXPECT_FALSE(result.isDone());
  pending.complete("late");
  EXPECT_EQ(settle(result), EncodableValue("late"));

  // The other direction: the app handles what the host calls.
  std::string seen;
  // A handler that returns nothing still answers: the caller gets a null value, not a missing
  // method.
  app.setMethodCallHandler([&](MethodCall call) { seen = call.method; });
  EXPECT_EQ(settle(host.invokeMethod("fromHost")), EncodableValue());
  EXPECT_EQ(seen, "fromHost");
}

TEST_F(MethodChannelTest, AReplyDroppedUnansweredCountsAsNotImplemented) {
  // The reply goes out of scope uncalled; that alone must complete the caller's future, which
  // would otherwise stay pending.
  bridge.host()->setMessageHandler("test/channel", [](tk::ByteBuffer, tk::BinaryReply) {});
  failureOf<tk::MissingPluginException>(app.invokeMethod("m"));
}

TEST_F(MethodChannelTest, UndecodableAnswerFailsWithACodecError) {
  bridge.host()->setMessageHandler("test/channel", [](tk::ByteBuffer, tk::BinaryReply reply) {
    // 0x00 marks success and 0x07 a string, but its length of 9 has no bytes behind it.
    reply(tk::ByteBuffer{0x00, 0x07, 0x09});
  });
  failureOf<tk::MessageCodecException>(app.invokeMethod("m"));
}

}  // namespace

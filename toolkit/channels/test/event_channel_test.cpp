/*
 * Runs an event channel from end to end over a messenger bridge: the host side produces, the app
 * side listens, and the tests compare what arrives. serve() installs a producer that keeps its
 * sink and the listen and cancel arguments in the fixture. Tests run the loop to idle after
 * listening, sending or cancelling, and then check. They cover the order and end of a stream,
 * cancelling and listening again, and producers that refuse or do not exist.
 */
#include "toolkit/channels/event_channel.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/event_loop.hpp"
#include "toolkit/channels/messenger_bridge.hpp"
#include "toolkit/channels/platform_exception.hpp"

namespace {

using tk::EncodableValue;
using ::testing::ElementsAre;

struct EventChannelTest : ::testing::Test {
  // Members initialise in declaration order: the loop needs the clock, and both channels need the
  // bridge.
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  tk::MessengerBridge bridge;
  tk::EventChannel app{"test/events", bridge.app()};
  tk::EventChannel host{"test/events", bridge.host()};

  // Empty until onListen has run, so a test must run the loop after listening before it
  // dereferences this.
  std::optional<tk::EventSink> sink;
  std::vector<EncodableValue> listenArguments;
  std::vector<EncodableValue> cancelArguments;

  void serve() {
    host.setStreamHandler({
        .onListen = [this](const EncodableValue& arguments, tk::EventSink s) {
          listenArguments.push_back(arguments);
          sink = s;
        },
        .onCancel = [this](const EncodableValue& arguments) { cancelArguments.push_back(arguments); },
    });
  }
};

// Rethrows to get at the exception's type; a foreign type becomes "?", which fails the comparison
// instead of escaping.
std::string codeOf(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const tk::PlatformException& e) {
    return e.code();
  } catch (...) {
    return "?";
  }
}

TEST_F(EventChannelTest, EventsErrorsAndTheEndArriveInOrder) {
  serve();
  std::vector<EncodableValue> events;
  std::vector<std::string> errors;
  bool done = false;
  auto sub = app.receiveBroadcastStream("args").listen([&](const EncodableValue& v) { events.push_back(v); },
                                                       [&](std::exception_ptr e) { errors.push_back(codeOf(e)); },
                                                       [&] { done = true; });
  loop.runUntilIdle();
  ASSERT_TRUE(sink);
  EXPECT_THAT(listenArguments, ElementsAre(EncodableValue("args")));

  // Five calls without running the loop in between: their order must hold, and the error must not
  // end the stream, since the map after it still arrives.
  sink->success(1);
  sink->error("bad", "went wrong");
  sink->success(tk::EncodableMap{{"k", "v"}});
  sink->endOfStream();
  sink->success(99);  // after the end: dropped
  loop.runUntilIdle();

  EXPECT_THAT(events, ElementsAre(EncodableValue(1), EncodableValue(tk::EncodableMap{{"k", "v"}})));
  EXPECT_THAT(errors, ElementsAre("bad"));
  EXPECT_TRUE(done);
  // The finished stream lets the producer go.
  EXPECT_THAT(cancelArguments, ElementsAre(EncodableValue("args")));
}

TEST_F(EventChannelTest, CancelStopsTheProducerAndLaterEventsAreDropped) {
  serve();
  std::vector<EncodableValue> events;
  auto sub = app.receiveBroadcastStream().listen([&](const EncodableValue& v) { events.push_back(v); });
  loop.runUntilIdle();
  sink->success("a");
  loop.runUntilIdle();
  sub.cancel();
  loop.runUntilIdle();
  EXPECT_EQ(cancelArguments.size(), 1U);
  // The producer's own copy of the sink learns of the cancel, so a producer can ask it whether to
  // go on.
  EXPECT_FALSE(sink->isActive());
  sink->success("b");
  loop.runUntilIdle();
  EXPECT_THAT(events, ElementsAre(EncodableValue("a")));
  EXPECT_FALSE(bridge.app()->hasMessageHandler("test/events"));

  // Listening again starts the producer again.
  auto again = app.receiveBroadcastStream().listen([&](const EncodableValue& v) { events.push_back(v); });
  loop.runUntilIdle();
  EXPECT_EQ(listenArguments.size(), 2U);
  // onListen has replaced the stored sink, so "c" goes through the new listener's sink, not the
  // cancelled one.
  sink->success("c");
  loop.runUntilIdle();
  EXPECT_THAT(events, ElementsAre(EncodableValue("a"), EncodableValue("c")));
}

TEST_F(EventChannelTest, ARefusedListenerAndAChannelWithoutProducerGiveAnError) {
  // A throw from onListen must reach the listener as a stream error that keeps its code.
  host.setStreamHandler({.onListen = [](const EncodableValue&, tk::EventSink) {
    throw tk::PlatformException("permission", "no sensor access");
  }});
  std::vector<std::string> errors;
  auto sub = app.receiveBroadcastStream().listen([](const EncodableValue&) {},
                                                 [&](std::exception_ptr e) { errors.push_back(codeOf(e)); });
  loop.runUntilIdle();
  EXPECT_THAT(errors, ElementsAre("permission"));

  tk::EventChannel nobody("test/nobody", bridge.app());
  // Both listeners write to this vector; without clearing, "permission" would still be in it.
  errors.clear();
  auto none = nobody.receiveBroadcastStream().listen([](const EncodableValue&) {},
                                                     [&](std::exception_ptr e) { errors.push_back(codeOf(e)); });
  loop.runUntilIdle();
  EXPECT_THAT(errors, ElementsAre("error"));  // not implemented, reported as failing to start
}

}  // namespace

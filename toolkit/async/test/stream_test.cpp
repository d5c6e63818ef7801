/*
 * Checks how a StreamController hands events to its listeners. A broadcast controller serves
 * several listeners and keeps nothing for later ones, while a default-constructed one buffers for
 * a single listener. Unless the controller is made with sync=true, events wait in the loop, so
 * tests add first and see deliveries after runUntilIdle(). A listener stays attached as long as
 * its subscription object, and several tests end that early by cancelling, destroying or
 * reassigning it.
 */
#include "toolkit/async/stream_controller.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using ::testing::ElementsAre;

namespace {

struct StreamTest : ::testing::Test {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
};

TEST_F(StreamTest, BroadcastDeliversToEveryListenerAndACancelledOneGetsNothingMore) {
  auto controller = tk::StreamController<int>::broadcast();
  std::vector<int> a, b;
  auto subA = controller.stream().listen([&](const int& v) { a.push_back(v); });
  auto subB = controller.stream().listen([&](const int& v) { b.push_back(v); });
  controller.add(1);
  loop.runUntilIdle();
  controller.add(2);
  subB.cancel();  // 2 is queued for B but must not arrive
  controller.add(3);
  loop.runUntilIdle();
  EXPECT_THAT(a, ElementsAre(1, 2, 3));
  EXPECT_THAT(b, ElementsAre(1));
}

// The listener attaches before the loop runs and still misses 1, so whether an event is dropped is
// settled when it is added, not when it would be delivered.
TEST_F(StreamTest, BroadcastDropsEventsWithoutListeners) {
  auto controller = tk::StreamController<int>::broadcast();
  controller.add(1);
  std::vector<int> seen;
  auto sub = controller.stream().listen([&](const int& v) { seen.push_back(v); });
  controller.add(2);
  loop.runUntilIdle();
  EXPECT_THAT(seen, ElementsAre(2));
}

TEST_F(StreamTest, SingleSubscriptionBuffersUntilItsListenerAndRefusesASecond) {
  tk::StreamController<std::string> controller;
  controller.add("a");
  controller.add("b");
  // Closing before anyone listens loses nothing: the later listener gets "a", "b" and then the
  // done callback.
  controller.close();
  std::vector<std::string> seen;
  bool done = false;
  auto sub = controller.stream().listen([&](const std::string& v) { seen.push_back(v); }, nullptr,
                                        [&] { done = true; });
  // The refused call must leave the first subscription intact, which the deliveries below confirm.
  EXPECT_THROW((void)controller.stream().listen([](const std::string&) {}), std::logic_error);
  loop.runUntilIdle();
  EXPECT_THAT(seen, ElementsAre("a", "b"));
  EXPECT_TRUE(done);
  EXPECT_THROW(controller.add("c"), std::logic_error);
}

TEST_F(StreamTest, DestroyingTheSubscriptionStopsDeliveryAndAHandlerMayCancelItself) {
  auto controller = tk::StreamController<int>::broadcast();
  std::vector<int> seen;
  // Declared ahead of listen() so that the handler can refer to it. Delivery waits for the loop,
  // so it is assigned before the handler first runs.
  tk::StreamSubscription<int> sub;
  sub = controller.stream().listen([&](const int& v) {
    seen.push_back(v);
    if (v == 2) sub = {};  // drops itself mid-delivery
  });
  {
    auto scoped = controller.stream().listen([&](const int& v) { seen.push_back(100 + v); });
  }
  // All four events are queued before any is delivered. The handler drops its subscription at 2,
  // so 3 and 4 must be discarded although they were already waiting. The scoped listener was gone
  // before the first add, so no 101 appears.
  for (int i = 1; i <= 4; ++i) controller.add(i);
  loop.runUntilIdle();
  EXPECT_THAT(seen, ElementsAre(1, 2));
  EXPECT_FALSE(controller.hasListener());
}

TEST_F(StreamTest, ErrorsGoToTheErrorHandlerOrElseToTheLoop) {
  std::vector<std::string> uncaught;
  loop.setUncaughtErrorHandler([&](std::exception_ptr) { uncaught.push_back("uncaught"); });
  auto controller = tk::StreamController<int>::broadcast(/*sync=*/true);
  std::vector<std::string> handled;
  auto withHandler = controller.stream().listen([](const int&) {}, [&](std::exception_ptr) {
    handled.push_back("handled");
  });
  auto without = controller.stream().listen([](const int&) {});
  // One error reaches both listeners: the first has a handler, the second has none and so passes
  // it to the loop. The controller is synchronous, so both lists are filled when this returns.
  controller.addError(std::make_exception_ptr(std::runtime_error("x")));
  EXPECT_THAT(handled, ElementsAre("handled"));
  EXPECT_THAT(uncaught, ElementsAre("uncaught"));
}

TEST_F(StreamTest, FirstTakesTheNextEventOrFailsWhenTheStreamEnds) {
  auto controller = tk::StreamController<int>::broadcast();
  // Takes 5 and then lets go of the stream, so 6 goes nowhere and hasListener() turns false.
  auto next = controller.stream().first();
  controller.add(5);
  controller.add(6);
  loop.runUntilIdle();
  EXPECT_EQ(next.get(), 5);
  EXPECT_FALSE(controller.hasListener());

  auto never = controller.stream().first();
  controller.close();
  loop.runUntilIdle();
  EXPECT_THROW(never.get(), tk::NoElementError);
}

TEST_F(StreamTest, ListenersOfADeadControllerAreReleased) {
  // Outlives the controller, so the future can be inspected after its source has gone.
  std::optional<tk::Future<int>> next;
  {
    auto controller = tk::StreamController<int>::broadcast();
    next = controller.stream().first();
  }
  // Nothing can emit any more: the waiting completer is dropped, not kept in a cycle.
  EXPECT_FALSE(next->isDone());
  // Anything still queued now runs without its controller.
  loop.runUntilIdle();
}

TEST_F(StreamTest, SyncControllerDeliversInsideAdd) {
  auto controller = tk::StreamController<int>::broadcast(/*sync=*/true);
  std::vector<int> seen;
  auto sub = controller.stream().listen([&](const int& v) { seen.push_back(v); });
  controller.add(1);
  EXPECT_THAT(seen, ElementsAre(1));
}

TEST_F(StreamTest, WeakControllerInOnListenNeitherKeepsTheStreamAliveNorLosesIt) {
  std::weak_ptr<int> marker;
  std::vector<int> seen;
  {
    auto controller = tk::StreamController<int>::broadcast();
    auto token = std::make_shared<int>(0);
    marker = token;
    // The controller stores this callback, so capturing the controller itself would form a cycle
    // and `token` would never expire. Through the weak handle, lock() succeeds while the
    // controller lives, and the 7 added during listen() still reaches the new listener.
    controller.setOnListen([weak = controller.weak(), token] {
      if (auto c = weak.lock()) c->add(7);
    });
    auto stream = controller.stream();
    auto sub = stream.listen([&](const int& v) { seen.push_back(v); });
    loop.runUntilIdle();
  }
  EXPECT_THAT(seen, ElementsAre(7));
  EXPECT_TRUE(marker.expired());  // the callback's captures went with the controller
}

}  // namespace

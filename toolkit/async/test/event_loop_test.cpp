#include "toolkit/async/event_loop.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

TEST(EventLoop, MicrotasksRunBeforeTheNextTask) {
  tk::FakeClock clock;
  tk::EventLoop loop(clock);
  std::vector<std::string> order;
  loop.post([&] {
    order.push_back("task1");
    loop.postMicrotask([&] { order.push_back("micro-from-task1"); });
  });
  loop.post([&] { order.push_back("task2"); });
  loop.postMicrotask([&] { order.push_back("micro"); });
  loop.runUntilIdle();
  EXPECT_EQ(order, (std::vector<std::string>{"micro", "task1", "micro-from-task1", "task2"}));
}

TEST(EventLoop, DelayedTasksWaitForTheClock) {
  tk::FakeClock clock;
  tk::EventLoop loop(clock);
  std::vector<int> fired;
  loop.postAfter(30ms, [&] { fired.push_back(30); });
  loop.postAfter(10ms, [&] { fired.push_back(10); });
  loop.postAfter(10ms, [&] { fired.push_back(11); });  // same due time: posting order
  loop.runUntilIdle();
  EXPECT_TRUE(fired.empty());
  clock.advance(10ms);
  EXPECT_EQ(fired, (std::vector<int>{10, 11}));
  clock.advance(19ms);
  EXPECT_EQ(fired.size(), 2u);
  clock.advance(1ms);
  EXPECT_EQ(fired, (std::vector<int>{10, 11, 30}));
}

TEST(EventLoop, ClockReadsTheDueTimeInsideEachTimer) {
  tk::FakeClock clock;
  tk::EventLoop loop(clock);
  std::vector<tk::Clock::Monotonic> seen;
  loop.postAfter(5s, [&] { seen.push_back(clock.monotonic()); });
  loop.postAfter(2s, [&] {
    seen.push_back(clock.monotonic());
    loop.postAfter(1s, [&] { seen.push_back(clock.monotonic()); });
  });
  const auto wallBefore = clock.now();
  clock.advance(10s);
  EXPECT_EQ(seen, (std::vector<tk::Clock::Monotonic>{2s, 3s, 5s}));
  EXPECT_EQ(clock.now() - wallBefore, 10s);
}

TEST(EventLoop, AFailingTaskGoesToTheUncaughtHandlerAndTheLoopGoesOn) {
  tk::FakeClock clock;
  tk::EventLoop loop(clock);
  std::vector<std::string> errors;
  loop.setUncaughtErrorHandler([&](std::exception_ptr e) {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& ex) {
      errors.push_back(ex.what());
    }
  });
  bool ranAfter = false;
  loop.post([] { throw std::runtime_error("boom"); });
  loop.post([&] { ranAfter = true; });
  loop.runUntilIdle();
  EXPECT_EQ(errors, (std::vector<std::string>{"boom"}));
  EXPECT_TRUE(ranAfter);
}

TEST(EventLoop, TheUncaughtHandlerGetsTheStackAndAnswersWhetherItHandledTheError) {
  tk::FakeClock clock;
  tk::EventLoop loop(clock);
  EXPECT_FALSE(loop.uncaughtErrorHandler());
  std::string stack;
  bool handled = true;
  loop.setUncaughtErrorHandler([&](std::exception_ptr, const tk::StackTrace& trace) {
    stack = trace.toString();
    return handled;
  });
  loop.post([] { throw std::runtime_error("boom"); });
  loop.runUntilIdle();
  EXPECT_NE(stack.find("package:tk/async/event_loop.cpp"), std::string::npos) << stack;

  // The getter gives the handler itself, so that another can go in front of it.
  const auto earlier = loop.uncaughtErrorHandler();
  handled = false;
  EXPECT_FALSE(earlier(std::make_exception_ptr(std::runtime_error("x")), tk::StackTrace()));

  // A handler of the older form handles everything; null removes it.
  int seen = 0;
  loop.setUncaughtErrorHandler([&](std::exception_ptr) { ++seen; });
  EXPECT_TRUE(loop.uncaughtErrorHandler()(std::make_exception_ptr(std::runtime_error("y")), tk::StackTrace()));
  EXPECT_EQ(seen, 1);
  loop.setUncaughtErrorHandler(nullptr);
  EXPECT_FALSE(loop.uncaughtErrorHandler());
}

TEST(EventLoop, CurrentIsTheInnermostLoopOfTheThread) {
  EXPECT_EQ(tk::EventLoop::currentOrNull(), nullptr);
  EXPECT_THROW(tk::EventLoop::current(), std::logic_error);
  tk::FakeClock clock;
  tk::EventLoop outer(clock);
  {
    tk::EventLoop inner;
    EXPECT_EQ(&tk::EventLoop::current(), &inner);
  }
  EXPECT_EQ(&tk::EventLoop::current(), &outer);
}

TEST(EventLoop, RunReturnsOnQuitFromAnotherThread) {
  tk::EventLoop loop;  // real clock: run() blocks until the other thread posts
  int ran = 0;
  std::thread other([&] {
    loop.postFromAnyThread([&] { ++ran; });
    loop.postFromAnyThread([&] { loop.quit(); });
  });
  loop.run();
  other.join();
  EXPECT_EQ(ran, 1);
}

// The hook runs at each wake-up after waiting, on the loop's thread, before
// what woke the loop; a post from elsewhere never runs without one.
TEST(EventLoop, WakeUpHookRunsAfterEachWaitBeforeTheWork) {
  for (const bool useRunUntil : {false, true}) {
    tk::EventLoop loop;  // real clock: the loop blocks until the other thread posts
    const auto loopThread = std::this_thread::get_id();
    std::atomic<int> wakeUps{0};
    int wakeUpsSeenByTask = -1;
    bool done = false;
    loop.setWakeUpHook([&] {
      EXPECT_EQ(std::this_thread::get_id(), loopThread);
      ++wakeUps;
    });
    std::thread other([&] {
      // Wake the loop until it has told the hook once, then post the work.
      while (wakeUps.load() == 0) {
        loop.postFromAnyThread([] {});
        std::this_thread::yield();
      }
      loop.postFromAnyThread([&] {
        wakeUpsSeenByTask = wakeUps.load();
        done = true;
        if (!useRunUntil) loop.quit();
      });
    });
    if (useRunUntil) {
      tk::EventLoop::KeepAlive alive(loop);
      EXPECT_TRUE(loop.runUntil([&] { return done; }));
    } else {
      loop.run();
    }
    other.join();
    EXPECT_GE(wakeUpsSeenByTask, 1) << (useRunUntil ? "runUntil" : "run");
    loop.setWakeUpHook({});
  }
}

TEST(EventLoop, RunUntilGivesUpWhenNothingCanProgress) {
  tk::FakeClock clock;
  tk::EventLoop loop(clock);
  loop.postAfter(1s, [] {});
  // A fake clock only moves by advance(), and nobody else will post.
  EXPECT_FALSE(loop.runUntil([] { return false; }));
}

}  // namespace

/*
 * Checks the order, cancellation and ownership of tk::Timer handles. Advancing the FakeClock runs
 * the callbacks that fall due on the way, so no test has to run the loop itself.
 */
#include "toolkit/async/timer.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

struct TimerTest : ::testing::Test {
  tk::FakeClock clock;
  // Timer::once and Timer::periodic look up EventLoop::current(), so a loop must exist before a
  // timer is made.
  tk::EventLoop loop{clock};
};

TEST_F(TimerTest, TimersFireInDueOrder) {
  std::vector<std::string> fired;
  auto late = tk::Timer::once(300ms, [&] { fired.push_back("once 300"); });
  auto tick = tk::Timer::periodic(100ms, [&] { fired.push_back("tick"); });
  auto early = tk::Timer::once(150ms, [&] { fired.push_back("once 150"); });
  // Due times are 100, 150, 200 and twice 300; the next tick, at 400, is out of reach.
  clock.advance(350ms);
  // At 300 ms both are due: the timer set first goes first.
  EXPECT_EQ(fired, (std::vector<std::string>{"tick", "once 150", "tick", "once 300", "tick"}));
  EXPECT_FALSE(late.isActive());
  EXPECT_TRUE(tick.isActive());
  EXPECT_EQ(tick.tick(), 3);
}

TEST_F(TimerTest, PeriodicTimerCancelledInsideItsOwnTickNeverFiresAgain) {
  int ticks = 0;
  tk::Timer timer;
  timer = tk::Timer::periodic(1s, [&] {
    if (++ticks == 3) timer.cancel();
  });
  clock.advance(10s);
  EXPECT_EQ(ticks, 3);
  EXPECT_FALSE(timer.isActive());
}

// The callbacks add 1, 10 and 100, so the total tells which ones ran: 100 means only the
// replacement.
TEST_F(TimerTest, DestroyingTheHandleCancels) {
  int fired = 0;
  {
    auto t = tk::Timer::once(1s, [&] { ++fired; });
  }
  std::optional<tk::Timer> replaced = tk::Timer::once(1s, [&] { fired += 10; });
  *replaced = tk::Timer::once(2s, [&] { fired += 100; });  // reassigning cancels the old one
  clock.advance(5s);
  EXPECT_EQ(fired, 100);
}

TEST_F(TimerTest, AnOwnerMayDestroyItsTimerFromTheTimersCallback) {
  struct Owner {
    tk::Timer timer;
    int ticks = 0;
  };
  auto owner = std::make_unique<Owner>();
  owner->timer = tk::Timer::periodic(1s, [&] {
    ++owner->ticks;
    // Destroys the timer whose callback is running, so `owner` must not be used after this. The
    // clock then passes three more periods, where another tick would dereference a null pointer.
    if (owner->ticks == 2) owner.reset();
  });
  clock.advance(5s);
  EXPECT_EQ(owner, nullptr);
}

}  // namespace

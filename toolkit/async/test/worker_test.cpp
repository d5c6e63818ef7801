/*
 * Checks that work given to runOnWorker runs on another thread while its result or exception comes
 * back through a future on the loop's thread. The threads are real, so tests wait with runUntil().
 */
#include "toolkit/async/run_on_worker.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace {

TEST(Worker, ResultsComeBackOnTheLoopThread) {
  tk::FakeClock clock;
  tk::EventLoop loop(clock);
  const auto loopThread = std::this_thread::get_id();
  std::thread::id workedOn;
  auto f = tk::runOnWorker([&workedOn] {
    workedOn = std::this_thread::get_id();
    return 6 * 7;
  });
  std::thread::id continuedOn;
  // Takes the future and the thread id as parameters because the closure is a temporary that dies
  // before the coroutine resumes.
  auto after = [](tk::Future<int> f, std::thread::id& on) -> tk::Future<int> {
    const int v = co_await f;
    on = std::this_thread::get_id();
    co_return v;
  }(f, continuedOn);
  ASSERT_TRUE(loop.runUntil([&] { return after.isDone(); }));
  EXPECT_EQ(after.get(), 42);
  EXPECT_NE(workedOn, loopThread);
  EXPECT_EQ(continuedOn, loopThread);
}

TEST(Worker, ExceptionsComeBackAsFutureErrors) {
  tk::FakeClock clock;
  tk::EventLoop loop(clock);
  // The explicit int is needed: a body that only throws would be deduced as void.
  auto f = tk::runOnWorker([]() -> int { throw std::runtime_error("disk full"); });
  ASSERT_TRUE(loop.runUntil([&] { return f.isDone(); }));
  EXPECT_THROW(f.get(), std::runtime_error);
}

TEST(Worker, ManyJobsAllArrive) {
  tk::FakeClock clock;
  tk::EventLoop loop(clock);
  std::vector<tk::Future<void>> jobs;
  int arrived = 0;
  for (int i = 0; i < 64; ++i) {
    jobs.push_back(tk::runOnWorker([] {}));
    // A job may already have finished here, so the count reaches 64 only if late callbacks run
    // too.
    jobs.back().onComplete([&] { ++arrived; });
  }
  ASSERT_TRUE(loop.runUntil([&] { return arrived == 64; }));
}

}  // namespace

// Event-loop costs beside a plain std::function queue doing the same work on one
// thread. Run by hand (./bench.sh); never part of the tests.
#include <benchmark/benchmark.h>

#include <deque>
#include <functional>

#include "toolkit/async/completer.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/async/timer.hpp"

namespace {

// Every benchmark here does this many operations per iteration and multiplies its item count by
// it, so the figures compare per operation.
constexpr int kBatch = 1000;

void BM_Reference_FunctionQueue(benchmark::State& state) {
  std::deque<std::function<void()>> queue;
  int counter = 0;
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) queue.emplace_back([&counter] { ++counter; });
    while (!queue.empty()) {
      // Moved out before the pop, which destroys the queue's front element; the task then runs
      // from its own local.
      auto task = std::move(queue.front());
      queue.pop_front();
      task();
    }
  }
  benchmark::DoNotOptimize(counter);
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_Reference_FunctionQueue);

void BM_EventLoop_PostedTasks(benchmark::State& state) {
  tk::FakeClock clock;
  tk::EventLoop loop(clock);
  int counter = 0;
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) loop.post([&counter] { ++counter; });
    loop.runUntilIdle();
  }
  benchmark::DoNotOptimize(counter);
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_EventLoop_PostedTasks);

void BM_EventLoop_TimerScheduleAndFire(benchmark::State& state) {
  tk::FakeClock clock;
  tk::EventLoop loop(clock);
  int counter = 0;
  std::vector<tk::Timer> timers;
  timers.reserve(kBatch);
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) {
      // Delays run from 0 to 96 ms in mixed order, so the 100 ms step below passes the latest of
      // them before the batch is cleared. clear() keeps the reserved capacity for the next batch.
      timers.push_back(tk::Timer::once(std::chrono::milliseconds(i % 97), [&counter] { ++counter; }));
    }
    clock.advance(std::chrono::milliseconds(100));
    timers.clear();
  }
  benchmark::DoNotOptimize(counter);
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_EventLoop_TimerScheduleAndFire);

// Suspends at each gate in turn. The coroutine holds references to the gates and the counter, so
// both must outlive it.
tk::Future<void> awaitLoop(std::vector<tk::Completer<void>>& gates, int& counter) {
  for (auto& gate : gates) {
    co_await gate.future();
    ++counter;
  }
}

void BM_Coroutine_ResumeCost(benchmark::State& state) {
  tk::FakeClock clock;
  tk::EventLoop loop(clock);
  int counter = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Made with the clock paused so that creating the gates is not counted. Declared before the
    // future, they are also destroyed after it.
    std::vector<tk::Completer<void>> gates(kBatch);
    state.ResumeTiming();
    auto done = awaitLoop(gates, counter);
    for (auto& gate : gates) {
      // Gates are completed in the order they are awaited, and the loop is drained after each one,
      // so that the coroutine can move on to the next gate before that is completed.
      gate.complete();
      loop.runUntilIdle();
    }
    benchmark::DoNotOptimize(done.isDone());
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_Coroutine_ResumeCost);

}  // namespace

BENCHMARK_MAIN();

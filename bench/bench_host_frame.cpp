// What the host sends the browser page per frame, each beside its reference in
// the same run:
// - the 10,000-node board of bench_ui with 1 % of its cells changed: the frame
//   encoded as what changed (pictures the page lacks, by id), against encoding
//   the whole display list;
// - a list scrolled at 60 frames per second: the bytes sent per second.
// Run by hand (./bench.sh); never part of the tests.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "bench/board.hpp"
#include "host/frame_encoder.hpp"
#include "toolkit/async/clock.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/json.hpp"
#include "toolkit/paint/display_list_json.hpp"
#include "toolkit/ui/widgets.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace {

using Clock = std::chrono::steady_clock;

struct Harness {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  tk::WidgetsBinding binding{loop};
  explicit Harness(tk::Size view) { binding.setMetrics({.size = view, .devicePixelRatio = 3}); }
};

void BM_Board_1PercentChanged_Damaged_vs_Whole(benchmark::State& state) {
  Harness h({1000, 1000});
  h.binding.runApp(bench::Board());
  h.binding.drawFrame();
  auto& board = bench::findBoard(h.binding.rootElement());
  host::FrameEncoder encoder;
  (void)encoder.encode(h.binding.displayList()).dump();
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> pick(0, bench::kRows * bench::kCells - 1);
  double damaged = 0, whole = 0;
  double damagedBytes = 0, wholeBytes = 0;
  for (auto _ : state) {
    std::vector<int> cells;
    for (int i = 0; i < bench::kRows * bench::kCells / 100; ++i) cells.push_back(pick(rng));
    board.change(cells);
    h.binding.drawFrame();
    const auto& list = h.binding.displayList();
    const auto t0 = Clock::now();
    const std::string delta = encoder.encode(list).dump();
    const auto t1 = Clock::now();
    const std::string all = tk::toJson(list).dump();
    const auto t2 = Clock::now();
    damaged += std::chrono::duration<double, std::milli>(t1 - t0).count();
    whole += std::chrono::duration<double, std::milli>(t2 - t1).count();
    damagedBytes += static_cast<double>(delta.size());
    wholeBytes += static_cast<double>(all.size());
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["damaged_ms"] = damaged / n;
  state.counters["whole_ms"] = whole / n;
  state.counters["ratio"] = damaged / whole;
  state.counters["damaged_kB"] = damagedBytes / n / 1000;
  state.counters["whole_kB"] = wholeBytes / n / 1000;
}
BENCHMARK(BM_Board_1PercentChanged_Damaged_vs_Whole)->Unit(benchmark::kMillisecond);

tk::WidgetPtr listTile(int i) {
  return tk::Box({.height = 64,
                  .padding = tk::EdgeInsets::all(12),
                  .margin = tk::EdgeInsets::symmetric(16, 4),
                  .color = tk::Color(0xFFFFFFFF),
                  .borderRadius = tk::BorderRadius::circular(12)},
                 tk::Row({.spacing = 12},
                         {tk::Box({.width = 40, .height = 40, .color = bench::shade(i * 7919), .shape = tk::BoxShape::circle}),
                          tk::Expanded(tk::Text("Revision sheet " + std::to_string(i)))}));
}

// A list scrolled by 8 points a frame (480 points a second): the bytes of the
// frames of one second.
void BM_ListScroll_60fps_BytesPerSecond(benchmark::State& state) {
  Harness h({390, 844});
  tk::ScrollController controller;
  h.binding.runApp(tk::ListView::builder({.controller = &controller}, 2000,
                                          [](tk::BuildContext&, int i) { return listTile(i); }));
  h.binding.drawFrame();
  host::FrameEncoder encoder;
  (void)encoder.encode(h.binding.displayList()).dump();
  double bytes = 0, encodeMs = 0;
  double seconds = 0;
  for (auto _ : state) {
    for (int frame = 0; frame < 60; ++frame) {
      controller.jumpTo(controller.offset() + 8);
      h.binding.drawFrame();
      const auto t0 = Clock::now();
      bytes += static_cast<double>(encoder.encode(h.binding.displayList()).dump().size());
      encodeMs += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    }
    seconds += 1;
    if (controller.offset() > 60000) controller.jumpTo(0);
  }
  state.counters["kB_per_s"] = bytes / seconds / 1000;
  state.counters["encode_ms_per_frame"] = encodeMs / (seconds * 60);
}
BENCHMARK(BM_ListScroll_60fps_BytesPerSecond)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

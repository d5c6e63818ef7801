// Frame costs of the UI toolkit on a tree of 10,000 render nodes (100 rows of
// 99 cells under a column) where 1 % of the cells change each frame. Reference
// figures in the same run: the same frame with nothing changed, with every
// cell changed, and building the whole tree from nothing. The target is well
// under one 16 ms frame. Run by hand (./bench.sh); never part of the tests.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "bench/board.hpp"
#include "toolkit/async/clock.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/ui/stateful_widget.hpp"
#include "toolkit/ui/stateless_widget.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace {

using bench::Board;
using bench::BoardState;
using bench::kCells;
using bench::kRows;
using bench::shade;

// A cell keeping its own value, changed by its own setState.
class LiveCell final : public tk::StatefulWidget {
 public:
  std::shared_ptr<tk::StateBase> createState() const override;
};

class LiveCellState final : public tk::State<LiveCell> {
 public:
  int value = 0;
  void bump() {
    setState([&] { ++value; });
  }

 protected:
  void initState() override;
  tk::WidgetPtr build(tk::BuildContext&) override {
    return tk::Box({.width = 10, .height = 10, .color = shade(value), .borderRadius = tk::BorderRadius::circular(2)});
  }
};

std::vector<LiveCellState*>* liveCells = nullptr;
void LiveCellState::initState() { liveCells->push_back(this); }
std::shared_ptr<tk::StateBase> LiveCell::createState() const { return std::make_shared<LiveCellState>(); }

tk::WidgetPtr liveBoard() {
  tk::WidgetList rows;
  for (int r = 0; r < kRows; ++r) {
    tk::WidgetList cells;
    for (int c = 0; c < kCells; ++c) cells.push_back(LiveCell());
    rows.push_back(tk::Row(std::move(cells)));
  }
  return tk::Column(std::move(rows));
}

struct Harness {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  tk::WidgetsBinding binding{loop};
  void frame() { binding.scheduler().handleFrame(); }
};

std::vector<std::vector<int>> changeSets(int perFrame) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> pick(0, kRows * kCells - 1);
  std::vector<std::vector<int>> sets(64);
  for (auto& s : sets) {
    for (int i = 0; i < perFrame; ++i) s.push_back(pick(rng));
  }
  return sets;
}

BoardState& mountBoard(Harness& h) {
  h.binding.runApp(Board());
  h.frame();
  return bench::findBoard(h.binding.rootElement());
}

// The root rebuilds all 10,000 descriptions; the diff finds the 100 that changed.
void runBoardFrames(benchmark::State& state, int changedPerFrame) {
  Harness h;
  auto& board = mountBoard(h);
  const auto sets = changeSets(changedPerFrame);
  std::size_t i = 0;
  for (auto _ : state) {
    board.change(sets[i++ % sets.size()], 1);
    h.frame();
  }
  state.counters["nodes"] = static_cast<double>(1 + kRows + kRows * kCells);
}

void BM_Frame_RootRebuild_1PercentChanged(benchmark::State& state) { runBoardFrames(state, kRows * kCells / 100); }
BENCHMARK(BM_Frame_RootRebuild_1PercentChanged)->Unit(benchmark::kMillisecond);

void BM_Reference_RootRebuild_NothingChanged(benchmark::State& state) { runBoardFrames(state, 0); }
BENCHMARK(BM_Reference_RootRebuild_NothingChanged)->Unit(benchmark::kMillisecond);

void BM_Reference_RootRebuild_AllChanged(benchmark::State& state) {
  Harness h;
  auto& board = mountBoard(h);
  std::vector<int> all(kRows * kCells);
  for (int i = 0; i < kRows * kCells; ++i) all[static_cast<std::size_t>(i)] = i;
  for (auto _ : state) {
    board.change(all, 1);
    h.frame();
  }
}
BENCHMARK(BM_Reference_RootRebuild_AllChanged)->Unit(benchmark::kMillisecond);

// Only the changed cells rebuild: each keeps its own state.
void BM_Frame_LocalSetState_1PercentChanged(benchmark::State& state) {
  std::vector<LiveCellState*> cells;
  liveCells = &cells;
  Harness h;
  h.binding.runApp(liveBoard());
  h.frame();
  const auto sets = changeSets(kRows * kCells / 100);
  std::size_t i = 0;
  for (auto _ : state) {
    for (int c : sets[i++ % sets.size()]) cells[static_cast<std::size_t>(c)]->bump();
    h.frame();
  }
  liveCells = nullptr;
}
BENCHMARK(BM_Frame_LocalSetState_1PercentChanged)->Unit(benchmark::kMillisecond);

// The render tree as data for a host, after a 1 % frame.
void BM_Frame_RootRebuild_1PercentChanged_WithRenderSnapshot(benchmark::State& state) {
  Harness h;
  auto& board = mountBoard(h);
  const auto sets = changeSets(kRows * kCells / 100);
  std::size_t i = 0;
  for (auto _ : state) {
    board.change(sets[i++ % sets.size()], 1);
    h.frame();
    auto tree = h.binding.renderTree();
    benchmark::DoNotOptimize(tree);
  }
}
BENCHMARK(BM_Frame_RootRebuild_1PercentChanged_WithRenderSnapshot)->Unit(benchmark::kMillisecond);

void BM_Reference_MountWholeTree(benchmark::State& state) {
  for (auto _ : state) {
    Harness h;
    h.binding.runApp(Board());
    h.frame();
  }
}
BENCHMARK(BM_Reference_MountWholeTree)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// Layout and paint costs of the toolkit's engine, each beside its reference in
// the same run:
// - the 10,000-node board of bench_ui with 1 % of its cells changed per frame:
//   layout plus the frame's display list, against the build of the same frame;
// - a 2,000-node phone screen (a list of tiles with text, avatars and shadows):
//   a full layout and display list, against rasterizing that list with cairo at
//   390 x 844 points x 3.
// Run by hand (./bench.sh); never part of the tests.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/board.hpp"
#include "toolkit/async/clock.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/paint/cairo_rasterizer.hpp"
#include "toolkit/paint/font_text_painter.hpp"
#include "toolkit/text/font_collection.hpp"
#include "toolkit/text/pango_text_measurer.hpp"
#include "toolkit/ui/render_object_widget.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/text.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace {

using Clock = std::chrono::steady_clock;

using bench::Board;
using bench::kCells;
using bench::kRows;
using bench::shade;

struct Harness {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  tk::WidgetsBinding binding{loop};
  explicit Harness(tk::Size view) { binding.setMetrics({.size = view}); }
  tk::RenderObjectElement& root() { return *binding.rootElement()->renderObject(); }
};

// Build, then layout and display list, of frames where 1 % of the cells change;
// both phases timed in the same iterations.
void BM_Board_1PercentChanged_LayoutAndPaint_vs_Build(benchmark::State& state) {
  Harness h({1000, 1000});
  h.binding.runApp(Board());
  h.binding.drawFrame();
  auto& board = bench::findBoard(h.binding.rootElement());
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> pick(0, kRows * kCells - 1);
  double build = 0, layoutPaint = 0;
  std::size_t items = 0;
  for (auto _ : state) {
    std::vector<int> cells;
    for (int i = 0; i < kRows * kCells / 100; ++i) cells.push_back(pick(rng));
    const auto t0 = Clock::now();
    board.change(cells);
    h.binding.buildFrame();
    const auto t1 = Clock::now();
    h.binding.pipeline().flushLayout(h.root(), {1000, 1000});
    auto list = h.binding.pipeline().paint(h.root(), {1000, 1000}, 1);
    const auto t2 = Clock::now();
    items += list.damage.size();
    build += std::chrono::duration<double, std::milli>(t1 - t0).count();
    layoutPaint += std::chrono::duration<double, std::milli>(t2 - t1).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["build_ms"] = build / n;
  state.counters["layout_paint_ms"] = layoutPaint / n;
  state.counters["ratio"] = layoutPaint / build;
  state.counters["damage_rects"] = static_cast<double>(items) / n;
}
BENCHMARK(BM_Board_1PercentChanged_LayoutAndPaint_vs_Build)->Unit(benchmark::kMillisecond);

std::shared_ptr<tk::FontCollection> fonts() {
  const char* manifest = std::getenv("QUORVEL_FONT_MANIFEST");
  return tk::FontCollection::fromManifest(manifest != nullptr ? manifest
                                                              : "app/lib/domains/shared/assets/fonts/font_manifest.json");
}

// A tile of a list screen: about 20 nodes.
tk::WidgetPtr tile(int i) {
  return tk::Box(
      {.padding = tk::EdgeInsets::all(12),
       .margin = tk::EdgeInsets::symmetric(16, 4),
       .color = tk::Color(0xFFFFFFFF),
       .borderRadius = tk::BorderRadius::circular(12),
       .shadows = {tk::BoxShadow{tk::Color(0x1A000000), {0, 2}, 8, 0}}},
      tk::Row({.spacing = 12},
              {tk::Box({.width = 40, .height = 40, .color = shade(i * 7919), .shape = tk::BoxShape::circle}),
               tk::Expanded(tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::start, .spacing = 4},
                                       {tk::Text("Revision sheet " + std::to_string(i),
                                                 tk::TextStyle{.fontSize = 16, .fontWeight = tk::FontWeight::w600}),
                                        tk::Text("Chapter " + std::to_string(i % 12) + " · 12 cards · 4 min",
                                                 tk::TextStyle{.fontSize = 13, .color = tk::Color(0xFF6B6B6B)}),
                                        tk::Padding(tk::EdgeInsets::only(0, 4),
                                                    tk::Box({.height = 4, .color = tk::Color(0xFFE0E0E0),
                                                             .borderRadius = tk::BorderRadius::circular(2)}))})),
               tk::Box({.width = 24, .height = 24, .border = tk::Border::all(tk::Color(0xFF2962FF), 2),
                        .borderRadius = tk::BorderRadius::circular(6)})}));
}

tk::WidgetPtr phoneScreen(int tiles) {
  tk::WidgetList children;
  for (int i = 0; i < tiles; ++i) children.push_back(tile(i));
  return tk::Box({.color = tk::Color(0xFFF4F4F8)}, tk::Column(std::move(children)));
}

int countNodes(tk::RenderObjectElement& e) {
  int n = 1;
  e.forEachRenderChild([&](tk::RenderObjectElement& c) { n += countNodes(c); });
  return n;
}

// A full layout and display list of the screen (every node dirty), then the
// same list rasterized at 3x: both timed in the same iterations.
void BM_PhoneScreen_FullLayoutAndPaint_vs_Raster(benchmark::State& state) {
  const tk::Size view{390, 844};
  auto collection = fonts();
  Harness h(view);
  h.binding.pipeline().setTextMeasurer(std::make_shared<tk::PangoTextMeasurer>(collection));
  tk::CairoRasterizer raster(tk::fontTextPainter(collection));
  // 200 tiles of about 10 nodes: the column runs past the view, as a long list does before scrolling clips it.
  double layoutPaint = 0, rasterMs = 0;
  int nodes = 0;
  for (auto _ : state) {
    h.binding.runApp(nullptr);
    h.binding.drawFrame();
    h.binding.runApp(phoneScreen(200));
    h.binding.buildFrame();
    const auto t0 = Clock::now();
    h.binding.pipeline().flushLayout(h.root(), view);
    auto list = h.binding.pipeline().paint(h.root(), view, 3);
    const auto t1 = Clock::now();
    auto image = raster.rasterize(list, 3.0);
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(image);
    nodes = countNodes(h.root());
    layoutPaint += std::chrono::duration<double, std::milli>(t1 - t0).count();
    rasterMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["nodes"] = nodes;
  state.counters["layout_paint_ms"] = layoutPaint / n;
  state.counters["raster_ms"] = rasterMs / n;
  state.counters["ratio"] = layoutPaint / rasterMs;
}
BENCHMARK(BM_PhoneScreen_FullLayoutAndPaint_vs_Raster)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// Session-replay costs of the SDK's mask reporter on a 2,000-node phone
// screen, each beside its reference in the same run:
// - a mask collection (the layout of a frame where one tile changed, then the
//   walk) against the render tree as data of the same screen (within 3x);
// - one 780 x 1688 frame (layout, display list, cairo raster, RGBA bytes)
//   against cairo and pango drawing the same boxes and texts directly at the
//   same scale (within 1.5x).
// Run by hand (./bench.sh); never part of the tests.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "packages/vorlix_analytics/src/replay_masks.hpp"
#include "packages/vorlix_analytics/src/replay_reporter.hpp"
#include "toolkit/async/clock.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/paint/cairo_rasterizer.hpp"
#include "toolkit/paint/font_text_painter.hpp"
#include "toolkit/paint/raster_image.hpp"
#include "toolkit/text/font_collection.hpp"
#include "toolkit/text/pango_text_measurer.hpp"
#include "toolkit/ui/render_object_widget.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/text.hpp"
#include "toolkit/ui/widgets/text_field.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// In logical points; at the scale of 2 used for the frame benchmark this is 780 x 1688 pixels.
constexpr tk::Size kView{390, 844};
constexpr int kTiles = 222;  // about 9 nodes each: 2,000 with the screen's own

// The fallback path is relative, so without the environment variable the program has to be started
// from the directory that contains app/.
std::shared_ptr<tk::FontCollection> fonts() {
  const char* manifest = std::getenv("QUORVEL_FONT_MANIFEST");
  return tk::FontCollection::fromManifest(manifest != nullptr ? manifest
                                                              : "app/lib/domains/shared/assets/fonts/font_manifest.json");
}

// A tile of about ten nodes: a card with an avatar picture, two texts and a bar.
tk::WidgetPtr tile(int i, int version) {
  // Only tile 0 carries the version: version 3 gives "Revision sheet 0 v3", while the other titles
  // stay the same. Each new version thus changes the text of one tile.
  const std::string title = "Revision sheet " + std::to_string(i) + (i == 0 ? " v" + std::to_string(version) : "");
  return tk::Box(
      {.padding = tk::EdgeInsets::all(12), .margin = tk::EdgeInsets::symmetric(16, 4), .color = tk::Color(0xFFFFFFFF)},
      tk::Row({.spacing = 12},
              {tk::Box({.width = 40, .height = 40, .image = tk::DecorationImage{.asset = "assets/avatar.png"}}),
               tk::Expanded(tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::start, .spacing = 4},
                                       {tk::Text(title, tk::TextStyle{.fontSize = 16}),
                                        tk::Text("Chapter " + std::to_string(i % 12) + " - 12 cards",
                                                 tk::TextStyle{.fontSize = 13, .color = tk::Color(0xFF6B6B6B)}),
                                        tk::Box({.height = 4, .color = tk::Color(0xFFE0E0E0)})})),
               tk::Box({.width = 24, .height = 24, .color = tk::Color(0xFF2962FF)})}));
}

// Makes a complete new widget tree on every call; what actually differs between two versions is
// the title of tile 0.
tk::WidgetPtr screen(int version) {
  tk::WidgetList children;
  children.push_back(tk::TextField({}));
  for (int i = 0; i < kTiles; ++i) children.push_back(tile(i, version));
  return tk::Box({.color = tk::Color(0xFFF4F4F8)}, tk::Column(std::move(children)));
}

// Counts the node itself and all its render descendants, so a leaf gives 1. Widgets without a
// render node are not counted.
int countNodes(tk::RenderObjectElement& e) {
  int n = 1;
  e.forEachRenderChild([&](tk::RenderObjectElement& c) { n += countNodes(c); });
  return n;
}

// The members depend on each other in declaration order: the loop takes the clock and the binding
// takes the loop. Reordering them would construct one on top of something not yet built, and
// destruction runs in reverse.
struct Harness {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  tk::WidgetsBinding binding{loop};
  std::shared_ptr<tk::FontCollection> collection = fonts();
  Harness() {
    // The metrics and the text measurer are set before the first frame, so its layout already uses
    // the real view size and fonts.
    binding.setMetrics({.size = kView, .devicePixelRatio = 3});
    binding.pipeline().setTextMeasurer(std::make_shared<tk::PangoTextMeasurer>(collection));
    binding.runApp(screen(0));
    binding.drawFrame();
  }
  tk::RenderObjectElement& root() { return *binding.rootElement()->renderObject(); }
};

// The time column of the benchmark library covers the whole loop body, rebuilding included. The
// comparison is in the counters, which come from the clock readings inside.
void BM_MaskCollection_2000Nodes_vs_RenderTree(benchmark::State& state) {
  Harness h;
  const vorlix::ReplayMaskRules rules{.maskAllText = true, .maskAllImages = true};
  double collection = 0, renderTree = 0;
  std::size_t rects = 0;
  int version = 0;
  for (auto _ : state) {
    // The rebuild stays outside the timing; the layout it makes necessary is inside, as the first
    // timed step.
    h.binding.runApp(screen(++version));
    h.binding.buildFrame();
    const auto t0 = Clock::now();
    h.binding.pipeline().flushLayout(h.root(), kView);
    auto masks = vorlix::collectMaskRects(h.root(), kView, rules);
    const auto t1 = Clock::now();
    // Reads the same tree after its layout is done, so the reference pays for no layout.
    auto tree = h.binding.renderTree();
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(tree);
    rects += masks.size();
    collection += std::chrono::duration<double, std::milli>(t1 - t0).count();
    renderTree += std::chrono::duration<double, std::milli>(t2 - t1).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["nodes"] = countNodes(h.root());
  state.counters["rects"] = static_cast<double>(rects) / n;
  state.counters["collection_ms"] = collection / n;
  state.counters["render_tree_ms"] = renderTree / n;
  // A ratio of the two sums, so long iterations weigh more than they would in a mean of single
  // ratios.
  state.counters["ratio"] = collection / renderTree;
}
BENCHMARK(BM_MaskCollection_2000Nodes_vs_RenderTree)->Unit(benchmark::kMillisecond);

// What the direct drawing draws: the boxes' fills and the texts, where layout put them.
struct DirectItem {
  tk::Rect rect;
  std::uint32_t color = 0;
  std::string text;
  double fontSize = 0;
};

// Visits a parent before its children, so backgrounds come earlier in the list and end up beneath
// what lies on them. Nodes wholly above or below the view are left out, but their children are
// still visited.
void collectDirect(tk::RenderObjectElement& node, std::vector<DirectItem>& out) {
  const auto r = node.rectInView();
  if (r.bottom() > 0 && r.top < kView.height) {
    if (const auto* box = dynamic_cast<const tk::Box*>(&node.renderWidget()); box && box->options().color) {
      out.push_back({r, box->options().color->value, {}, 0});
    } else if (node.kind() == "text") {
      const auto& props = node.props();
      const double size = props.contains("style") && props["style"].contains("fontSize")
                              ? props["style"]["fontSize"].get<double>()
                              : 14.0;
      // Texts are drawn in opaque black whatever their style says; only the font size is taken
      // over, with 14 where none is given.
      out.push_back({r, 0xFF000000, props.value("text", std::string()), size});
    }
  }
  node.forEachRenderChild([&](tk::RenderObjectElement& c) { collectDirect(c, out); });
}

void drawDirect(const std::vector<DirectItem>& items, double scale, cairo_surface_t* surface) {
  cairo_t* cr = cairo_create(surface);
  // Scaling the context lets the items keep their logical coordinates.
  cairo_scale(cr, scale, scale);
  // Items that cross the lower edge are in the list as a whole; the clip cuts them at the view.
  cairo_rectangle(cr, 0, 0, kView.width, kView.height);
  cairo_clip(cr);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  for (const auto& item : items) {
    // 0xFF2962FF splits into alpha 255, red 41, green 98 and blue 255, which become 1, 0.16, 0.38
    // and 1.
    const double a = ((item.color >> 24) & 0xFF) / 255.0, red = ((item.color >> 16) & 0xFF) / 255.0,
                 green = ((item.color >> 8) & 0xFF) / 255.0, blue = (item.color & 0xFF) / 255.0;
    cairo_set_source_rgba(cr, red, green, blue, a);
    if (item.text.empty()) {
      cairo_rectangle(cr, item.rect.left, item.rect.top, item.rect.width, item.rect.height);
      cairo_fill(cr);
      continue;
    }
    PangoFontDescription* font = pango_font_description_from_string("Manrope");
    // An absolute size is in device units times PANGO_SCALE, not in points, so the resolution does
    // not alter it: 16 becomes 16 * 1024 = 16384.
    pango_font_description_set_absolute_size(font, item.fontSize * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    // The layout keeps its own copy of the description, so it can be freed before the text is
    // drawn.
    pango_font_description_free(font);
    pango_layout_set_text(layout, item.text.c_str(), static_cast<int>(item.text.size()));
    // Pango places the layout's top left corner at the current point, not the baseline, so the
    // rectangle's origin fits as it is.
    cairo_move_to(cr, item.rect.left, item.rect.top);
    pango_cairo_show_layout(cr, layout);
  }
  g_object_unref(layout);
  cairo_destroy(cr);
}

void BM_ReplayFrame_780x1688_vs_DirectCairo(benchmark::State& state) {
  Harness h;
  tk::CairoRasterizer raster(tk::fontTextPainter(h.collection));
  const double scale = 2;
  std::vector<DirectItem> items;
  // Collected once, from version 0, and outside the timing. Later versions differ only in the
  // title of tile 0, so the list serves every iteration.
  collectDirect(h.root(), items);
  double frame = 0, direct = 0;
  std::size_t bytes = 0;
  int version = 0;
  for (auto _ : state) {
    h.binding.runApp(screen(++version));
    h.binding.buildFrame();
    const auto t0 = Clock::now();
    h.binding.pipeline().flushLayout(h.root(), kView);
    // The display list is painted for the harness's pixel ratio of 3, while the raster below uses
    // the scale of 2.
    auto list = h.binding.pipeline().paint(h.root(), kView, 3);
    auto image = raster.rasterize(list, scale);
    auto rgba = vorlix::rgbaBytes(image);
    const auto t1 = Clock::now();
    // Creating and flushing the surface count towards the direct time; destroying it does not.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 780, 1688);
    drawDirect(items, scale, surface);
    cairo_surface_flush(surface);
    const auto t2 = Clock::now();
    // Uses the pixels after the clock has been read, so the drawing counts as needed without
    // adding to its time.
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    cairo_surface_destroy(surface);
    // Overwritten, not summed: the size is that of the last frame. At four bytes a pixel, 780 x
    // 1688 makes 5,266,560.
    bytes = rgba.size();
    frame += std::chrono::duration<double, std::milli>(t1 - t0).count();
    direct += std::chrono::duration<double, std::milli>(t2 - t1).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["rgba_bytes"] = static_cast<double>(bytes);
  state.counters["frame_ms"] = frame / n;
  state.counters["direct_ms"] = direct / n;
  state.counters["ratio"] = frame / direct;
}
BENCHMARK(BM_ReplayFrame_780x1688_vs_DirectCairo)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

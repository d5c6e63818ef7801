// The read side of a 200 KB sheet beside a bare md4c parse of the same text
// (same flags, empty callbacks), in the same run: the element trees of every
// block, and the read view built and laid out once with its render nodes
// counted (as a lazy list, and with every block built).
#include <benchmark/benchmark.h>
#include <md4c.h>

#include <cstdio>
#include <string>

#include "bench/md4c_bare_parse.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_chapter.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_markdown_segments.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_read_view_markdown.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_markdown_parser.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_markdown_block.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_markdown_block_items.hpp"
#include "bench/ratio_reporter.hpp"
#include "toolkit/async/clock.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/process_allocator.hpp"
#include "toolkit/ui/widgets_binding.hpp"
#include "toolkit/ui/widgets.hpp"
#include "toolkit/ui/widgets/scroll_view.hpp"

namespace {

// A run of every construct of the format, repeated in each chapter's body.
constexpr const char* kConstructs =
    "A paragraph with **bold**, *italics*, \xC2\xAC" "underline\xC2\xAC, ~struck~, `code`, [a link](https://x.org) "
    "and :smile:, then x^2 + y_1 and \\frac{1}{2} with ( a + b ) and \\ce{H2O}.\n"
    "A second line of the same paragraph, n! ways.  \n"
    "After a hard break.\n"
    "\n"
    "### Section @.1\n"
    ":---:\n"
    "A centred paragraph about a_{ij}.\n"
    "\n"
    "#### Subsection\n"
    "\xC2\xA0\n"
    "  * first item with $\\sqrt{2}$\n"
    "    * nested item\n"
    "  * second item\n"
    "\n"
    "  1. one\n"
    "  1. two\n"
    "\n"
    "- [ ] open task\n"
    "- [x] done task\n"
    ">> Marie Curie\n"
    ">> Nothing in life is to be feared.\n"
    "\n"
    "\n"
    "> A blockquote with **weight** and $e^{i\\pi}$\n"
    "\n"
    "| Quantity | Unit |\n"
    "|---|---|\n"
    "| force | $N$ |\n"
    "| mass | kg \\| g |\n"
    "\n"
    "---\n"
    "```\n"
    "int main() { return 0; }\n"
    "```\n"
    "\n"
    "![Diagram](img/diagram-@.jpeg =320x240)\n"
    "\xC2\xA0\n"
    "$$\n"
    "\\int_0^1 x\\,dx\n"
    "$$\n"
    "\\[ E = mc^2 \\]\n"
    "\n";

// An introduction and 20 chapters of about 10 KB each.
std::string sheetText() {
  constexpr int kChapters = 20;
  constexpr std::size_t kSize = 200 * 1024;
  // The introduction is one run of the constructs before the first chapter heading, with its `@`
  // marks left as they are.
  std::string text = std::string(kConstructs) + "\n";
  for (int i = 1; i <= kChapters; ++i) {
    text += "## Chapter " + std::to_string(i) + ": forces and $F = ma$\n";
    // `end` is a running total, not a size per chapter: 10,240 bytes for i = 1, 20,480 for i = 2
    // and 204,800 for i = 20. What one chapter runs over is taken from the next, so the whole text
    // exceeds kSize by less than one run. The introduction counts towards the first chapter's
    // share.
    const std::size_t end = kSize * static_cast<std::size_t>(i) / kChapters;
    for (int k = 1; text.size() < end; ++k) {
      std::string run = kConstructs;
      const auto tag = std::to_string(i) + "-" + std::to_string(k);
      // Gives each run its own section title and image path: chapter 3, run 2 has "Section 3-2.1"
      // and "diagram-3-2.jpeg". The tag holds no `@`, so searching again from the same position
      // moves on to the next mark and the loop ends.
      for (auto at = run.find('@'); at != std::string::npos; at = run.find('@', at)) run.replace(at, 1, tag);
      text += run;
    }
  }
  return text;
}

const std::string& text() {
  // Built on the first call and then kept, so every benchmark reads the same bytes. main calls
  // this before the benchmarks run, which keeps the building out of their times.
  static const std::string t = sheetText();
  return t;
}

void BM_Md4cParse(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(bench::md4cBareParse(text()));
}
BENCHMARK(BM_Md4cParse)->Unit(benchmark::kMicrosecond);

std::size_t elementTrees() {
  using quorvel::SheetContentMarkdownBlockSegmentKind;
  const auto parsed = quorvel::sheetContentParseChapters(text());
  // The blocks are views, so `parsed` has to outlive the loops below.
  std::vector<std::string_view> blocks{parsed.introduction};
  for (const auto& chapter : parsed.chapters) blocks.push_back(chapter.body);
  std::size_t elements = 0;
  const auto options = quorvel::sheetContentReadMarkdownExtensionSet();
  for (const auto block : blocks) {
    for (const auto& segment : quorvel::splitMarkdownBlockSegments(block)) {
      // Segments of other kinds don't go through the Markdown parser here, so the time covers
      // splitting them off but not turning them into anything.
      if (segment.kind != SheetContentMarkdownBlockSegmentKind::text) continue;
      // The rewriting for the read view is timed together with the parse. The sizes are added up
      // so that the result depends on each parse and can be handed to DoNotOptimize.
      elements += quorvel::SheetMarkdownParser::parse(quorvel::sheetContentMarkdownForReadView(segment.text), options).size();
    }
  }
  return elements;
}

void BM_ElementTrees(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(elementTrees());
}
BENCHMARK(BM_ElementTrees)->Unit(benchmark::kMicrosecond);

std::size_t countNodes(const tk::RenderNode& node) {
  // Starts at one for the node itself: a leaf gives 1, and a parent of two leaves gives 3.
  std::size_t n = 1;
  for (const auto& child : node.children) n += countNodes(child);
  return n;
}

// Pumps the widget `makeHome` gives once in a phone-sized window; the render
// nodes laid out.
template <class MakeHome>
std::size_t pumpOnce(MakeHome makeHome) {
  // The clock, loop and binding are declared in the order they depend on each other, so they are
  // destroyed in reverse. They are new on each call, so the tree is mounted from nothing and no
  // element of an earlier iteration is reused.
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  tk::WidgetsBinding binding{loop};
  // The size is set before runApp so that the one frame drawn is laid out for the phone's window.
  binding.setMetrics({.size = {390, 844}});
  binding.runApp(tk::App({.home = makeHome()}));
  binding.drawFrame();
  // Taking the render tree and counting it falls within the time of the benchmarks that call this.
  return countNodes(binding.renderTree());
}

// The read view as the screen shows it: a lazily built list over the items
// of the introduction and of every chapter, pumped once, so only what the
// viewport (and its cache extent) shows is built.
void BM_ReadView(benchmark::State& state) {
  std::size_t nodes = 0;
  for (auto _ : state) {
    const auto parsed = quorvel::sheetContentParseChapters(text());
    std::vector<quorvel::SheetContentMarkdownBlockItems> blocks{
        quorvel::SheetContentMarkdownBlockItems(parsed.introduction, quorvel::FolderColor::evian, nullptr)};
    for (const auto& chapter : parsed.chapters) blocks.emplace_back(chapter.body, quorvel::FolderColor::evian, nullptr);
    // Flattens the blocks into one list of (block, item) pairs, since the list view asks by a
    // single index. Blocks with 3 and 2 items give (0,0), (0,1), (0,2), (1,0), (1,1), so index 3
    // is the first item of the second block; a block without items adds nothing.
    std::vector<std::pair<std::size_t, int>> items;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
      for (int i = 0; i < blocks[b].count(); ++i) items.emplace_back(b, i);
    }
    // The item builder holds `items` and `blocks` by reference. That holds because the binding,
    // and the tree with it, is gone when pumpOnce returns, before either vector is destroyed.
    nodes = pumpOnce([&] {
      return tk::ListView::builder({}, static_cast<int>(items.size()), [&](tk::BuildContext&, int index) -> tk::WidgetPtr {
        const auto [block, item] = items[static_cast<std::size_t>(index)];
        return blocks[block].item(item);
      });
    });
    benchmark::DoNotOptimize(nodes);
  }
  // The count comes from the last iteration; each one lays out the same text, so it isn't summed.
  state.counters["renderNodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_ReadView)->Unit(benchmark::kMillisecond);

// Every block built and laid out in one column, for comparison.
void BM_ReadViewAllBuilt(benchmark::State& state) {
  std::size_t nodes = 0;
  for (auto _ : state) {
    const auto parsed = quorvel::sheetContentParseChapters(text());
    tk::WidgetList blocks{quorvel::SheetContentMarkdownBlock(parsed.introduction, quorvel::FolderColor::evian, nullptr)};
    for (const auto& chapter : parsed.chapters) {
      blocks.push_back(quorvel::SheetContentMarkdownBlock(chapter.body, quorvel::FolderColor::evian, nullptr));
    }
    // `blocks` is moved into the column, which works because pumpOnce calls this lambda once and
    // the list is made again in each iteration.
    nodes = pumpOnce([&] {
      return tk::SingleChildScrollView({}, tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::start,
                                                       .mainAxisSize = tk::MainAxisSize::min},
                                                      std::move(blocks)));
    });
    benchmark::DoNotOptimize(nodes);
  }
  state.counters["renderNodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_ReadViewAllBuilt)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Comes first, ahead of the allocations made by the benchmark library and the sheet text.
  tk::configureProcessAllocator();
  benchmark::Initialize(&argc, argv);
  // Stops with status 1 on a mistyped option instead of running with the defaults.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::printf("sheet: %zu bytes, %zu chapters\n", text().size(), quorvel::sheetContentParseChapters(text()).chapters.size());
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("element trees", "BM_ElementTrees", "BM_Md4cParse", 4);
  // The two benchmarks report in different units, but the reporter stores nanoseconds: 15 ms
  // against 800 µs is 15,000,000 / 800,000 = 18.75, within the target of 25. If a filter leaves
  // out BM_Md4cParse, none of the three ratios is printed.
  reporter.printRatio("read view", "BM_ReadView", "BM_Md4cParse", 25);
  reporter.printRatio("read view, every block built", "BM_ReadViewAllBuilt", "BM_Md4cParse", 25);
  benchmark::Shutdown();
  return 0;
}

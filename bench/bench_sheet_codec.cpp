// Costs of the sheet editor's codec on a generated 200 KB sheet (an
// introduction and chapters using every construct the editor writes), beside
// md4c's bare parse of the same text (GitHub flags, no HTML, empty callbacks)
// in the same run. Targets: serializeDocument within 1.5x of the bare parse
// (it runs at every unsaved-changes test), deserializeDocument within 5x.
// Run by hand (./bench.sh); never part of the tests.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_markdown_document.hpp"
#include "bench/md4c_bare_parse.hpp"
#include "bench/paired_ratio.hpp"
#include "bench/ratio_reporter.hpp"
#include "toolkit/base/process_allocator.hpp"

namespace {

std::string sheetText() {
  const std::string chapter = "## Chapter @: waves and oscillations\n\n"
                              ":---:\n### The **pendulum** and ¬its¬ period\n\n"
                              "A pendulum of length *l* swings with period $T = 2\\pi\\sqrt{l/g}$, see [the notes](https://example.org/notes).  \n"
                              "The ~old~ value was `T0`, and 3 &#42; 4 is no emphasis.\n\n"
                              "  * Small angles only\n    * below 15 degrees\n  * Friction neglected\n\n"
                              "  1. Measure the length\n     1. with a ruler\n  1. Time ten swings\n\n"
                              "- [x] Read the chapter\n- [ ] Solve the exercises\n\n"
                              ">> Galileo\n>> The swing keeps its time.\n\n\n"
                              "> Remember the units.\n\n"
                              "| quantity | unit |\n|---|---|\n| period | s |\n| length | m |\n\n"
                              "![Pendulum](img/pendulum.jpeg =320x240)\n\n"
                              "\xC2\xA0\n\n"
                              "```\nT = 2 * pi * sqrt(l / g)\n```\n\n"
                              "$$\n\\omega = \\sqrt{g/l}\n$$\n\n"
                              "---\n";
  std::string text = "An introduction to the sheet, with **bold** words.\n\n";
  for (int i = 1; text.size() < 200 * 1024; ++i) {
    auto c = chapter;
    c.replace(c.find('@'), 1, std::to_string(i));
    text += c;
  }
  return text;
}

const std::string& text() {
  static const std::string t = sheetText();
  return t;
}

void BM_Md4cParse(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(bench::md4cBareParse(text()));
}
BENCHMARK(BM_Md4cParse)->Unit(benchmark::kMicrosecond);

void BM_DeserializeDocument(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(quorvel::SheetContentMarkdownDocument::deserializeDocument(text()));
  }
}
BENCHMARK(BM_DeserializeDocument)->Unit(benchmark::kMicrosecond);

void BM_SerializeDocument(benchmark::State& state) {
  const auto document = quorvel::SheetContentMarkdownDocument::deserializeDocument(text());
  for (auto _ : state) {
    benchmark::DoNotOptimize(quorvel::SheetContentMarkdownDocument::serializeDocument(*document));
  }
}
BENCHMARK(BM_SerializeDocument)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  tk::configureProcessAllocator();
  // "--paired_only" runs the paired ratios alone; a run for some benchmarks
  // alone (a profile of one) skips them.
  const auto end = std::remove_if(argv + 1, argv + argc, [](const char* a) { return std::string_view(a) == "--paired_only"; });
  const bool pairedOnly = end != argv + argc;
  argc = static_cast<int>(end - argv);
  const bool filtered = std::any_of(argv + 1, argv + argc, [](const char* a) {
    return std::string_view(a).starts_with("--benchmark_filter");
  });
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::printf("sheet: %zu bytes\n", text().size());
  if (!pairedOnly) {
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("serialize", "BM_SerializeDocument", "BM_Md4cParse", 1.5);
    reporter.printRatio("deserialize", "BM_DeserializeDocument", "BM_Md4cParse", 5);
  }
  if (filtered && !pairedOnly) {
    benchmark::Shutdown();
    return 0;
  }
  // The same ratios from runs paired with the bare parse: what the targets
  // are judged on, as this machine's speed drifts between benchmarks.
  const auto md4c = [] { benchmark::DoNotOptimize(bench::md4cBareParse(text())); };
  const auto document = quorvel::SheetContentMarkdownDocument::deserializeDocument(text());
  bench::printPairedRatio(
      "serialize", bench::pairedRatio([&] { return quorvel::SheetContentMarkdownDocument::serializeDocument(*document); }, md4c),
      1.5);
  bench::printPairedRatio(
      "deserialize", bench::pairedRatio([] { return quorvel::SheetContentMarkdownDocument::deserializeDocument(text()); }, md4c),
      5);
  benchmark::Shutdown();
  return 0;
}

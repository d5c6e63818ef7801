// Costs of Markdown with maths on a generated 20 KB study text (headings,
// paragraphs with inline formulas, lists, quotes, display formulas): md4c's
// bare parse, the view's document (formulas taken out, then md4c into blocks
// and runs), and the first frame of MarkdownLatexText (build, layout, paint)
// beside the first frame of as many plain texts as it shows. Formulas come
// from a typesetter that answers at once, so the worker is not timed. Targets:
// the document within 3x of the bare parse, the frame within 2x of the plain
// one; both ratios are printed. Run by hand (./bench.sh); never part of the tests.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <md4c.h>

#include "bench/ratio_reporter.hpp"
#include "app/lib/domains/shared/ui/components/blocks/markdown_document.hpp"
#include "app/lib/domains/shared/ui/components/blocks/markdown_latex_text.hpp"
#include "toolkit/async/clock.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/ui/math_typesetter.hpp"
#include "toolkit/ui/rendering/render_pipeline.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/scroll_view.hpp"
#include "toolkit/ui/widgets/text.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace {

std::string studyText() {
  const std::string section = R"(## Chapter @: derivatives and integrals

The derivative of $f(x) = x^{n}$ is $f'(x) = n x^{n-1}$, so the slope at \(x = 1\) is **n**. We
write *carefully* that ( a + b ) stays inline, and a price of 5 $ is no formula.

- The product rule: $(uv)' = u'v + uv'$.
- The chain rule gives $\frac{d}{dx} f(g(x)) = f'(g(x))\,g'(x)$.
- Water is \ce{H2O} and the reaction gives \pu{123 kJ/mol}.

> A quote about limits: $\lim_{x \to 0} \frac{\sin x}{x} = 1$.

$$
\int_0^{1} x^{2}\,dx = \frac{1}{3}
$$

1. First step, plain text only, a longer sentence that wraps over several lines in the view.
2. Second step with $e^{i\pi} + 1 = 0$ and `code $x$` left as written.

)";
  std::string text;
  for (int i = 1; text.size() < 20 * 1024; ++i) {
    auto s = section;
    s.replace(s.find('@'), 1, std::to_string(i));
    text += s;
  }
  return text;
}

const std::string& text() {
  static const std::string t = studyText();
  return t;
}

// Answers every formula at once with one shared drawing.
class InstantTypesetter final : public tk::MathTypesetter {
 public:
  InstantTypesetter() {
    auto image = std::make_shared<tk::ImageData>();
    image->source = "formula";
    image->svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
    image->naturalSize = {40, 18};
    _formula = {image, {40, 18}, 13};
  }
  tk::Future<tk::TypesetMath> typeset(const tk::MathRequest&) override {
    return tk::Future<tk::TypesetMath>::value(_formula);
  }

 private:
  tk::TypesetMath _formula;
};

struct Harness {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  InstantTypesetter typesetter;
  tk::WidgetsBinding binding{loop};
  Harness() {
    binding.setMetrics({.size = {390, 844}});
    binding.pipeline().setMathTypesetter(&typesetter);
  }
  void firstFrame(tk::WidgetPtr widget) {
    binding.runApp(tk::SingleChildScrollView(std::move(widget)));
    binding.drawFrame();
  }
};

tk::WidgetPtr markdownView() {
  return quorvel::MarkdownLatexText({.data = text(), .shrinkWrap = true});
}

void collectTexts(const tk::RenderNode& node, std::vector<std::string>& out) {
  if (node.kind == "text") out.push_back(node.props.value("text", ""));
  if (node.kind == "math") out.push_back(node.props.value("source", ""));
  for (const auto& child : node.children) collectTexts(child, out);
}

// The texts and formulas the view shows, one plain text each.
const std::vector<std::string>& shownTexts() {
  static const std::vector<std::string> texts = [] {
    Harness h;
    h.firstFrame(markdownView());
    std::vector<std::string> out;
    collectTexts(h.binding.renderTree(), out);
    return out;
  }();
  return texts;
}

int ignoreBlock(MD_BLOCKTYPE, void*, void*) { return 0; }
int ignoreSpan(MD_SPANTYPE, void*, void*) { return 0; }
int ignoreText(MD_TEXTTYPE, const MD_CHAR*, MD_SIZE, void*) { return 0; }

void BM_Md4cParse(benchmark::State& state) {
  MD_PARSER parser{};
  parser.flags = MD_FLAG_NOHTML;
  parser.enter_block = ignoreBlock;
  parser.leave_block = ignoreBlock;
  parser.enter_span = ignoreSpan;
  parser.leave_span = ignoreSpan;
  parser.text = ignoreText;
  for (auto _ : state) {
    benchmark::DoNotOptimize(md_parse(text().data(), static_cast<MD_SIZE>(text().size()), &parser, nullptr));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}
BENCHMARK(BM_Md4cParse)->Unit(benchmark::kMicrosecond);

void BM_MarkdownDocument(benchmark::State& state) {
  for (auto _ : state) {
    auto document = quorvel::MarkdownDocument::parse(text());
    benchmark::DoNotOptimize(document);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}
BENCHMARK(BM_MarkdownDocument)->Unit(benchmark::kMicrosecond);

void BM_MarkdownLatexTextBuild(benchmark::State& state) {
  for (auto _ : state) {
    Harness h;
    h.firstFrame(markdownView());
  }
  state.counters["texts"] = static_cast<double>(shownTexts().size());
}
BENCHMARK(BM_MarkdownLatexTextBuild)->Unit(benchmark::kMillisecond);

void BM_PlainTextBuild(benchmark::State& state) {
  const auto& texts = shownTexts();
  for (auto _ : state) {
    Harness h;
    tk::WidgetList children;
    children.reserve(texts.size());
    for (const auto& t : texts) children.push_back(tk::Text(t));
    h.firstFrame(tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::start, .mainAxisSize = tk::MainAxisSize::min},
                            std::move(children)));
  }
  state.counters["texts"] = static_cast<double>(texts.size());
}
BENCHMARK(BM_PlainTextBuild)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::printf("study text: %zu bytes\n", text().size());
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("document", "BM_MarkdownDocument", "BM_Md4cParse", 3);
  reporter.printRatio("first frame", "BM_MarkdownLatexTextBuild", "BM_PlainTextBuild", 2);
  benchmark::Shutdown();
  return 0;
}

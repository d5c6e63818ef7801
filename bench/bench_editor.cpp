// Typing into a 2,500-node document: one character through the editor's input
// element (the diff, the request, handlers, reactions, edit listeners) and the
// frame that shows it, beside a frame of the same screen rebuilt with nothing
// changed, in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/editor_typing_screen.hpp"
#include "bench/ratio_reporter.hpp"
#include "toolkit/editor/document_editor.hpp"
#include "toolkit/editor/horizontal_rule_node.hpp"
#include "toolkit/editor/image_node.hpp"
#include "toolkit/editor/list_item_node.hpp"
#include "toolkit/editor/paragraph_node.hpp"
#include "toolkit/editor/task_node.hpp"
#include "toolkit/ui/widgets.hpp"

namespace {

using namespace tk::editor;

constexpr int kNodes = 2500;

// Headings, paragraphs with styles, list runs, tasks, rules and images, as a
// long sheet has them.
std::vector<NodePtr> documentNodes() {
  std::vector<NodePtr> nodes;
  for (int i = 0; static_cast<int>(nodes.size()) < kNodes; ++i) {
    const auto id = [&](const char* kind) { return std::string(kind) + std::to_string(nodes.size()); };
    switch (i % 10) {
      case 0:
        nodes.push_back(ParagraphNode::make(id("h"), AttributedText("Section " + std::to_string(i)),
                                            {{"blockType", std::string(i % 20 == 0 ? "header2" : "header3")}}));
        break;
      case 4:
      case 5:
        nodes.push_back(ListItemNode::make(id("li"), i % 20 < 10 ? ListItemType::ordered : ListItemType::unordered,
                                           AttributedText("An item of the list, short")));
        break;
      case 6:
        nodes.push_back(TaskNode::make(id("t"), AttributedText("Revise this part"), i % 3 == 0));
        break;
      case 8:
        nodes.push_back(i % 20 == 8 ? NodePtr(HorizontalRuleNode::make(id("hr")))
                                    : NodePtr(ImageNode::make(id("img"), "img/figure.jpeg", "", {320, 240})));
        break;
      default:
        nodes.push_back(ParagraphNode::make(
            id("p"), AttributedText("A paragraph of the sheet with a few words in bold and some more text after "
                                    "them, long enough to wrap over three lines on a phone.",
                                    {{Attribution::bold(), 32, 36}})));
    }
  }
  return nodes;
}

// A listener doing what a screen's listeners do on each edit: a walk over the nodes.
struct Screen : bench::EditorTypingScreen {
  Screen() : EditorTypingScreen(documentNodes()) {
    editor->addEditListener([this](const std::vector<EditEvent>&) {
      int headings = 0;
      for (const auto& node : editor->document().nodes()) headings += node->blockType() == "header2" ? 1 : 0;
      benchmark::DoNotOptimize(headings);
    });
    show({}, [](tk::WidgetPtr page) { return tk::WidgetPtr(tk::App({.home = std::move(page)})); }, kNodes / 2 + 1);
  }
};

void BM_TypeOneCharacter(benchmark::State& state) {
  Screen screen;
  for (auto _ : state) screen.typeOneCharacter();
  state.counters["nodes"] = kNodes;
}
BENCHMARK(BM_TypeOneCharacter)->Unit(benchmark::kMillisecond);

// The editor rebuilt (every node's view model made and compared) with no change.
void BM_Reference_FrameWithoutChange(benchmark::State& state) {
  Screen screen;
  for (auto _ : state) screen.frameWithoutChange();
  state.counters["nodes"] = kNodes;
}
BENCHMARK(BM_Reference_FrameWithoutChange)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("typing", "BM_TypeOneCharacter", "BM_Reference_FrameWithoutChange", 3);
  benchmark::Shutdown();
  return 0;
}

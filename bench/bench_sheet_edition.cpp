// Typing one character into a 2,500-node sheet in the sheet editor: the input
// element's edit, the request through the sheet's handlers and reactions, the
// screen's listeners (chapters and their numbers, section keys) and the frame with the sheet's
// own block components, beside a frame of the same screen with nothing
// changed, in the same run.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_chapter.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_component_builders.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_edit_rules.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_tap_delegates.hpp"
#include "app/lib/domains/shared/ui/theme/app_theme.hpp"
#include "bench/editor_typing_screen.hpp"
#include "bench/ratio_reporter.hpp"
#include "toolkit/editor/document_editor.hpp"
#include "toolkit/editor/horizontal_rule_node.hpp"
#include "toolkit/editor/list_item_node.hpp"
#include "toolkit/editor/paragraph_node.hpp"
#include "toolkit/ui/widgets.hpp"

namespace {

using namespace tk::editor;  // NOLINT(google-build-using-namespace)

// Sets the size of the test document: it ends the loop in documentNodes, places the caret near the
// middle in Screen and is reported as the `nodes` counter.
constexpr int kNodes = 2500;

// Chapters, headings, paragraphs (some with maths), list runs and rules.
std::vector<NodePtr> documentNodes() {
  std::vector<NodePtr> nodes;
  // Each pass adds exactly one node, so `i` equals the node count and the ids run from n0 to
  // n2499. A case that added none or two would break that match, on which the choice of the
  // caret's node in Screen rests.
  for (int i = 0; static_cast<int>(nodes.size()) < kNodes; ++i) {
    const auto id = "n" + std::to_string(nodes.size());
    // The pattern repeats every ten nodes: one heading, two list items, one paragraph with maths,
    // one rule and five longer paragraphs. 2,500 nodes hold 250 headings, half of each level: i =
    // 0, 20, 40 give header2 and i = 10, 30, 50 give header3.
    switch (i % 10) {
      case 0:
        nodes.push_back(ParagraphNode::make(id, AttributedText("Section " + std::to_string(i)),
                                            {{"blockType", std::string(i % 20 == 0 ? "header2" : "header3")}}));
        break;
      case 4:
      case 5:
        nodes.push_back(ListItemNode::make(id, ListItemType::unordered, AttributedText("An item of the list, short")));
        break;
      case 7:
        nodes.push_back(ParagraphNode::make(id, AttributedText("The energy $E = mc^2$ of a mass at rest.")));
        break;
      case 8:
        nodes.push_back(HorizontalRuleNode::make(id));
        break;
      default:
        nodes.push_back(ParagraphNode::make(
            id, AttributedText("A paragraph of the sheet with a few words in bold and some more text after them, "
                               "long enough to wrap over three lines on a phone.",
                               {{Attribution::bold(), 32, 36}})));
    }
  }
  return nodes;
}

struct Screen : bench::EditorTypingScreen {
  // The maps are shared with the component builders, so the refreshes change them in place.
  // Pointing these members at new maps would leave the builders with the old ones.
  std::shared_ptr<std::map<std::string, tk::GlobalKey<>>> chapterKeys =
      std::make_shared<std::map<std::string, tk::GlobalKey<>>>();
  std::shared_ptr<std::map<std::string, tk::GlobalKey<>>> sectionKeys =
      std::make_shared<std::map<std::string, tk::GlobalKey<>>>();
  std::shared_ptr<std::map<std::string, int>> chapterNumbers = std::make_shared<std::map<std::string, int>>();

  // The chapters parsed again: their keys and numbers, as the screen keeps them.
  void refreshChapters() {
    const auto chapters = quorvel::sheetContentEditionParseChapters(editor->document());
    // Numbers follow the order in the document, so they are rebuilt from nothing; a chapter that
    // is gone or has moved leaves no old number behind.
    chapterNumbers->clear();
    for (std::size_t i = 0; i < chapters.size(); ++i) {
      // try_emplace leaves an existing entry alone, so a chapter keeps the same GlobalKey across
      // edits and only a node id not seen before gets a new one.
      chapterKeys->try_emplace(chapters[i].nodeId);
      chapterNumbers->emplace(chapters[i].nodeId, static_cast<int>(i) + 1);
    }
  }

  Screen() : EditorTypingScreen(documentNodes()) {
    quorvel::sheetContentEditionInstallEditRules(*editor, [] {});
    // The screen's listener: the chapters parsed again and the section keys
    // refreshed after every edit.
    editor->addEditListener([this](const std::vector<EditEvent>&) {
      refreshChapters();
      quorvel::sheetContentEditionRefreshSectionKeys(editor->document(), *sectionKeys);
    });
    // The listener runs on edits, so both refreshes are called by hand once, before show builds
    // the first frame with these maps.
    quorvel::sheetContentEditionRefreshSectionKeys(editor->document(), *sectionKeys);
    refreshChapters();
    DocumentEditorOptions options;
    options.componentBuilders = quorvel::sheetContentEditionComponentBuilders(
        {.chapterKeys = chapterKeys, .chapterNumbers = chapterNumbers, .sectionKeys = sectionKeys});
    options.contentTapHandlers = quorvel::sheetContentEditionContentTapDelegates();
    // The caret goes to node 2500 / 2 + 1 = 1251, which is a long paragraph because 1251 % 10 is
    // 1; node 1250 would be a heading. Its text is longer than the offset of 10 that show uses.
    show(std::move(options),
         [](tk::WidgetPtr page) {
           return tk::WidgetPtr(tk::App({.theme = quorvel::AppTheme::light(), .home = std::move(page)}));
         },
         kNodes / 2 + 1);
  }
};

void BM_SheetEditorTypeOneCharacter(benchmark::State& state) {
  Screen screen;
  // The screen is mounted before the loop, so its first frames are not timed. It stays between
  // iterations, so the same paragraph grows by one character each time.
  for (auto _ : state) screen.typeOneCharacter();
  state.counters["nodes"] = kNodes;
}
BENCHMARK(BM_SheetEditorTypeOneCharacter)->Unit(benchmark::kMillisecond);

void BM_Reference_SheetEditorFrameWithoutChange(benchmark::State& state) {
  Screen screen;
  for (auto _ : state) screen.frameWithoutChange();
  state.counters["nodes"] = kNodes;
}
BENCHMARK(BM_Reference_SheetEditorFrameWithoutChange)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The names must equal the registered ones, or nothing is printed. For example, 12 ms against 5
  // ms prints 2.40, which meets the target of 3.0.
  reporter.printRatio("sheet editor typing", "BM_SheetEditorTypeOneCharacter", "BM_Reference_SheetEditorFrameWithoutChange",
                      3.0);
  benchmark::Shutdown();
  return 0;
}

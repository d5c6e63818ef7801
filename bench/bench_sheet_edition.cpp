// Typing one character into a 2,500-node sheet in the sheet editor: the input
// element's edit, the request through the sheet's handlers and reactions, the
// screen's listeners (chapters, section keys) and the frame with the sheet's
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
#include "bench/ratio_reporter.hpp"
#include "toolkit/async/clock.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/editor/detail/editor_render_nodes.hpp"
#include "toolkit/editor/document_editor.hpp"
#include "toolkit/editor/horizontal_rule_node.hpp"
#include "toolkit/editor/list_item_node.hpp"
#include "toolkit/editor/paragraph_node.hpp"
#include "toolkit/ui/widgets.hpp"
#include "toolkit/ui/widgets/scroll_view.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace {

using namespace tk::editor;  // NOLINT(google-build-using-namespace)

constexpr int kNodes = 2500;

// Chapters, headings, paragraphs (some with maths), list runs and rules.
std::vector<NodePtr> documentNodes() {
  std::vector<NodePtr> nodes;
  for (int i = 0; static_cast<int>(nodes.size()) < kNodes; ++i) {
    const auto id = "n" + std::to_string(nodes.size());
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

tk::RenderObjectElement* findIme(tk::Element& element) {
  if (auto* r = element.asRenderObject(); r != nullptr && dynamic_cast<const detail::ImeField*>(&r->renderWidget())) {
    return r;
  }
  tk::RenderObjectElement* found = nullptr;
  element.forEachChild([&](tk::Element& child) {
    if (found == nullptr) found = findIme(child);
  });
  return found;
}

struct Screen {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  tk::WidgetsBinding binding{loop};
  std::shared_ptr<Editor> editor =
      Editor::create(std::make_shared<Document>(documentNodes()), std::make_shared<DocumentComposer>());
  SoftwareKeyboardController keyboard;
  tk::FocusNode focus{"editor"};
  std::shared_ptr<std::map<std::string, tk::GlobalKey<>>> chapterKeys =
      std::make_shared<std::map<std::string, tk::GlobalKey<>>>();
  tk::RenderObjectElement* ime = nullptr;

  Screen() {
    binding.setMetrics({.size = {390, 844}});
    quorvel::sheetContentEditionInstallEditRules(*editor, [] {});
    // The screen's listener: the chapters parsed again after every edit.
    editor->addEditListener([this](const std::vector<EditEvent>&) {
      benchmark::DoNotOptimize(quorvel::sheetContentEditionParseChapters(editor->document()).size());
    });
    for (const auto& chapter : quorvel::sheetContentEditionParseChapters(editor->document())) {
      chapterKeys->try_emplace(chapter.nodeId);
    }
    DocumentEditorOptions options{.editor = editor, .focusNode = &focus, .keyboardController = &keyboard};
    options.componentBuilders = quorvel::sheetContentEditionComponentBuilders({.chapterKeys = chapterKeys});
    options.contentTapHandlers = quorvel::sheetContentEditionContentTapDelegates();
    binding.runApp(tk::App({.theme = quorvel::AppTheme::light(),
                            .home = tk::SingleChildScrollView({}, DocumentEditor(std::move(options)))}));
    frame();
    const auto middle = editor->document().nodeAt(kNodes / 2 + 1)->id();
    editor->execute(requests::ChangeSelection{DocumentSelection::collapsed(DocumentPosition::text(middle, 10))});
    focus.requestFocus();
    frame();
    ime = findIme(*binding.rootElement());
  }
  ~Screen() { binding.runApp(tk::SizedBox::shrink()); }

  void frame() {
    loop.runUntilIdle();
    binding.scheduler().handleFrame();
    binding.scheduler().handleFrame();
  }

  void typeOneCharacter() {
    const auto& value = static_cast<const detail::ImeField&>(ime->renderWidget()).options().value;
    const int caret = value.selection.extentOffset;
    std::string text = value.text;
    text.insert(text.begin() + static_cast<std::ptrdiff_t>(caret + 2), 'x');  // after the 3-byte leading mark
    binding.dispatchEvent(ime->handlerId("edit"), {{"text", text}, {"selection", {caret + 1, caret + 1}}});
    frame();
  }
};

void BM_SheetEditorTypeOneCharacter(benchmark::State& state) {
  Screen screen;
  for (auto _ : state) screen.typeOneCharacter();
  state.counters["nodes"] = kNodes;
}
BENCHMARK(BM_SheetEditorTypeOneCharacter)->Unit(benchmark::kMillisecond);

void BM_Reference_SheetEditorFrameWithoutChange(benchmark::State& state) {
  Screen screen;
  for (auto _ : state) {
    screen.keyboard.resyncIme();
    screen.frame();
  }
  state.counters["nodes"] = kNodes;
}
BENCHMARK(BM_Reference_SheetEditorFrameWithoutChange)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("sheet editor typing", "BM_SheetEditorTypeOneCharacter", "BM_Reference_SheetEditorFrameWithoutChange",
                      3.0);
  benchmark::Shutdown();
  return 0;
}

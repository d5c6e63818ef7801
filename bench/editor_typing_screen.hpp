#pragma once

// A document editor on a fake clock, sized as a phone, with the caret in a
// node and the focus: the two editor benches type into it one character at a
// time, as the host's input method sends it, and compare with a frame that
// changes nothing.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/async/clock.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/editor/detail/editor_render_nodes.hpp"
#include "toolkit/editor/document_editor.hpp"
#include "toolkit/ui/widgets.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace bench {

class EditorTypingScreen {
 public:
  explicit EditorTypingScreen(std::vector<tk::editor::NodePtr> nodes)
      : editor(tk::editor::Editor::create(std::make_shared<tk::editor::Document>(std::move(nodes)),
                                          std::make_shared<tk::editor::DocumentComposer>())) {
    binding.setMetrics({.size = {390, 844}});
  }
  EditorTypingScreen(const EditorTypingScreen&) = delete;
  EditorTypingScreen& operator=(const EditorTypingScreen&) = delete;
  // The editor leaves the tree in a frame of its own, while the focus node and
  // the keyboard controller it listens to are still there.
  ~EditorTypingScreen() {
    binding.runApp(tk::SizedBox::shrink());
    frame();
  }

  // Shows the editor (the options get this screen's editor, focus and
  // keyboard) as the page of `app`, then puts the caret at offset 10 of the
  // node at `caretIndex` and gives the editor the focus.
  void show(tk::editor::DocumentEditorOptions options, const std::function<tk::WidgetPtr(tk::WidgetPtr)>& app,
            std::size_t caretIndex) {
    options.editor = editor;
    options.focusNode = &focus;
    options.keyboardController = &keyboard;
    binding.runApp(app(tk::SingleChildScrollView({}, tk::editor::DocumentEditor(std::move(options)))));
    frame();
    const auto node = editor->document().nodeAt(caretIndex)->id();
    editor->execute(tk::editor::requests::ChangeSelection{
        tk::editor::DocumentSelection::collapsed(tk::editor::DocumentPosition::text(node, 10))});
    focus.requestFocus();
    frame();
    // The input element keeps its element across frames: found once, as a host holds its handler.
    ime = findIme(*binding.rootElement());
  }

  void frame() {
    loop.runUntilIdle();
    binding.scheduler().handleFrame();
    binding.scheduler().handleFrame();  // the overlays' geometry after layout
  }

  void typeOneCharacter() {
    const auto& value = static_cast<const tk::editor::detail::ImeField&>(ime->renderWidget()).options().value;
    const int caret = value.selection.extentOffset;
    std::string text = value.text;
    text.insert(text.begin() + static_cast<std::ptrdiff_t>(caret + 2), 'x');  // ASCII after the 3-byte leading mark
    binding.dispatchEvent(ime->handlerId("edit"), {{"text", text}, {"selection", {caret + 1, caret + 1}}});
    frame();
  }

  // The editor rebuilt (every node's view model made and compared) with no change.
  void frameWithoutChange() {
    keyboard.resyncIme();
    frame();
  }

  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  tk::WidgetsBinding binding{loop};
  std::shared_ptr<tk::editor::Editor> editor;
  tk::editor::SoftwareKeyboardController keyboard;
  tk::FocusNode focus{"editor"};

 private:
  static tk::RenderObjectElement* findIme(tk::Element& element) {
    if (auto* r = element.asRenderObject();
        r != nullptr && dynamic_cast<const tk::editor::detail::ImeField*>(&r->renderWidget()) != nullptr) {
      return r;
    }
    tk::RenderObjectElement* found = nullptr;
    element.forEachChild([&](tk::Element& child) {
      if (found == nullptr) found = findIme(child);
    });
    return found;
  }

  tk::RenderObjectElement* ime = nullptr;
};

}  // namespace bench

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "toolkit/editor/document_layout.hpp"
#include "toolkit/editor/document_selection.hpp"
#include "toolkit/editor/editor.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/key.hpp"
#include "toolkit/ui/text_input/text_editing_controller.hpp"

namespace tk::editor::testing {

// Drives a DocumentEditor in a WidgetTester as a user would: taps land where the
// layout draws a position, typing goes through the editor's input element as a
// host's input method sends it. Every geometry comes from the last frame's layout.
class DocumentEditorTester {
 public:
  // `editor` is needed for the leader rectangle of its selection.
  DocumentEditorTester(tk::testing::WidgetTester& tester, GlobalKey<DocumentLayout> layoutKey,
                       std::shared_ptr<Editor> editor = nullptr)
      : _tester(tester), _layoutKey(std::move(layoutKey)), _editor(std::move(editor)) {}

  const DocumentLayout& layout() const;

  // Taps the middle of the caret box of `offset` in a text node (or the middle
  // of a block node's box when `offset` is none), then lets the double-tap
  // time pass, so that the next tap is a tap of its own. Returns whether a
  // gesture handler took the tap.
  bool tapInNode(const std::string& nodeId, std::optional<int> offset = std::nullopt);
  // Two taps there in quick succession (a word's selection).
  bool doubleTapInNode(const std::string& nodeId, std::optional<int> offset = std::nullopt);

  // The input element's editing state as the host sees it.
  TextEditingValue imeValue() const;
  // Types `text` at the input element's selection (replacing a selected
  // range), as one edit; "\n" inside it is Return. Pumps a frame.
  void typeText(const std::string& text);
  void pressReturn();
  // The hardware Enter key, with Shift held or not, as the host sends it.
  void pressEnterKey(bool shift);
  // Deletes the character before the caret (or the selected range).
  void pressBackspace();
  // Sends an editing state as the host's input method would (a composing
  // range, a moved selection), then pumps a frame.
  void setEditingState(const TextEditingValue& value) { setEditingStates({value}); }
  // Sends several editing states in a row, each from the one before, as a host
  // that has not yet been shown the editor's answer; then pumps a frame.
  void setEditingStates(const std::vector<TextEditingValue>& values);
  // Sends the keyboard's action button.
  void pressAction(TextInputAction action);
  // Selects [start, end) of one text node through the input element when the
  // node holds the selection, else through a tap and then the input element.
  void selectRange(const std::string& nodeId, int start, int end);

  // The editor's selection's leader rectangle from the layout.
  std::optional<Rect> leaderRect() const;

 private:
  RenderObjectElement& imeNode() const;
  bool tapOnce(const std::string& nodeId, std::optional<int> offset);

  tk::testing::WidgetTester& _tester;
  GlobalKey<DocumentLayout> _layoutKey;
  std::shared_ptr<Editor> _editor;
};

}  // namespace tk::editor::testing

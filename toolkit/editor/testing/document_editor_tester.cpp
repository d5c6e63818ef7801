/*
 * Plays a user's taps, typing and keys against a mounted editor. Taps take their point from the
 * mounted layout. Text input finds the input element in the render tree under that layout, reads
 * its value, builds the next one and dispatches it to the element's handlers. Each of these calls
 * ends with a pumped frame, so the next one reads current state and geometry. A missing layout,
 * node or input element throws TestFailure.
 */
#include "toolkit/editor/testing/document_editor_tester.hpp"

#include <chrono>

#include <unicode/unistr.h>

#include "toolkit/editor/detail/editor_render_nodes.hpp"
#include "toolkit/editor/detail/ime_bridge.hpp"
#include "toolkit/ui/build_context.hpp"
#include "toolkit/ui/element.hpp"

namespace tk::editor::testing {

namespace document_editor_tester_detail {

// Depth first, the node itself before its children. The visit goes on after a match, so the check
// on found keeps the first one and skips searching the rest.
RenderObjectElement* findIme(RenderObjectElement& node) {
  if (dynamic_cast<const detail::ImeField*>(&node.renderWidget()) != nullptr) return &node;
  RenderObjectElement* found = nullptr;
  node.forEachRenderChild([&](RenderObjectElement& child) {
    if (found == nullptr) found = findIme(child);
  });
  return found;
}

// The element passed in may have no render object of its own, so this walks down to the first one
// that has. Null when the subtree has none.
RenderObjectElement* firstRenderNode(Element& element) {
  if (auto* r = element.asRenderObject()) return r;
  RenderObjectElement* found = nullptr;
  element.forEachChild([&](Element& child) {
    if (found == nullptr) found = firstRenderNode(child);
  });
  return found;
}

}  // namespace document_editor_tester_detail

using namespace document_editor_tester_detail;

const DocumentLayout& DocumentEditorTester::layout() const {
  auto* layout = _layoutKey.currentState();
  if (layout == nullptr) throw tk::testing::TestFailure("no document layout is mounted");
  return *layout;
}

// Searches afresh on each call, so that no node is remembered from one frame to the next.
RenderObjectElement& DocumentEditorTester::imeNode() const {
  auto* context = _layoutKey.currentContext();
  auto* root = context != nullptr ? firstRenderNode(context->element()) : nullptr;
  auto* ime = root != nullptr ? findIme(*root) : nullptr;
  if (ime == nullptr) throw tk::testing::TestFailure("the editor shows no input element");
  return *ime;
}

bool DocumentEditorTester::tapInNode(const std::string& nodeId, std::optional<int> offset) {
  const bool handled = tapOnce(nodeId, offset);
  // A shorter pump could let the next tap pair up with this one as a double tap.
  _tester.pump(std::chrono::milliseconds(350));
  return handled;
}

bool DocumentEditorTester::doubleTapInNode(const std::string& nodeId, std::optional<int> offset) {
  const bool first = tapOnce(nodeId, offset);
  // Short enough for the second tap to count with the first; the longer pump after it keeps a
  // following tap out of the pair.
  _tester.pump(std::chrono::milliseconds(50));
  const bool second = tapOnce(nodeId, offset);
  _tester.pump(std::chrono::milliseconds(350));
  return first && second;
}

bool DocumentEditorTester::tapOnce(const std::string& nodeId, std::optional<int> offset) {
  const auto& l = layout();
  // A node without an offset is hit in the middle of its whole box. A zero-wide caret at left 10,
  // top 5 with height 20 gives the point (10.5, 15).
  std::optional<Rect> target = offset ? l.caretRect(DocumentPosition::text(nodeId, *offset)) : l.rectForNode(nodeId);
  if (!target) throw tk::testing::TestFailure("node " + nodeId + " is not laid out");
  // The caret box's middle, nudged right so a zero-wide caret lands on the
  // character after it.
  const Offset point{target->left + std::max(target->width / 2, 0.5), target->top + target->height / 2};
  const bool handled = _tester.tapAt(point);
  _tester.pump();
  return handled;
}

TextEditingValue DocumentEditorTester::imeValue() const {
  return static_cast<const detail::ImeField&>(imeNode().renderWidget()).options().value;
}

void DocumentEditorTester::setEditingStates(const std::vector<TextEditingValue>& values) {
  auto& ime = imeNode();
  // An element without focus gets the focus event and a frame first, so the edits reach one that
  // is being edited.
  if (!static_cast<const detail::ImeField&>(ime.renderWidget()).options().focused) {
    _tester.binding().dispatchEvent(ime.handlerId("focus"));
    _tester.idle();
    _tester.pump();
  }
  for (const auto& value : values) {
    nlohmann::json payload{{"text", value.text},
                           {"selection", {value.selection.baseOffset, value.selection.extentOffset}}};
    if (value.composing.isValid()) payload["composing"] = {value.composing.baseOffset, value.composing.extentOffset};
    // The element is looked up again for each state, as the edit before may have changed the tree.
    // No frame is pumped in between: that is what makes the later states run ahead of the editor's
    // answer.
    _tester.binding().dispatchEvent(imeNode().handlerId("edit"), payload);
    _tester.idle();
  }
  _tester.pump();
}

void DocumentEditorTester::typeText(const std::string& text) {
  const auto value = imeValue();
  // With a collapsed selection start equals end, so text goes in and nothing is removed.
  setEditingState(detail::replacedInValue(value, value.selection.start(), value.selection.end(), text));
}

void DocumentEditorTester::pressReturn() { typeText("\n"); }

void DocumentEditorTester::pressBackspace() {
  const auto value = imeValue();
  int start = value.selection.start();
  const int end = value.selection.end();
  if (start == end) {
    // Nothing stands before the caret. At a node's start the caret is normally at 1, so there the
    // leading character is deleted instead.
    if (start == 0) return;
    const auto u = icu::UnicodeString::fromUTF8(value.text);
    // Offsets are UTF-16 units, so this steps back a whole code point: behind an emoji ending at 4
    // the start becomes 2, not 3, and no half of a pair is left over.
    start = u.moveIndex32(start, -1);
  }
  setEditingState(detail::replacedInValue(value, start, end, {}));
}

void DocumentEditorTester::pressEnterKey(bool shift) {
  _tester.binding().dispatchEvent(imeNode().handlerId("key"), {{"key", "Enter"}, {"shift", shift}});
  _tester.idle();
  _tester.pump();
}

void DocumentEditorTester::pressAction(TextInputAction action) {
  _tester.binding().dispatchEvent(imeNode().handlerId("action"), {{"action", std::string(toString(action))}});
  _tester.idle();
  _tester.pump();
}

void DocumentEditorTester::selectRange(const std::string& nodeId, int start, int end) {
  // The tap puts the selection into the node, so that the value read next is this node's text. The
  // range [1, 3) is then sent as units 2 and 4.
  tapInNode(nodeId, start);
  auto value = imeValue();
  // The input element's text starts with one leading unit before the node's.
  value.selection = {start + 1, end + 1};
  setEditingState(value);
}

std::optional<Rect> DocumentEditorTester::leaderRect() const {
  // A tester made without an editor is a mistake in the test and throws, while an editor with no
  // selection is an ordinary state and gives none.
  if (!_editor) throw tk::testing::TestFailure("the tester was made without the editor");
  const auto& selection = _editor->composer().selection();
  if (!selection) return std::nullopt;
  return layout().leaderRect(*selection);
}

}  // namespace tk::editor::testing

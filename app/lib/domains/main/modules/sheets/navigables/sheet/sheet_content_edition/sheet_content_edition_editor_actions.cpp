/*
 * Hands the caret and the keyboard focus back and forth between the editor and the quotes and
 * tables inside its document. Leaving a block takes two steps: its inner fields drop their focus
 * through a shared registry looked up by node id, then an edit request puts the caret below the
 * block. The editor's own focus is asked for only after the next frame, so the caret has already
 * moved when the focus arrives. Deferred focus requests go through the same frame helper that the
 * public scheduling functions use.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_editor_actions.hpp"

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_node_rules.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_quote_focus_registry.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_table_focus_registry.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/editor/paragraph_node.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace quorvel {

namespace sheet_content_edition_editor_actions_detail {

namespace requests = tk::editor::requests;

// Offset 0 is valid in an empty block too, so the same request serves an existing text block and a
// paragraph just created.
tk::editor::requests::ChangeSelection caretAtStart(const std::string& nodeId) {
  return requests::ChangeSelection{
      .selection = tk::editor::DocumentSelection::collapsed(tk::editor::DocumentPosition::text(nodeId, 0)),
      .changeType = tk::editor::SelectionChangeType::placeCaret,
      .reason = tk::editor::SelectionReason::userInteraction};
}

void requestFocusAfterNextFrame(const std::shared_ptr<tk::FocusNode>& focusNode) {
  if (!focusNode) return;
  // The pending callback holds the node weakly so that it does not prolong its life. A node can
  // also still be owned elsewhere yet already disposed, hence the second check when the callback
  // runs.
  std::weak_ptr<tk::FocusNode> weak = focusNode;
  sheetContentEditionAfterNextFrame([weak] {
    if (auto node = weak.lock(); node && !node->isDisposed()) node->requestFocus();
  });
}

// The caret at the start of the next editable text block after `nodeId`, or in
// a new empty paragraph right after it.
void focusEditorAfterNode(tk::editor::Editor& editor, const std::string& nodeId) {
  const auto& document = editor.document();
  // The block may have left the document by now; without it there is no place to search from or
  // insert after, so the caret stays where it is.
  if (!document.indexOf(nodeId)) return;
  if (const auto next = sheetContentEditionNextEditableTextNode(document, nodeId)) {
    editor.execute(caretAtStart(next->id()));
    return;
  }
  auto paragraph = tk::editor::ParagraphNode::make(tk::editor::newNodeId(), tk::editor::AttributedText{});
  // The id is copied before the paragraph is moved into the insert request, as the pointer can't
  // be used afterwards.
  const auto id = paragraph->id();
  // Insertion comes first because the caret request names the new node. With a table "t" and no
  // editable text after it, paragraph "p" goes in right after "t", then the caret lands at "p",
  // offset 0.
  editor.execute(std::vector<tk::editor::EditRequest>{
      requests::InsertNodeAfter{.existingNodeId = nodeId, .newNode = std::move(paragraph)}, caretAtStart(id)});
}

}  // namespace sheet_content_edition_editor_actions_detail

void sheetContentEditionAfterNextFrame(std::function<void()> action) {
  if (auto* binding = tk::WidgetsBinding::instanceOrNull()) {
    binding->addPostFrameCallback([action = std::move(action)](tk::Duration) { action(); });
    return;
  }
  tk::EventLoop::current().post([action = std::move(action)] { action(); });
}

void sheetContentEditionScheduleAfterEditorLayout(std::function<void()> action) {
  // The first callback only registers the second, which runs the action. The lambda is mutable so
  // that it can move the captured action on, which makes it good for a single run.
  sheetContentEditionAfterNextFrame(
      [action = std::move(action)]() mutable { sheetContentEditionAfterNextFrame(std::move(action)); });
}

void sheetContentEditionClearEditorSelection(tk::editor::Editor& editor) {
  editor.execute(tk::editor::requests::ClearSelection{});
}

void sheetContentEditionPlaceCaretAtStart(tk::editor::Editor& editor, const std::string& nodeId) {
  editor.execute(sheet_content_edition_editor_actions_detail::caretAtStart(nodeId));
}

void sheetContentEditionExitTableEditing(const std::shared_ptr<tk::FocusNode>& editorFocusNode,
                                         const std::optional<std::string>& nodeId) {
  auto& registry = SheetContentEditionTableFocusRegistry::instance();
  if (nodeId) {
    registry.unfocusCellsForNode(*nodeId);
  } else {
    registry.unfocusAllCells();
  }
  sheet_content_edition_editor_actions_detail::requestFocusAfterNextFrame(editorFocusNode);
}

void sheetContentEditionFocusEditorAfterTableNode(tk::editor::Editor& editor,
                                                  const std::shared_ptr<tk::FocusNode>& editorFocusNode,
                                                  const std::string& nodeId) {
  // If the table is no longer in the document, the editor still gets its focus back, but no caret
  // is placed.
  sheetContentEditionExitTableEditing(editorFocusNode, nodeId);
  sheet_content_edition_editor_actions_detail::focusEditorAfterNode(editor, nodeId);
}

void sheetContentEditionScheduleQuoteBodyFocus(const std::string& nodeId) {
  SheetContentEditionQuoteFocusRegistry::instance().scheduleBodyFocus(nodeId);
}

void sheetContentEditionExitQuoteEditing(const std::shared_ptr<tk::FocusNode>& editorFocusNode,
                                         const std::string& nodeId) {
  // A quote with no registered handle has no fields to unfocus; the editor's focus is requested
  // all the same.
  if (const auto handle = SheetContentEditionQuoteFocusRegistry::instance().handle(nodeId)) {
    if (handle->bodyFocus && handle->bodyFocus->hasFocus()) handle->bodyFocus->unfocus();
    if (handle->authorFocus && handle->authorFocus->hasFocus()) handle->authorFocus->unfocus();
  }
  sheet_content_edition_editor_actions_detail::requestFocusAfterNextFrame(editorFocusNode);
}

void sheetContentEditionFocusEditorAfterQuoteNode(tk::editor::Editor& editor,
                                                  const std::shared_ptr<tk::FocusNode>& editorFocusNode,
                                                  const std::string& nodeId) {
  sheetContentEditionExitQuoteEditing(editorFocusNode, nodeId);
  sheet_content_edition_editor_actions_detail::focusEditorAfterNode(editor, nodeId);
}

void sheetContentEditionExitFocusedQuoteToEditorBelow() {
  auto& registry = SheetContentEditionQuoteFocusRegistry::instance();
  // Does nothing unless a quote has the focus, its handle is registered and its editor is still
  // alive. Locking the editor keeps it alive for the whole call.
  const auto nodeId = registry.focusedQuoteNodeId();
  if (!nodeId) return;
  const auto handle = registry.handle(*nodeId);
  if (!handle) return;
  if (auto editor = handle->editor.lock()) {
    sheetContentEditionFocusEditorAfterQuoteNode(*editor, handle->editorFocusNode, *nodeId);
  }
}

}  // namespace quorvel

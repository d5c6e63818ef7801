/*
 * Puts the editor's caret into a text block whose component may not be built yet, asking the
 * surface again after each frame until it is. The resync path checks that the editor's own caret
 * is the one in use, drops the editor's focus and hands the current position to the placing
 * function. Nothing is stored between frames: each retry carries its arguments and its count in
 * the scheduled closure.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_caret_placement.hpp"

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_editor_actions.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_node_rules.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_quote_focus_registry.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_table_focus_registry.hpp"

namespace quorvel {

void sheetContentEditionPlaceCaretWhenComponentReady(const std::shared_ptr<tk::editor::Editor>& editor,
                                                     const SheetContentEditionEditorSurface& surface,
                                                     const std::string& nodeId, int offset,
                                                     std::optional<int> viewId, int attempt) {
  if (!editor) return;
  const auto node = editor->document().nodeById(nodeId);
  if (!std::dynamic_pointer_cast<const tk::editor::TextNode>(node)) return;
  // Three answers are possible: built, not built, or none when the surface has no callback or
  // cannot tell. The last one only leads to another try and leaves the selection alone.
  const auto laidOut = surface.layoutHasComponent ? surface.layoutHasComponent(nodeId) : std::nullopt;
  if (laidOut && *laidOut) {
    // The selection is set before the focus and the keyboard are asked for, so both find the caret
    // already in its block.
    editor->execute(tk::editor::requests::ChangeSelection{
        .selection = tk::editor::DocumentSelection::collapsed(tk::editor::DocumentPosition::text(nodeId, offset)),
        .changeType = tk::editor::SelectionChangeType::placeCaret,
        .reason = tk::editor::SelectionReason::userInteraction});
    if (surface.editorFocusNode && surface.editorFocusNode->canRequestFocus()) surface.editorFocusNode->requestFocus();
    if (viewId && surface.openKeyboard) surface.openKeyboard(*viewId);
    return;
  }
  if (laidOut) {
    const auto& selection = editor->composer().selection();
    // Only a collapsed selection on this very block is cleared; a range, or a caret elsewhere, is
    // kept while waiting.
    if (selection && selection->isCollapsed() && selection->extent.nodeId == nodeId) {
      sheetContentEditionClearEditorSelection(*editor);
    }
  }
  if (attempt >= kSheetContentEditionMaxCaretPlacementAttempt) return;
  // A weak pointer, so that a pending try does not keep a closed editor alive; the surface and the
  // id are copied because the caller's references may be gone by the next frame.
  std::weak_ptr<tk::editor::Editor> weak = editor;
  sheetContentEditionAfterNextFrame([weak, surface, nodeId, offset, viewId, attempt] {
    if (auto alive = weak.lock()) {
      sheetContentEditionPlaceCaretWhenComponentReady(alive, surface, nodeId, offset, viewId, attempt + 1);
    }
  });
}

void sheetContentEditionResyncEditorImeAfterLayout(const std::shared_ptr<tk::editor::Editor>& editor,
                                                   const SheetContentEditionEditorSurface& surface,
                                                   std::optional<int> viewId) {
  if (!editor) return;
  if (SheetContentEditionQuoteFocusRegistry::instance().hasFocusedField() ||
      SheetContentEditionTableFocusRegistry::instance().hasFocusedCell()) {
    return;
  }
  const auto& selection = editor->composer().selection();
  if (!selection || !selection->isCollapsed()) return;
  const auto node = editor->document().nodeById(selection->extent.nodeId);
  if (!node || !sheetContentEditionTextNodeIsEditorInlineEditable(*node)) return;
  const auto* text = selection->extent.textPosition();
  const int offset = text != nullptr ? text->offset : 0;
  // The focus is dropped first so that the request made on placement is a real change of focus.
  if (surface.editorFocusNode && surface.editorFocusNode->hasFocus()) surface.editorFocusNode->unfocus();
  sheetContentEditionPlaceCaretWhenComponentReady(editor, surface, node->id(), offset, viewId);
}

}  // namespace quorvel

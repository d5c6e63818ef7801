#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_editor_surface.hpp"
#include "toolkit/editor/editor.hpp"

namespace quorvel {

// Caret placements tried once per frame until the block is laid out.
inline constexpr int kSheetContentEditionMaxCaretPlacementAttempt = 90;

// Once the text node's component is built: the caret at `offset`, the focus to
// the editor and the keyboard open. Tried at most 91 times, one per frame; a
// caret resting on the block meanwhile is cleared. A missing node stops it.
void sheetContentEditionPlaceCaretWhenComponentReady(const std::shared_ptr<tk::editor::Editor>& editor,
                                                     const SheetContentEditionEditorSurface& surface,
                                                     const std::string& nodeId, int offset,
                                                     std::optional<int> viewId, int attempt = 0);

// Places the caret again where it is, once laid out, so the keyboard's input
// follows the caret's block. Nothing while a quote field or a table cell has
// the keyboard, or unless the caret is in an inline-editable block.
void sheetContentEditionResyncEditorImeAfterLayout(const std::shared_ptr<tk::editor::Editor>& editor,
                                                   const SheetContentEditionEditorSurface& surface,
                                                   std::optional<int> viewId);

}  // namespace quorvel

#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "toolkit/editor/editor.hpp"
#include "toolkit/ui/focus/focus_node.hpp"

namespace quorvel {

// Small editor operations shared by the quotes, the tables, the document
// operations and the screen.

// Runs `action` after the next frame (on the loop when no frames run).
void sheetContentEditionAfterNextFrame(std::function<void()> action);
// After the second frame from now, so the editor has laid out a change.
void sheetContentEditionScheduleAfterEditorLayout(std::function<void()> action);
void sheetContentEditionClearEditorSelection(tk::editor::Editor& editor);
// Caret at offset 0 of `nodeId`, as a user's placement.
void sheetContentEditionPlaceCaretAtStart(tk::editor::Editor& editor, const std::string& nodeId);

// Cells of that table (all tables when none) lose focus; the editor takes it
// back after the next frame.
void sheetContentEditionExitTableEditing(const std::shared_ptr<tk::FocusNode>& editorFocusNode,
                                         const std::optional<std::string>& nodeId = std::nullopt);
// Leaves the table and puts the caret at the start of the next editable text
// block, or in a new empty paragraph right after the table.
void sheetContentEditionFocusEditorAfterTableNode(tk::editor::Editor& editor,
                                                  const std::shared_ptr<tk::FocusNode>& editorFocusNode,
                                                  const std::string& nodeId);

void sheetContentEditionScheduleQuoteBodyFocus(const std::string& nodeId);
void sheetContentEditionExitQuoteEditing(const std::shared_ptr<tk::FocusNode>& editorFocusNode,
                                         const std::string& nodeId);
// As for tables: the caret goes below the quote.
void sheetContentEditionFocusEditorAfterQuoteNode(tk::editor::Editor& editor,
                                                  const std::shared_ptr<tk::FocusNode>& editorFocusNode,
                                                  const std::string& nodeId);
void sheetContentEditionExitFocusedQuoteToEditorBelow();

}  // namespace quorvel

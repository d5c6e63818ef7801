/*
 * Intercepts typing, pasting, Return and deletion, and carries out Return inside a heading. The
 * read-only handler first asks the two shared focus registries whether a quote field or table cell
 * has the keyboard, because the editor's own selection may still point into a block; only then
 * does it check the block the request would act on. The newline handler deals with headings alone
 * and leaves the split to its command. In both handlers a null result means the request is not
 * theirs, while `noOp` takes it and changes nothing.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_request_handlers.hpp"

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/detail/sheet_content_edition_commands.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_editor_actions.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_insert_newline_in_heading_command.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_node_rules.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_quote_focus_registry.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_table_focus_registry.hpp"
#include "toolkit/editor/paragraph_node.hpp"

namespace quorvel {

namespace sheet_content_edition_commands {

// The command ignores its context and editor: leaving the quote works on whichever quote field is
// focused when it runs.
tk::editor::EditCommandPtr exitQuote() {
  return command([](tk::editor::EditContext&, tk::editor::Editor&) { sheetContentEditionExitFocusedQuoteToEditorBelow(); });
}

}  // namespace sheet_content_edition_commands

namespace sheet_content_edition_request_handlers_detail {

namespace requests = tk::editor::requests;

// Where a typing, Return or deleting request acts; none for other requests.
std::optional<tk::editor::DocumentPosition> positionToCheck(tk::editor::Editor& editor,
                                                            const tk::editor::EditRequest& request) {
  const auto& selection = editor.composer().selection();
  // Typed text carries its own position, which need not be the caret, so the selection is not
  // consulted.
  if (const auto* insert = std::get_if<requests::InsertText>(&request)) return insert->position;
  // A paste lands at the caret as typing does.
  if (std::holds_alternative<requests::InsertNewline>(request) ||
      std::holds_alternative<requests::InsertPlainText>(request)) {
    if (selection) return selection->extent;
    return std::nullopt;
  }
  if (std::holds_alternative<requests::DeleteContent>(request)) {
    // Deletion is judged by the block where the selection begins, insertion by the one where it
    // ends. For a collapsed selection the two are the same.
    if (selection) return selection->base;
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace sheet_content_edition_request_handlers_detail

bool sheetContentEditionShouldBlockEditorRequestWhileExternalFieldIsFocused(const tk::editor::EditRequest& request) {
  namespace requests = tk::editor::requests;
  const bool quoteFocused = SheetContentEditionQuoteFocusRegistry::instance().hasFocusedField();
  const bool cellFocused = SheetContentEditionTableFocusRegistry::instance().hasFocusedCell();
  if (!quoteFocused && !cellFocused) return false;
  if (std::holds_alternative<requests::InsertText>(request) ||
      std::holds_alternative<requests::InsertPlainText>(request) ||
      std::holds_alternative<requests::DeleteContent>(request)) {
    return true;
  }
  // With only a quote focused this is false, since the read-only handler has by then turned Return
  // into leaving the quote. In a table cell Return is blocked, so it cannot split a block behind
  // the cell.
  if (std::holds_alternative<requests::InsertNewline>(request)) return cellFocused;
  // Requests such as merges and selection changes go through even while a field has focus.
  return false;
}

tk::editor::EditCommandPtr sheetContentEditionReadOnlyRequestHandler(tk::editor::Editor& editor,
                                                                     const tk::editor::EditRequest& request) {
  namespace commands = sheet_content_edition_commands;
  // Must come before the blocking test, which lets Return through for a quote; the request would
  // then act at the editor's own selection.
  if (std::holds_alternative<tk::editor::requests::InsertNewline>(request) &&
      SheetContentEditionQuoteFocusRegistry::instance().hasFocusedField()) {
    return commands::exitQuote();
  }
  if (sheetContentEditionShouldBlockEditorRequestWhileExternalFieldIsFocused(request)) return commands::noOp();
  const auto position = sheet_content_edition_request_handlers_detail::positionToCheck(editor, request);
  if (!position) return nullptr;
  const auto node = editor.document().nodeById(position->nodeId);
  // `noOp` and not null, so that the request is taken here and the mathematics stays unchanged.
  if (node && sheetContentEditionTextNodeIsReadOnly(*node)) return commands::noOp();
  return nullptr;
}

tk::editor::EditCommandPtr sheetContentEditionInsertNewlineRequestHandler(tk::editor::Editor& editor,
                                                                          const tk::editor::EditRequest& request) {
  namespace requests = tk::editor::requests;
  std::string newNodeId;
  // Return brings the id for the new block with it; a typed "\n" has none, so one is made. Any
  // other text, even "a\n", is not handled here.
  if (const auto* newline = std::get_if<requests::InsertNewline>(&request)) {
    newNodeId = newline->newNodeId;
  } else if (const auto* insert = std::get_if<requests::InsertText>(&request); insert && insert->text == "\n") {
    // A line break inside a block (Shift+Enter): a heading holds one line, so
    // there it is Return.
    newNodeId = tk::editor::newNodeId();
  } else {
    return nullptr;
  }
  const auto& selection = editor.composer().selection();
  if (!selection) return nullptr;
  const auto paragraph =
      std::dynamic_pointer_cast<const tk::editor::ParagraphNode>(editor.document().nodeById(selection->extent.nodeId));
  if (!paragraph) return nullptr;
  const auto type = paragraph->blockType();
  // Outside headings both Return and a line break get null, so a line break stays possible in an
  // ordinary paragraph.
  if (!type || !sheetContentEditionIsHeadingBlockType(*type)) return nullptr;
  // Only the id is passed on. The place to split is read when the command runs, as deleting a
  // selected range moves it.
  return std::make_unique<SheetContentEditionInsertNewlineInHeadingCommand>(std::move(newNodeId));
}

void SheetContentEditionInsertNewlineInHeadingCommand::execute(tk::editor::EditContext& context,
                                                               tk::editor::Editor& editor) {
  namespace requests = tk::editor::requests;
  if (!context.selection()) return;
  // With "cd" selected in "abcdef", the deletion leaves "abef" and the caret at 2, and the split
  // then gives "ab" and "ef".
  if (!context.selection()->isCollapsed()) editor.execute(requests::DeleteContent{});
  // Read again because the deletion may have moved or cleared the selection. This is a copy, so
  // `caret` stays valid while the requests below change the editor's selection.
  const auto selection = context.selection();
  if (!selection) return;
  const auto& caret = selection->extent;
  const auto node = context.document().nodeById(caret.nodeId);
  if (!node) return;
  if (const auto* text = caret.textPosition();
      text != nullptr && std::dynamic_pointer_cast<const tk::editor::ParagraphNode>(node)) {
    // The metadata is not replicated, so the new block does not start out with a copy of the
    // heading's.
    editor.execute(requests::SplitParagraph{.nodeId = caret.nodeId,
                                            .splitOffset = text->offset,
                                            .newNodeId = _newNodeId,
                                            .replicateExistingMetadata = false});
    return;
  }
  // After the deletion the caret may rest on a block without text. Return is then sent again with
  // the same id, and the heading handler passes on it because that block is no paragraph. A text
  // caret outside a paragraph does nothing.
  if (caret.textPosition() == nullptr) editor.execute(requests::InsertNewline{.newNodeId = _newNodeId});
}

}  // namespace quorvel

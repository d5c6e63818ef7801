/*
 * Answers merges, Backspace at a block's start and selection changes when a quote or a vanished
 * caret block is involved, and returns null for the rest. The decision is made on the document as
 * it stands at the request; the command from `deleteQuoteKeepCaret` looks its nodes up again when
 * it runs. Merge and Backspace both end in that command and differ only in which block keeps the
 * caret and at what offset.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_quote_edit_request_handler.hpp"

#include <algorithm>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/detail/sheet_content_edition_commands.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_node_rules.hpp"
#include "toolkit/editor/text_node.hpp"

namespace quorvel {

namespace sheet_content_edition_quote_handler_detail {

namespace requests = tk::editor::requests;
using sheet_content_edition_commands::command;

bool isQuote(const tk::editor::NodePtr& node) { return node && sheetContentEditionNodeIsQuote(*node); }

// Removes the quote; the caret goes to `caretNodeId` at `offset` (clamped) when
// that is a text block other than a quote, else the selection is cleared.
tk::editor::EditCommandPtr deleteQuoteKeepCaret(std::string quoteId, std::string caretNodeId, int offset) {
  // The command owns its ids, so it does not depend on the request or the previous node still
  // being there when it runs.
  return command([quoteId = std::move(quoteId), caretNodeId = std::move(caretNodeId), offset](
                     tk::editor::EditContext& context, tk::editor::Editor&) {
    // A quote that has already gone is no error; the caret is still placed.
    if (context.document().nodeById(quoteId)) context.removeNode(quoteId);
    const auto caretNode = context.document().nodeById(caretNodeId);
    const auto text = std::dynamic_pointer_cast<const tk::editor::TextNode>(caretNode);
    // Only quotes are refused here. A block with mathematics passes, and the read-only selection
    // reaction deals with a caret placed in it.
    if (text && !sheetContentEditionNodeIsQuote(*text)) {
      // In a text of 5 characters, offset 8 becomes 5 and -1 becomes 0.
      const int at = std::clamp(offset, 0, text->text().length());
      context.setSelection(tk::editor::DocumentSelection::collapsed(tk::editor::DocumentPosition::text(caretNodeId, at)),
                           tk::editor::SelectionChangeType::placeCaret, tk::editor::SelectionReason::userInteraction);
    } else {
      // Without this the selection could go on naming the quote just removed.
      context.setSelection(std::nullopt, tk::editor::SelectionChangeType::clearSelection,
                           tk::editor::SelectionReason::userInteraction);
    }
  });
}

tk::editor::EditCommandPtr forMerge(tk::editor::Editor& editor, const requests::CombineParagraphs& merge) {
  const auto& document = editor.document();
  const auto first = document.nodeById(merge.firstNodeId);
  const auto second = document.nodeById(merge.secondNodeId);
  // The first block is tested first: when both are quotes only the first is removed, and the
  // selection is cleared because the second cannot take the caret.
  if (isQuote(first)) return deleteQuoteKeepCaret(merge.firstNodeId, merge.secondNodeId, 0);
  if (isQuote(second)) {
    const auto text = std::dynamic_pointer_cast<const tk::editor::TextNode>(first);
    // The end of the first block is where the texts would have joined: after "abc" the caret goes
    // to 3. For a block without text the 0 is not used, as the command clears the selection.
    return deleteQuoteKeepCaret(merge.secondNodeId, merge.firstNodeId, text ? text->text().length() : 0);
  }
  return nullptr;
}

tk::editor::EditCommandPtr forDeleteUpstream(tk::editor::Editor& editor,
                                             const requests::DeleteUpstreamAtBeginningOfNode& request) {
  const auto& document = editor.document();
  const auto node = document.nodeById(request.nodeId);
  if (!std::dynamic_pointer_cast<const tk::editor::TextNode>(node)) return nullptr;
  auto previous = document.nodeBefore(request.nodeId);
  // Blocks that may not be deleted are passed over.
  while (previous && !std::dynamic_pointer_cast<const tk::editor::TextNode>(previous) && !previous->isDeletable()) {
    // The walk stops at a text node, at a deletable block or at the start of the document, so a
    // deletable picture between the quote and the caret's block keeps the quote from being
    // removed.
    previous = document.nodeBefore(previous->id());
  }
  // Covers an exhausted walk too, since `isQuote` is false for null.
  if (!isQuote(previous)) return nullptr;
  return deleteQuoteKeepCaret(previous->id(), request.nodeId, 0);
}

tk::editor::EditCommandPtr forSelectionChange(tk::editor::Editor& editor, const requests::ChangeSelection& change) {
  if (!change.selection || !change.selection->isCollapsed()) return nullptr;
  const bool caretNodeGone = !editor.document().nodeById(change.selection->extent.nodeId);
  // Both conditions are needed. A caret naming a missing node under another change type gets null,
  // like a range or an emptied selection.
  if (caretNodeGone && change.changeType == tk::editor::SelectionChangeType::deleteContent) {
    return sheet_content_edition_commands::noOp();
  }
  return nullptr;
}

}  // namespace sheet_content_edition_quote_handler_detail

tk::editor::EditCommandPtr sheetContentEditionQuoteEditRequestHandler(tk::editor::Editor& editor,
                                                                      const tk::editor::EditRequest& request) {
  namespace detail = sheet_content_edition_quote_handler_detail;
  namespace requests = tk::editor::requests;
  if (const auto* merge = std::get_if<requests::CombineParagraphs>(&request)) return detail::forMerge(editor, *merge);
  if (const auto* del = std::get_if<requests::DeleteUpstreamAtBeginningOfNode>(&request)) {
    return detail::forDeleteUpstream(editor, *del);
  }
  if (const auto* change = std::get_if<requests::ChangeSelection>(&request)) {
    return detail::forSelectionChange(editor, *change);
  }
  return nullptr;
}

}  // namespace quorvel

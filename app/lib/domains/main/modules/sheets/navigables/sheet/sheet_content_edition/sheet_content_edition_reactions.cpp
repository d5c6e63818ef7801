// The four reactions the editor screen appends after the editor's own.
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_ime_resync_reaction.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_node_rules.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_quote_selection_reaction.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_read_only_selection_reaction.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_selection_sanitizer_reaction.hpp"

namespace quorvel {

namespace sheet_content_edition_reactions_detail {

namespace requests = tk::editor::requests;
using tk::editor::DocumentChange;
using tk::editor::DocumentChangeKind;

// Null for an event that is not a document change, such as a change of selection.
const DocumentChange* asChange(const tk::editor::EditEvent& event) { return std::get_if<DocumentChange>(&event); }

// The kinds of change that can call for an input resync; the others do not count towards it.
bool isStructural(DocumentChangeKind kind) {
  return kind == DocumentChangeKind::nodeInserted || kind == DocumentChangeKind::nodeRemoved ||
         kind == DocumentChangeKind::nodeChanged;
}

// Sent as a request, not set on the context, so the request handlers see it. The quote handler
// lets it through, since it drops only changes of type `deleteContent`.
void placeCaretAtStart(tk::editor::Editor& editor, const std::string& nodeId, tk::editor::SelectionReason reason) {
  editor.execute(requests::ChangeSelection{
      .selection = tk::editor::DocumentSelection::collapsed(tk::editor::DocumentPosition::text(nodeId, 0)),
      .changeType = tk::editor::SelectionChangeType::placeCaret,
      .reason = reason});
}

// The fallback for a caret whose block the edit removed: the last inserted
// inline-editable block, unless a quote was inserted after it; else the
// nearest one to an insertion.
tk::editor::TextNodePtr fallbackAfterStructuralEdit(const tk::editor::Document& document,
                                                    const std::vector<tk::editor::EditEvent>& events) {
  // Newest insertion first. For a paragraph followed by a quote, the quote is met first and the
  // answer is null; for a quote followed by a paragraph, the paragraph is taken.
  for (auto it = events.rbegin(); it != events.rend(); ++it) {
    const auto* change = asChange(*it);
    if (change == nullptr || change->kind != DocumentChangeKind::nodeInserted) continue;
    const auto node = document.nodeById(change->nodeId);
    // A block inserted and removed again within the same batch is passed over.
    if (!node) continue;
    // Returns at once, without trying the second loop, so the caller clears the selection and no
    // caret is placed beside the new quote.
    if (sheetContentEditionNodeIsQuote(*node)) return nullptr;
    if (sheetContentEditionTextNodeIsEditorInlineEditable(*node)) {
      return std::dynamic_pointer_cast<const tk::editor::TextNode>(node);
    }
  }
  // Reached when no inserted block can take the caret, for example when only a read-only block
  // came in. An insertion at index 3 is searched from 3 to the end, then 2, 1, 0.
  for (auto it = events.rbegin(); it != events.rend(); ++it) {
    const auto* change = asChange(*it);
    if (change == nullptr || change->kind != DocumentChangeKind::nodeInserted) continue;
    // The search covers the whole document, so the newest insertion settles the result. Its index
    // may be out of date after later removals, which the clamp in the search allows for.
    if (auto found = sheetContentEditionNearestEditableTextNodeNearIndex(document, change->index)) return found;
  }
  // A batch that only removed blocks ends here, and the caller clears the selection.
  return nullptr;
}

}  // namespace sheet_content_edition_reactions_detail

void SheetContentEditionReadOnlySelectionReaction::operator()(tk::editor::EditContext& context,
                                                              tk::editor::Editor& editor,
                                                              const std::vector<tk::editor::EditEvent>&) const {
  const auto selection = context.selection();
  if (!selection) return;
  const auto caretNode = context.document().nodeById(selection->extent.nodeId);
  // Only the extent is tested: a range ending in a read-only block is collapsed to a caret
  // elsewhere, while one that merely begins there is kept.
  if (!caretNode || !sheetContentEditionTextNodeIsReadOnly(*caretNode)) return;
  // The target is never read-only itself, so the new caret does not set this reaction off again.
  const auto target = sheetContentEditionNearestEditableTextNode(context.document(), caretNode->id());
  if (!target) return;
  sheet_content_edition_reactions_detail::placeCaretAtStart(editor, target->id(),
                                                            tk::editor::SelectionReason::userInteraction);
}

void SheetContentEditionQuoteSelectionReaction::operator()(tk::editor::EditContext& context,
                                                           tk::editor::Editor& editor,
                                                           const std::vector<tk::editor::EditEvent>&) const {
  const auto selection = context.selection();
  if (!selection) return;
  const auto& document = context.document();
  const auto base = document.nodeById(selection->base.nodeId);
  const auto extent = document.nodeById(selection->extent.nodeId);
  // Either end is enough to clear. An end whose block is missing does not count as a quote; a
  // missing extent is the sanitizer's concern.
  if ((base && sheetContentEditionNodeIsQuote(*base)) || (extent && sheetContentEditionNodeIsQuote(*extent))) {
    editor.execute(tk::editor::requests::ClearSelection{});
  }
}

void SheetContentEditionSelectionSanitizerReaction::operator()(tk::editor::EditContext& context,
                                                               tk::editor::Editor& editor,
                                                               const std::vector<tk::editor::EditEvent>& events) const {
  namespace detail = sheet_content_edition_reactions_detail;
  const bool anyNodeChange = std::any_of(events.begin(), events.end(), [](const auto& e) { return detail::asChange(e); });
  // A batch with no document change cannot have removed the caret's block, so it is left alone.
  if (!anyNodeChange) return;
  const auto selection = context.selection();
  // Acts only when the block at the extent is gone; a selection whose extent still exists is kept
  // as it is.
  if (!selection || context.document().nodeById(selection->extent.nodeId)) return;
  if (const auto fallback = detail::fallbackAfterStructuralEdit(context.document(), events)) {
    // The reason is `contentChange` because the edit moved the caret, not the user, unlike in the
    // read-only reaction.
    detail::placeCaretAtStart(editor, fallback->id(), tk::editor::SelectionReason::contentChange);
  } else {
    // With no block to fall back on, an empty selection is better than one naming a block that no
    // longer exists.
    editor.execute(tk::editor::requests::ClearSelection{});
  }
}

void SheetContentEditionImeResyncReaction::operator()(tk::editor::EditContext& context, tk::editor::Editor&,
                                                      const std::vector<tk::editor::EditEvent>& events) const {
  namespace detail = sheet_content_edition_reactions_detail;
  bool structural = false;
  for (const auto& event : events) {
    const auto* change = detail::asChange(event);
    if (change == nullptr || !detail::isStructural(change->kind)) continue;
    structural = true;
    if (change->kind == tk::editor::DocumentChangeKind::nodeInserted) {
      const auto node = context.document().nodeById(change->nodeId);
      // One inserted quote stops the resync for the whole batch, even if other structural changes
      // came before it: quotes are typed into fields of their own, not through the editor's input.
      if (node && sheetContentEditionNodeIsQuote(*node)) return;
    }
  }
  if (!structural) return;
  const auto selection = context.selection();
  // A range, or no selection, needs no resync here; only a caret in a block that takes typing
  // does.
  if (!selection || !selection->isCollapsed()) return;
  const auto caretNode = context.document().nodeById(selection->extent.nodeId);
  if (!caretNode || !sheetContentEditionTextNodeIsEditorInlineEditable(*caretNode)) return;
  // The callback may be empty, in which case the reaction does nothing.
  if (_resync) _resync();
}

}  // namespace quorvel

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_edit_rules.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_quote_edit_request_handler.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_request_handlers.hpp"

namespace quorvel {

// The order matters. The read-only handler stands first, so Return in a focused quote field leaves
// the quote before the newline handler can split a heading that the editor's selection is still
// in. The resync reaction comes last, so that it judges the caret after the other three have moved
// or cleared it.
void sheetContentEditionInstallEditRules(tk::editor::Editor& editor, std::function<void()> resync) {
  editor.prependRequestHandlers({sheetContentEditionReadOnlyRequestHandler, sheetContentEditionQuoteEditRequestHandler,
                                 sheetContentEditionInsertNewlineRequestHandler});
  editor.addReaction(SheetContentEditionReadOnlySelectionReaction{});
  editor.addReaction(SheetContentEditionQuoteSelectionReaction{});
  editor.addReaction(SheetContentEditionSelectionSanitizerReaction{});
  editor.addReaction(SheetContentEditionImeResyncReaction{std::move(resync)});
}

}  // namespace quorvel

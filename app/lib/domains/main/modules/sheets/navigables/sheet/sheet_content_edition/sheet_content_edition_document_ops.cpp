/*
 * Turns formatting and insertion commands into edit requests on the editor it shares with the
 * controller. Commands on a block act on the section being styled or, without one, on the block
 * that holds the selection's extent. A selection listener remembers the last caret and the last
 * expanded range separately, so insertions and word styles still have a place to act when the live
 * selection has moved or gone. An insertion restores the remembered caret, builds one list of
 * requests from where that caret stands, executes the list in one call and then sees to the focus.
 * Quote blocks differ: their body field takes the focus in place of the editor's caret.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_document_ops.hpp"

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_caret_placement.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_editor_actions.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_node_rules.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_markdown_document.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_table_node.hpp"
#include "toolkit/editor/horizontal_rule_node.hpp"
#include "toolkit/editor/list_item_node.hpp"
#include "toolkit/editor/paragraph_node.hpp"

namespace quorvel {

namespace sheet_content_edition_document_ops_detail {

namespace requests = tk::editor::requests;
using tk::editor::DocumentPosition;
using tk::editor::DocumentSelection;
using tk::editor::EditRequest;
using Type = SheetContentEditionTextType;

bool isListType(Type type) { return type == Type::orderedListItem || type == Type::unorderedListItem; }

// Whatever is not ordered comes out as unordered, so callers test isListType() first.
tk::editor::ListItemType listKind(Type type) {
  return type == Type::orderedListItem ? tk::editor::ListItemType::ordered : tk::editor::ListItemType::unordered;
}

// The paragraph block type of a text type; none for a plain paragraph or a list.
std::optional<std::string> blockTypeFor(Type type) {
  // The default also takes in the list types, whose kind travels in the list requests and not in a
  // block type.
  switch (type) {
    case Type::header1: return std::string(tk::editor::block_types::header1);
    case Type::header2: return std::string(tk::editor::block_types::header2);
    case Type::header3: return std::string(tk::editor::block_types::header3);
    case Type::header4: return std::string(tk::editor::block_types::header4);
    case Type::blockquote: return std::string(tk::editor::block_types::blockquote);
    case Type::quote: return std::string(sheet_content_block_types::quote);
    default: return std::nullopt;
  }
}

requests::ChangeSelection caretAt(const std::string& nodeId, int offset) {
  return requests::ChangeSelection{.selection = DocumentSelection::collapsed(DocumentPosition::text(nodeId, offset)),
                                   .changeType = tk::editor::SelectionChangeType::placeCaret,
                                   .reason = tk::editor::SelectionReason::userInteraction};
}

// Like caretAt(), but for a selection already at hand, which may be expanded.
requests::ChangeSelection selectionRequest(const DocumentSelection& selection) {
  return requests::ChangeSelection{.selection = selection,
                                   .changeType = tk::editor::SelectionChangeType::placeCaret,
                                   .reason = tk::editor::SelectionReason::userInteraction};
}

tk::editor::NodePtr emptyParagraph() {
  return tk::editor::ParagraphNode::make(tk::editor::newNodeId(), tk::editor::AttributedText{});
}

// Null for a missing node as well as for one without text, so one test covers both. The pointer
// does not own the node: it is good only while something else holds it.
const tk::editor::TextNode* asText(const tk::editor::NodePtr& node) {
  return dynamic_cast<const tk::editor::TextNode*>(node.get());
}

// Clears the preserved insertion point when the insertion ends, failed or not.
struct ClearPreservedOnExit {
  SheetContentEditionDocumentOps& ops;
  ~ClearPreservedOnExit() { ops.clearPreservedInsertSelection(); }
};

// Whether every selected character carries every style (false with no text).
bool selectionCarries(const tk::editor::Document& document, const DocumentSelection& selection,
                      const std::set<tk::editor::Attribution>& styles) {
  // A selection dragged backwards has its extent before its base; start and end are put in
  // document order here, as the loop below only walks forward.
  const bool forward = !document.isBefore(selection.extent, selection.base);
  const auto& start = forward ? selection.base : selection.extent;
  const auto& end = forward ? selection.extent : selection.base;
  const auto first = document.indexOf(start.nodeId);
  const auto last = document.indexOf(end.nodeId);
  // An end whose node has left the document makes the answer false.
  if (!first || !last) return false;
  bool any = false;
  for (std::size_t i = *first; i <= *last; ++i) {
    const auto* text = asText(document.nodeAt(i));
    // Blocks without text, such as rules and images, neither help nor spoil the answer.
    if (text == nullptr) continue;
    // Only the first and last nodes are cut by the selection. From offset 3 of a 10-character node
    // to offset 4 two nodes further on, the ranges are 3 to 10, the whole middle text, and 0 to 4.
    const int a = i == *first && start.textPosition() != nullptr ? start.textPosition()->offset : 0;
    const int b = i == *last && end.textPosition() != nullptr ? end.textPosition()->offset : text->text().length();
    // An empty paragraph, or a selection that stops at offset 0 of its last node, has no character
    // to test and must not turn the answer to false.
    if (a >= b) continue;
    if (!text->text().hasAttributionsThroughout(styles, a, b)) return false;
    any = true;
  }
  return any;
}

}  // namespace sheet_content_edition_document_ops_detail

SheetContentEditionDocumentOps::SheetContentEditionDocumentOps(std::shared_ptr<tk::editor::Editor> editor,
                                                               SheetContentEditionEditorSurface surface)
    : _editor(std::move(editor)), _surface(std::move(surface)) {}

// The selection listener captures this object by plain pointer, so it has to be removed before the
// object goes.
SheetContentEditionDocumentOps::~SheetContentEditionDocumentOps() { detachInsertSelectionTracking(); }

// Text types ----------------------------------------------------------------

std::optional<std::string> SheetContentEditionDocumentOps::selectedNodeId() const {
  const auto& selection = _editor->composer().selection();
  if (!selection) return std::nullopt;
  // With several blocks selected, the one where the selection ends (its extent) counts, not the
  // one where it began.
  return selection->extent.nodeId;
}

std::optional<std::string> SheetContentEditionDocumentOps::targetNodeId() const {
  // A block picked for section styling wins over the selection, so the type and alignment commands
  // reach it wherever the caret is.
  return sectionStyleTargetNodeId ? sectionStyleTargetNodeId : selectedNodeId();
}

SheetContentEditionTextType SheetContentEditionDocumentOps::getCurrentTextType() const {
  return getTextTypeForNode(targetNodeId());
}

SheetContentEditionTextType SheetContentEditionDocumentOps::getTextTypeForNode(
    const std::optional<std::string>& nodeId) const {
  using Type = SheetContentEditionTextType;
  if (!nodeId) return Type::paragraph;
  const auto node = _editor->document().nodeById(*nodeId);
  // List items come first because they are text nodes too: further down they would be judged by
  // their block type, which does not tell ordered from unordered.
  if (const auto* item = dynamic_cast<const tk::editor::ListItemNode*>(node.get())) {
    return item->type() == tk::editor::ListItemType::ordered ? Type::orderedListItem : Type::unorderedListItem;
  }
  // This also catches an id that is no longer in the document: the cast of a null node is null,
  // and the node is dereferenced just below.
  if (dynamic_cast<const tk::editor::TextNode*>(node.get()) == nullptr) return Type::paragraph;
  const auto blockType = node->blockType().value_or("");
  // A level outside 1 to 4 goes on to the quote tests and, failing those, reads as a plain
  // paragraph.
  switch (tk::editor::block_types::headingLevel(blockType)) {
    case 1: return Type::header1;
    case 2: return Type::header2;
    case 3: return Type::header3;
    case 4: return Type::header4;
    default: break;
  }
  // Two separate types: blockquote is one of the editor's own block types, quote is the sheet's,
  // with an author in its metadata.
  if (blockType == tk::editor::block_types::blockquote) return Type::blockquote;
  if (blockType == sheet_content_block_types::quote) return Type::quote;
  return Type::paragraph;
}

// Puts the caret at the start of the block. A missing node or one without text leaves the
// selection alone.
void SheetContentEditionDocumentOps::selectNodeForSectionStyle(const std::string& nodeId) {
  const auto node = _editor->document().nodeById(nodeId);
  if (dynamic_cast<const tk::editor::TextNode*>(node.get()) == nullptr) return;
  _editor->execute(sheet_content_edition_document_ops_detail::caretAt(nodeId, 0));
}

// Picks the request by whether the old and the new type are lists, as list items are nodes of
// another class than paragraphs. List to list changes the item's kind, list to text or text to
// list converts the node, and text to text only changes the block type. The caret moves to the
// start of the block even when the type is already the right one.
void SheetContentEditionDocumentOps::convertSelectionTo(SheetContentEditionTextType type) {
  namespace detail = sheet_content_edition_document_ops_detail;
  namespace requests = tk::editor::requests;
  const auto target = targetNodeId();
  if (!target) return;
  selectNodeForSectionStyle(*target);
  const auto current = getTextTypeForNode(target);
  if (current == type) return;
  if (detail::isListType(current) && detail::isListType(type)) {
    _editor->execute(requests::ChangeListItemType{.nodeId = *target, .type = detail::listKind(type)});
  } else if (detail::isListType(current)) {
    // The new paragraph's type travels in this metadata: an ordered item turned into header2
    // carries the header2 block type, while one turned into a plain paragraph carries no entry.
    tk::editor::NodeMetadata metadata;
    if (const auto blockType = detail::blockTypeFor(type)) {
      metadata.emplace(std::string(tk::editor::metadata_keys::blockType), *blockType);
    }
    _editor->execute(requests::ConvertListItemToParagraph{.nodeId = *target, .paragraphMetadata = std::move(metadata)});
  } else if (detail::isListType(type)) {
    _editor->execute(requests::ConvertParagraphToListItem{.nodeId = *target, .type = detail::listKind(type)});
  } else {
    // For a plain paragraph blockTypeFor() answers none, which takes the heading or quote type off
    // the block.
    _editor->execute(requests::ChangeParagraphBlockType{.nodeId = *target, .blockType = detail::blockTypeFor(type)});
    if (type == SheetContentEditionTextType::quote) {
      sheetContentEditionScheduleQuoteBodyFocus(*target);
      sheetContentEditionClearEditorSelection(*_editor);
    }
  }
}

// Word styles -----------------------------------------------------------------

void SheetContentEditionDocumentOps::captureSelectionForWordStyling() {
  const auto& selection = _editor->composer().selection();
  // A caret does not overwrite the remembered range, so the range outlives a selection that
  // collapses before the style is applied.
  if (selection && !selection->isCollapsed()) _lastExpandedSelection = selection;
}

// Answers the live range if there is one, else the last one remembered; none only if no range has
// been seen.
std::optional<tk::editor::DocumentSelection> SheetContentEditionDocumentOps::expandedWordStyleSelection() {
  captureSelectionForWordStyling();
  return _lastExpandedSelection;
}

void SheetContentEditionDocumentOps::restoreWordStyleSelection(const tk::editor::DocumentSelection& selection) {
  // Skips a request that would change nothing.
  if (_editor->composer().selection() == selection) return;
  _editor->execute(sheet_content_edition_document_ops_detail::selectionRequest(selection));
}

void SheetContentEditionDocumentOps::toggleAttributionsOnWordSelection(
    const std::set<tk::editor::Attribution>& styles) {
  // Held by value: restoring the selection can fire the listener, which writes
  // _lastExpandedSelection again.
  const auto selection = expandedWordStyleSelection();
  if (!selection) return;
  restoreWordStyleSelection(*selection);
  _editor->execute(tk::editor::requests::ToggleTextAttributions{.selection = *selection, .attributions = styles});
  // The range is put back after the toggle too, so a second style, underline after bold for
  // instance, lands on the same words.
  restoreWordStyleSelection(*selection);
}

void SheetContentEditionDocumentOps::toggleBold() {
  toggleAttributionsOnWordSelection({tk::editor::Attribution::bold()});
}

void SheetContentEditionDocumentOps::toggleUnderline() {
  toggleAttributionsOnWordSelection({tk::editor::Attribution::underline()});
}

bool SheetContentEditionDocumentOps::doesSelectionHaveAttributions(const std::set<tk::editor::Attribution>& styles) {
  auto selection = expandedWordStyleSelection();
  if (!selection) selection = _editor->composer().selection();
  if (!selection) return false;
  if (selection->isCollapsed()) {
    // With a caret there are no characters to test, so the answer comes from the styles the next
    // typed text will take.
    const auto& typing = _editor->composer().typingStyles();
    return std::all_of(styles.begin(), styles.end(), [&](const auto& style) { return typing.contains(style); });
  }
  return sheet_content_edition_document_ops_detail::selectionCarries(_editor->document(), *selection, styles);
}

// Alignment ----------------------------------------------------------------------

std::string SheetContentEditionDocumentOps::getParagraphAlignment(const std::optional<std::string>& nodeId) const {
  namespace aligns = tk::editor::text_aligns;
  if (!nodeId) return std::string(aligns::left);
  const auto node = _editor->document().nodeById(*nodeId);
  // Only paragraphs have an alignment here. A list item, a block without text or a missing node
  // answers left.
  if (dynamic_cast<const tk::editor::ParagraphNode*>(node.get()) == nullptr) return std::string(aligns::left);
  const auto align = node->metadataString(tk::editor::metadata_keys::textAlign).value_or("");
  // A missing or unknown value falls to left, so callers only meet the four known names.
  if (align == aligns::center || align == aligns::right || align == aligns::justify) return align;
  return std::string(aligns::left);
}

void SheetContentEditionDocumentOps::cycleParagraphAlignment() {
  namespace aligns = tk::editor::text_aligns;
  const auto target = targetNodeId();
  if (!target) return;
  const auto current = getParagraphAlignment(target);
  // Goes left, center, right and back to left. Justify is not a step of the cycle: a justified
  // paragraph goes to left.
  const std::string_view next = current == aligns::left ? aligns::center : current == aligns::center ? aligns::right : aligns::left;
  setParagraphAlignment(std::string(next));
}

void SheetContentEditionDocumentOps::setParagraphAlignment(const std::string& alignment) {
  const auto target = targetNodeId();
  if (!target) return;
  const auto node = _editor->document().nodeById(*target);
  // Stops before the request when the target is gone or is not a paragraph.
  if (dynamic_cast<const tk::editor::ParagraphNode*>(node.get()) == nullptr) return;
  _editor->execute(tk::editor::requests::ChangeParagraphAlignment{.nodeId = *target, .alignment = alignment});
}

// Insertion point ------------------------------------------------------------------

void SheetContentEditionDocumentOps::attachInsertSelectionTracking() {
  // A second call must not add a second listener, since only one id is kept for removal.
  if (_selectionTrackingListener) return;
  _selectionTrackingListener =
      _editor->composer().selectionNotifier().addListener([this] { onComposerSelectionChanged(); });
  // Records the selection that already exists, without waiting for it to change.
  onComposerSelectionChanged();
}

void SheetContentEditionDocumentOps::detachInsertSelectionTracking() {
  // Can be called twice: the controller detaches when its screen goes, and the destructor does so
  // again.
  if (!_selectionTrackingListener) return;
  _editor->composer().selectionNotifier().removeListener(*_selectionTrackingListener);
  _selectionTrackingListener.reset();
}

void SheetContentEditionDocumentOps::onComposerSelectionChanged() {
  const auto& selection = _editor->composer().selection();
  // A cleared selection keeps both memories. This is what lets an insertion find its place after
  // the focus has moved to a quote's field.
  if (!selection) return;
  // Carets serve insertions and ranges serve word styles; each is stored without erasing the
  // other.
  if (selection->isCollapsed()) {
    _lastCollapsedSelection = selection;
  } else {
    _lastExpandedSelection = selection;
  }
}

void SheetContentEditionDocumentOps::captureSelectionForInsert() {
  // The last caret is preferred to the live selection, which may be an expanded range or none at
  // all.
  _preservedInsertSelection = _lastCollapsedSelection ? _lastCollapsedSelection : _editor->composer().selection();
}

// Makes the remembered insertion point the live selection again, because the insertion methods
// read their place from the composer. The preserved point comes before the last caret; with
// neither, the selection stays as it is.
void SheetContentEditionDocumentOps::prepareForInsert() {
  const auto selection = _preservedInsertSelection ? _preservedInsertSelection : _lastCollapsedSelection;
  if (!selection) return;
  // The block may have been deleted since the point was recorded. The preserved point is then
  // dropped and the insertion goes by the live selection, or failing that the end of the document.
  if (!_editor->document().nodeById(selection->extent.nodeId)) {
    _preservedInsertSelection.reset();
    return;
  }
  _editor->execute(sheet_content_edition_document_ops_detail::selectionRequest(*selection));
}

// The block to insert next to: the caret's if it still exists, else the last one. None means an
// empty document.
std::optional<std::string> SheetContentEditionDocumentOps::insertAnchorNodeId() const {
  const auto& selection = _editor->composer().selection();
  if (selection && selection->isCollapsed() && _editor->document().nodeById(selection->extent.nodeId)) {
    return selection->extent.nodeId;
  }
  if (const auto last = _editor->document().lastNode()) return last->id();
  return std::nullopt;
}

// The caret's offset in the anchor, kept within its text: in a text of 5 characters an offset of 9
// becomes 5. If the caret is elsewhere, the answer is the end, which places the new block after
// the anchor. An anchor without text gives 0.
int SheetContentEditionDocumentOps::positionInAnchor(const tk::editor::DocumentNode& anchor) const {
  const auto* text = dynamic_cast<const tk::editor::TextNode*>(&anchor);
  const int end = text != nullptr ? text->text().length() : 0;
  const auto& selection = _editor->composer().selection();
  if (selection && selection->isCollapsed() && selection->extent.nodeId == anchor.id()) {
    if (const auto* position = selection->extent.textPosition()) return std::clamp(position->offset, 0, end);
  }
  return end;
}

// New blocks -----------------------------------------------------------------------

tk::editor::NodePtr SheetContentEditionDocumentOps::newNodeForType(SheetContentEditionTextType type) {
  namespace detail = sheet_content_edition_document_ops_detail;
  using Type = SheetContentEditionTextType;
  if (detail::isListType(type)) {
    return tk::editor::ListItemNode::make(tk::editor::newNodeId(), detail::listKind(type), tk::editor::AttributedText{});
  }
  tk::editor::NodeMetadata metadata;
  // A quote starts with its guillemets and an author entry, where the other types start with no
  // text.
  if (type == Type::quote) {
    metadata.emplace(std::string(tk::editor::metadata_keys::blockType), std::string(sheet_content_block_types::quote));
    metadata.emplace(std::string(tk::editor::metadata_keys::quoteAuthor), std::string());
    return tk::editor::ParagraphNode::make(tk::editor::newNodeId(), tk::editor::AttributedText("« »"),
                                           std::move(metadata));
  }
  if (const auto blockType = detail::blockTypeFor(type)) {
    metadata.emplace(std::string(tk::editor::metadata_keys::blockType), *blockType);
  }
  return tk::editor::ParagraphNode::make(tk::editor::newNodeId(), tk::editor::AttributedText{}, std::move(metadata));
}

std::vector<tk::editor::EditRequest> SheetContentEditionDocumentOps::focusTextNodeRequests(
    const tk::editor::DocumentNode& node) const {
  // A quote's body field takes the keyboard (scheduled by the caller).
  if (sheetContentEditionNodeIsQuote(node)) return {tk::editor::requests::ClearSelection{}};
  // Offset 0 is valid whatever the text holds, an empty block included.
  return {sheet_content_edition_document_ops_detail::caretAt(node.id(), 0)};
}

// Places the new block by the caret: it replaces an empty text block, goes before one with the
// caret at its start, splits one with the caret inside, and otherwise goes after. Without a usable
// caret it goes to the end of the document, replacing an empty last text block. The focus requests
// join the same list, so the block and its caret arrive in one execute call.
void SheetContentEditionDocumentOps::insertTextBlockAndFocus(const tk::editor::NodePtr& node) {
  namespace detail = sheet_content_edition_document_ops_detail;
  namespace requests = tk::editor::requests;
  const auto& document = _editor->document();
  const auto& selection = _editor->composer().selection();
  std::vector<tk::editor::EditRequest> edit;
  // Null both when there is no caret and when the caret's node has left the document; the branches
  // for the document's end then decide.
  const auto caretNode = selection && selection->isCollapsed() ? document.nodeById(selection->extent.nodeId) : nullptr;
  if (caretNode && selection->extent.textPosition() != nullptr && detail::asText(caretNode) != nullptr) {
    const auto& text = detail::asText(caretNode)->text();
    // Keeps the offset within the text, as the tests below and the split rely on it.
    const int offset = std::clamp(selection->extent.textPosition()->offset, 0, text.length());
    const auto& id = caretNode->id();
    const bool inside = offset > 0 && offset < text.length();
    if (text.isEmpty()) {
      edit.emplace_back(requests::ReplaceNode{.existingNodeId = id, .newNode = node});
    } else if (offset == 0) {
      edit.emplace_back(requests::InsertNodeBefore{.existingNodeId = id, .newNode = node});
    } else if (inside && dynamic_cast<const tk::editor::ParagraphNode*>(caretNode.get()) != nullptr) {
      // The id is made here so that the next request can name the second half before the split has
      // run. With the caret at 2 in "abcdef" the result is "ab", the new block, "cdef"; the second
      // half keeps the metadata of the first, such as a heading type.
      const auto second = tk::editor::newNodeId();
      edit.emplace_back(requests::SplitParagraph{
          .nodeId = id, .splitOffset = offset, .newNodeId = second, .replicateExistingMetadata = true});
      edit.emplace_back(requests::InsertNodeBefore{.existingNodeId = second, .newNode = node});
    } else if (inside && dynamic_cast<const tk::editor::ListItemNode*>(caretNode.get()) != nullptr) {
      const auto second = tk::editor::newNodeId();
      edit.emplace_back(requests::SplitListItem{.nodeId = id, .splitOffset = offset, .newNodeId = second});
      edit.emplace_back(requests::InsertNodeBefore{.existingNodeId = second, .newNode = node});
    } else {
      // Reached with the caret at the end of the text, or inside a text node that is neither a
      // paragraph nor a list item and so has no split request here.
      edit.emplace_back(requests::InsertNodeAfter{.existingNodeId = id, .newNode = node});
    }
  } else if (caretNode) {
    // The caret is on a block without a text position, such as a rule: there is nothing to split.
    edit.emplace_back(requests::InsertNodeAfter{.existingNodeId = caretNode->id(), .newNode = node});
  } else if (document.isEmpty()) {
    edit.emplace_back(requests::InsertNodeAtIndex{.index = 0, .newNode = node});
  } else if (const auto* last = detail::asText(document.lastNode()); last != nullptr && last->text().isEmpty()) {
    // Takes the place of a blank last line instead of leaving it above the new block.
    edit.emplace_back(requests::ReplaceNode{.existingNodeId = last->id(), .newNode = node});
  } else {
    edit.emplace_back(requests::InsertNodeAtEnd{.newNode = node});
  }
  for (auto& request : focusTextNodeRequests(*node)) edit.push_back(std::move(request));
  _editor->execute(std::move(edit));
  // Comes after the execute call, since the quote must be in the document before its field can
  // take the focus.
  if (sheetContentEditionNodeIsQuote(*node)) sheetContentEditionScheduleQuoteBodyFocus(node->id());
}

void SheetContentEditionDocumentOps::insertBlock(SheetContentEditionTextType type) {
  prepareForInsert();
  insertTextBlockAndFocus(newNodeForType(type));
}

// Inserts a new block of the type and leaves the caret's block its own type, unlike
// convertSelectionTo().
void SheetContentEditionDocumentOps::applyTypingBlockType(SheetContentEditionTextType type) {
  {
    sheet_content_edition_document_ops_detail::ClearPreservedOnExit clear{*this};
    prepareForInsert();
    insertBlock(type);
  }
  // Works from the selection the insertion left. For a quote that selection was cleared, so this
  // does nothing and the scheduled body focus stands.
  focusCurrentSelection();
}

void SheetContentEditionDocumentOps::insertTable() {
  sheet_content_edition_document_ops_detail::ClearPreservedOnExit clear{*this};
  prepareForInsert();
  // A table has no text of its own for the editor's caret, so it goes in as a box block, with
  // somewhere to type after it.
  insertBoxBlockNode(SheetContentTableNode::createDefault());
}

void SheetContentEditionDocumentOps::insertHorizontalRule() {
  sheet_content_edition_document_ops_detail::ClearPreservedOnExit clear{*this};
  prepareForInsert();
  insertBoxBlockNode(tk::editor::HorizontalRuleNode::make(tk::editor::newNodeId()));
}

// Inserts a block that cannot hold a text caret and makes sure the caret ends in text near it.
// When text follows, as after a split or with the caret at a block's start, the caret goes to the
// start of that text. Otherwise an empty paragraph is added after the block to receive it.
void SheetContentEditionDocumentOps::insertBoxBlockNode(const tk::editor::NodePtr& block) {
  namespace detail = sheet_content_edition_document_ops_detail;
  namespace requests = tk::editor::requests;
  const auto paragraph = detail::emptyParagraph();
  const auto& document = _editor->document();
  const auto anchorId = insertAnchorNodeId();
  const auto anchor = anchorId ? document.nodeById(*anchorId) : nullptr;
  std::vector<tk::editor::EditRequest> edit;
  std::optional<std::string> caretLater;  // placed once laid out
  // Only to be called once the request that adds the block is in the list, because it refers to
  // the block by its id.
  const auto blockThenParagraph = [&] {
    edit.emplace_back(requests::InsertNodeAfter{.existingNodeId = block->id(), .newNode = paragraph});
  };
  if (!anchor) {
    edit.emplace_back(requests::InsertNodeAtIndex{.index = 0, .newNode = block});
    blockThenParagraph();
    caretLater = paragraph->id();
  } else if (const auto* text = detail::asText(anchor)) {
    const int offset = positionInAnchor(*anchor);
    const bool inside = offset > 0 && offset < text->text().length();
    if (text->text().isEmpty()) {
      edit.emplace_back(requests::ReplaceNode{.existingNodeId = anchor->id(), .newNode = block});
      blockThenParagraph();
      for (auto& r : focusTextNodeRequests(*paragraph)) edit.push_back(std::move(r));
    } else if (offset == 0) {
      // The text moves below the block and the caret stays at its start, so no extra paragraph is
      // needed.
      edit.emplace_back(requests::InsertNodeBefore{.existingNodeId = anchor->id(), .newNode = block});
      edit.emplace_back(detail::caretAt(anchor->id(), 0));
    } else if (inside && dynamic_cast<const tk::editor::ParagraphNode*>(anchor.get()) != nullptr) {
      // With the caret at 2 in "abcdef" this gives "ab", the block, "cdef", and the caret stands
      // before the "c".
      const auto second = tk::editor::newNodeId();
      edit.emplace_back(requests::SplitParagraph{
          .nodeId = anchor->id(), .splitOffset = offset, .newNodeId = second, .replicateExistingMetadata = true});
      edit.emplace_back(requests::InsertNodeBefore{.existingNodeId = second, .newNode = block});
      edit.emplace_back(detail::caretAt(second, 0));
    } else if (inside && dynamic_cast<const tk::editor::ListItemNode*>(anchor.get()) != nullptr) {
      // The same steps as for a paragraph, but a list item has its own split request.
      const auto second = tk::editor::newNodeId();
      edit.emplace_back(requests::SplitListItem{.nodeId = anchor->id(), .splitOffset = offset, .newNodeId = second});
      edit.emplace_back(requests::InsertNodeBefore{.existingNodeId = second, .newNode = block});
      edit.emplace_back(detail::caretAt(second, 0));
    } else if (inside) {
      // A text node of another kind cannot be split here: it stays whole and the block goes after
      // it.
      edit.emplace_back(requests::InsertNodeAfter{.existingNodeId = anchor->id(), .newNode = block});
      blockThenParagraph();
      caretLater = paragraph->id();
    } else {
      // The caret is at the end of the text, so typing goes on in the new paragraph and the caret
      // is set within the same edit.
      edit.emplace_back(requests::InsertNodeAfter{.existingNodeId = anchor->id(), .newNode = block});
      blockThenParagraph();
      for (auto& r : focusTextNodeRequests(*paragraph)) edit.push_back(std::move(r));
    }
  } else {
    edit.emplace_back(requests::InsertNodeAfter{.existingNodeId = anchor->id(), .newNode = block});
    blockThenParagraph();
    caretLater = paragraph->id();
  }
  _editor->execute(std::move(edit));
  // Runs after the execute call, since the paragraph has to be in the document before it is looked
  // up.
  if (caretLater) scheduleCaretOnTextNode(*caretLater);
}

// Chooses the place as insertBoxBlockNode() does, with two differences: an empty paragraph follows
// the image in every case, and no request here places the caret.
void SheetContentEditionDocumentOps::insertImage(const std::string& storagePath,
                                                 tk::editor::ImageNode::Size expectedSize) {
  namespace detail = sheet_content_edition_document_ops_detail;
  namespace requests = tk::editor::requests;
  detail::ClearPreservedOnExit clear{*this};
  prepareForInsert();
  const auto image = tk::editor::ImageNode::make(tk::editor::newNodeId(), storagePath, {}, expectedSize);
  const auto paragraph = detail::emptyParagraph();
  const auto anchorId = insertAnchorNodeId();
  const auto anchor = anchorId ? _editor->document().nodeById(*anchorId) : nullptr;
  std::vector<tk::editor::EditRequest> edit;
  if (!anchor) {
    edit.emplace_back(requests::InsertNodeAtIndex{.index = 0, .newNode = image});
  } else if (const auto* text = detail::asText(anchor)) {
    const int offset = positionInAnchor(*anchor);
    const bool inside = offset > 0 && offset < text->text().length();
    if (text->text().isEmpty()) {
      edit.emplace_back(requests::ReplaceNode{.existingNodeId = anchor->id(), .newNode = image});
    } else if (inside && dynamic_cast<const tk::editor::ParagraphNode*>(anchor.get()) != nullptr) {
      const auto second = tk::editor::newNodeId();
      edit.emplace_back(requests::SplitParagraph{
          .nodeId = anchor->id(), .splitOffset = offset, .newNodeId = second, .replicateExistingMetadata = true});
      edit.emplace_back(requests::InsertNodeBefore{.existingNodeId = second, .newNode = image});
    } else if (inside && dynamic_cast<const tk::editor::ListItemNode*>(anchor.get()) != nullptr) {
      const auto second = tk::editor::newNodeId();
      edit.emplace_back(requests::SplitListItem{.nodeId = anchor->id(), .splitOffset = offset, .newNodeId = second});
      edit.emplace_back(requests::InsertNodeBefore{.existingNodeId = second, .newNode = image});
    } else if (offset == 0) {
      edit.emplace_back(requests::InsertNodeBefore{.existingNodeId = anchor->id(), .newNode = image});
    } else {
      edit.emplace_back(requests::InsertNodeAfter{.existingNodeId = anchor->id(), .newNode = image});
    }
  } else {
    edit.emplace_back(requests::InsertNodeAfter{.existingNodeId = anchor->id(), .newNode = image});
  }
  // Last in the list, as the image must be in the document before something can go after it. An
  // image put at offset 2 of "abcdef" gives "ab", the image, an empty paragraph, "cdef".
  edit.emplace_back(requests::InsertNodeAfter{.existingNodeId = image->id(), .newNode = paragraph});
  _editor->execute(std::move(edit));
}

// Caret placement ---------------------------------------------------------------------

void SheetContentEditionDocumentOps::focusCurrentSelection() {
  const auto& selection = _editor->composer().selection();
  // Only a caret in text can be focused again; a range, a cleared selection or a position without
  // text is left alone.
  if (!selection || !selection->isCollapsed()) return;
  const auto* position = selection->extent.textPosition();
  if (position == nullptr) return;
  focusTextNode(selection->extent.nodeId, position->offset);
}

void SheetContentEditionDocumentOps::focusTextNode(const std::string& nodeId, int offset) {
  // Held weakly so that a placement still waiting does not keep a closed editor alive.
  std::weak_ptr<tk::editor::Editor> weak = _editor;
  auto surface = _surface;
  auto view = viewId;
  // The operations may be gone by then: the placement keeps what it needs.
  sheetContentEditionScheduleAfterEditorLayout([weak, surface, view, nodeId, offset] {
    const auto editor = weak.lock();
    if (!editor) return;
    // Looked up when the callback runs, not when it was scheduled: by then the block may have
    // become a quote, whose body field takes the focus instead.
    const auto node = editor->document().nodeById(nodeId);
    if (node && sheetContentEditionNodeIsQuote(*node)) {
      sheetContentEditionScheduleQuoteBodyFocus(nodeId);
      sheetContentEditionClearEditorSelection(*editor);
      return;
    }
    sheetContentEditionPlaceCaretWhenComponentReady(editor, surface, nodeId, offset, view);
  });
}

// Looks the block up at once, where focusTextNode() first waits for a layout. The block must
// therefore already be in the document, which insertBoxBlockNode() ensures by executing its edit
// first.
void SheetContentEditionDocumentOps::scheduleCaretOnTextNode(const std::string& nodeId, int offset) {
  const auto node = _editor->document().nodeById(nodeId);
  if (node && sheetContentEditionNodeIsQuote(*node)) {
    sheetContentEditionScheduleQuoteBodyFocus(nodeId);
    sheetContentEditionClearEditorSelection(*_editor);
    return;
  }
  sheetContentEditionPlaceCaretWhenComponentReady(_editor, _surface, nodeId, offset, viewId);
}

}  // namespace quorvel

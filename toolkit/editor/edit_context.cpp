/*
 * Applies the changes of a running edit to the document and the composer, and appends an event for
 * each one to a shared list. The change comes first and its event after, so the list follows the
 * order in which things happened. Nodes are immutable, so a text change puts a new copy in the old
 * node's place. Removing or replacing an unknown id does nothing and records nothing.
 */
#include "toolkit/editor/edit_context.hpp"

namespace tk::editor {

void EditContext::insertNode(std::size_t index, NodePtr node) {
  // An index past the end appends: 9 in a document of 3 becomes 3, and the event carries the 3.
  index = std::min(index, _document.size());
  // Copied before the node is moved away, for the event.
  const auto id = node->id();
  _document.insertAt(index, std::move(node));
  _events.emplace_back(DocumentChange{.kind = DocumentChangeKind::nodeInserted, .nodeId = id, .index = index});
}

void EditContext::removeNode(const std::string& id) {
  const auto index = _document.indexOf(id);
  if (!index) return;
  // Taken while the node is still in the document, as the event must carry it.
  auto node = _document.nodeAt(*index);
  _document.remove(id);
  _events.emplace_back(DocumentChange{
      .kind = DocumentChangeKind::nodeRemoved, .nodeId = id, .index = *index, .removedNode = std::move(node)});
}

void EditContext::replaceNode(const std::string& id, NodePtr node) {
  const auto index = _document.indexOf(id);
  if (!index) return;
  if (node->id() == id) {
    _document.replace(id, std::move(node));
    _events.emplace_back(DocumentChange{.kind = DocumentChangeKind::nodeChanged, .nodeId = id, .index = *index});
    return;
  }
  removeNode(id);
  // The index found before the removal is the gap the old node left, so the new one lands in the
  // same place.
  insertNode(*index, std::move(node));
}

// Builds the new text from `node`, so that must be the document's current version; an older one
// would undo the edits made since.
void EditContext::insertText(const TextNode& node, int offset, const AttributedText& piece) {
  if (piece.isEmpty()) return;
  _document.replace(node.id(), node.copyWithText(node.text().inserted(offset, piece)));
  _events.emplace_back(DocumentChange{.kind = DocumentChangeKind::textInserted,
                                      .nodeId = node.id(),
                                      .index = _document.indexOf(node.id()).value_or(0),
                                      .offset = offset,
                                      .text = piece.text()});
}

void EditContext::deleteText(const TextNode& node, int start, int end) {
  if (start >= end) return;
  // The event keeps the deleted text, whose length gives the extent of the deletion; its `end`
  // stays 0.
  const auto removed = node.text().substring(start, end).text();
  _document.replace(node.id(), node.copyWithText(node.text().removed(start, end)));
  _events.emplace_back(DocumentChange{.kind = DocumentChangeKind::textDeleted,
                                      .nodeId = node.id(),
                                      .index = _document.indexOf(node.id()).value_or(0),
                                      .offset = start,
                                      .text = removed});
}

// Takes the finished text. The range and the attributions only describe the change in the event,
// so the caller must keep them in line with the text.
void EditContext::changeAttributions(const TextNode& node, AttributedText text, int start, int end,
                                     std::set<Attribution> attributions, bool added) {
  _document.replace(node.id(), node.copyWithText(std::move(text)));
  _events.emplace_back(DocumentChange{
      .kind = added ? DocumentChangeKind::attributionsAdded : DocumentChangeKind::attributionsRemoved,
      .nodeId = node.id(),
      .index = _document.indexOf(node.id()).value_or(0),
      .offset = start,
      .end = end,
      .attributions = std::move(attributions)});
}

void EditContext::setSelection(std::optional<DocumentSelection> selection, SelectionChangeType changeType,
                               SelectionReason reason) {
  // A copy: the composer returns a reference, which would show the new selection after the next
  // call.
  auto old = _composer.selection();
  if (selection) {
    selection->changeType = changeType;
    selection->reason = reason;
  }
  _composer.setSelection(selection);
  // Recorded even when the new selection equals the old one.
  _events.emplace_back(SelectionChangeEvent{std::move(old), std::move(selection), changeType, reason});
}

}  // namespace tk::editor

#pragma once

#include <optional>
#include <set>
#include <string>
#include <variant>

#include "toolkit/editor/attribution.hpp"
#include "toolkit/editor/document_node.hpp"
#include "toolkit/editor/document_selection.hpp"

namespace tk::editor {

enum class DocumentChangeKind {
  nodeInserted,
  nodeRemoved,
  nodeChanged,  // metadata or kind (a paragraph turned list item)
  textInserted,
  textDeleted,
  attributionsAdded,
  attributionsRemoved,
};

// One change of the document, recorded by the command that made it.
struct DocumentChange {
  DocumentChangeKind kind = DocumentChangeKind::nodeChanged;
  std::string nodeId;
  std::size_t index = 0;  // the node's index after an insertion, before a removal
  int offset = 0;         // text changes: where; attribution changes: the range start
  int end = 0;            // attribution changes: the range end
  std::string text;       // the text inserted or deleted
  std::set<Attribution> attributions;
  NodePtr removedNode;    // nodeRemoved: the node as it was
};

struct SelectionChangeEvent {
  std::optional<DocumentSelection> oldSelection;
  std::optional<DocumentSelection> newSelection;
  SelectionChangeType changeType = SelectionChangeType::placeCaret;
  SelectionReason reason = SelectionReason::userInteraction;
};

using EditEvent = std::variant<DocumentChange, SelectionChangeEvent>;

}  // namespace tk::editor

#pragma once

#include "toolkit/editor/document_position.hpp"

namespace tk::editor {

// Why and how a selection changed; reactions read these.
enum class SelectionChangeType {
  placeCaret,
  pushCaret,
  expandSelection,
  collapseSelection,
  insertContent,
  deleteContent,
  alteredContent,
  clearSelection,
};
enum class SelectionReason { userInteraction, contentChange };

// A selection from `base` (where it started) to `extent` (the end moved last).
struct DocumentSelection {
  DocumentPosition base;
  DocumentPosition extent;
  SelectionChangeType changeType = SelectionChangeType::placeCaret;
  SelectionReason reason = SelectionReason::userInteraction;

  static DocumentSelection collapsed(DocumentPosition position,
                                     SelectionChangeType changeType = SelectionChangeType::placeCaret,
                                     SelectionReason reason = SelectionReason::userInteraction) {
    auto extent = position;
    return {std::move(position), std::move(extent), changeType, reason};
  }
  bool isCollapsed() const { return base == extent; }

  // Equal when they select the same thing: the change type and reason only tell
  // how the selection came about.
  friend bool operator==(const DocumentSelection& a, const DocumentSelection& b) {
    return a.base == b.base && a.extent == b.extent;
  }
};

}  // namespace tk::editor

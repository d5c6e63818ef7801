#pragma once

#include <optional>
#include <set>
#include <string>
#include <variant>

#include "toolkit/editor/attribution.hpp"
#include "toolkit/editor/document_node.hpp"
#include "toolkit/editor/document_selection.hpp"
#include "toolkit/editor/list_item_node.hpp"

namespace tk::editor {

// The requests an editor runs. Each becomes a command through the editor's
// request handlers.
namespace requests {

// Typed text at a position (the composer's typing styles apply).
struct InsertText {
  DocumentPosition position;
  std::string text;
};
// Pasted text at the selection, replacing an expanded one; each LF starts a
// new node as Return does.
struct InsertPlainText {
  std::string text;
};
// Return at the caret: the new node, if one is made, gets `newNodeId`.
struct InsertNewline {
  std::string newNodeId = ::tk::editor::newNodeId();
};
// Deletes the composer's expanded selection.
struct DeleteContent {};
struct ChangeSelection {
  std::optional<DocumentSelection> selection;
  SelectionChangeType changeType = SelectionChangeType::placeCaret;
  SelectionReason reason = SelectionReason::userInteraction;
  bool notifyListeners = true;
};
struct ClearSelection {};
// Joins `secondNodeId`'s text onto the end of `firstNodeId` and removes it.
struct CombineParagraphs {
  std::string firstNodeId;
  std::string secondNodeId;
};
// Backspace at the start of a text node.
struct DeleteUpstreamAtBeginningOfNode {
  std::string nodeId;
};
struct SplitParagraph {
  std::string nodeId;
  int splitOffset = 0;
  std::string newNodeId = ::tk::editor::newNodeId();
  bool replicateExistingMetadata = true;
  // Styles that carry over to the second part's typing styles; none: those at
  // the split.
  std::optional<std::set<Attribution>> attributionsToExtend;
};
struct SplitListItem {
  std::string nodeId;
  int splitOffset = 0;
  std::string newNodeId = ::tk::editor::newNodeId();
};
struct SplitTask {
  std::string nodeId;
  int splitOffset = 0;
  std::string newNodeId = ::tk::editor::newNodeId();
};
struct InsertNodeBefore {
  std::string existingNodeId;
  NodePtr newNode;
};
struct InsertNodeAfter {
  std::string existingNodeId;
  NodePtr newNode;
};
struct InsertNodeAtIndex {
  std::size_t index = 0;
  NodePtr newNode;
};
struct InsertNodeAtEnd {
  NodePtr newNode;
};
struct ReplaceNode {
  std::string existingNodeId;
  NodePtr newNode;
};
struct DeleteNode {
  std::string nodeId;
};
// None means a plain paragraph.
struct ChangeParagraphBlockType {
  std::string nodeId;
  std::optional<std::string> blockType;
};
struct ConvertParagraphToListItem {
  std::string nodeId;
  ListItemType type = ListItemType::unordered;
};
struct ConvertListItemToParagraph {
  std::string nodeId;
  NodeMetadata paragraphMetadata;
};
struct ChangeListItemType {
  std::string nodeId;
  ListItemType type = ListItemType::unordered;
};
struct IndentListItem {
  std::string nodeId;
};
struct UnindentListItem {
  std::string nodeId;
};
struct ToggleTextAttributions {
  DocumentSelection selection;
  std::set<Attribution> attributions;
};
struct ChangeParagraphAlignment {
  std::string nodeId;
  std::string alignment;
};
struct ChangeTaskCompletion {
  std::string nodeId;
  bool isComplete = false;
};

}  // namespace requests

using EditRequest =
    std::variant<requests::InsertText, requests::InsertPlainText, requests::InsertNewline, requests::DeleteContent, requests::ChangeSelection,
                 requests::ClearSelection, requests::CombineParagraphs, requests::DeleteUpstreamAtBeginningOfNode,
                 requests::SplitParagraph, requests::SplitListItem, requests::SplitTask, requests::InsertNodeBefore,
                 requests::InsertNodeAfter, requests::InsertNodeAtIndex, requests::InsertNodeAtEnd,
                 requests::ReplaceNode, requests::DeleteNode, requests::ChangeParagraphBlockType,
                 requests::ConvertParagraphToListItem, requests::ConvertListItemToParagraph,
                 requests::ChangeListItemType, requests::IndentListItem, requests::UnindentListItem,
                 requests::ToggleTextAttributions, requests::ChangeParagraphAlignment, requests::ChangeTaskCompletion>;

}  // namespace tk::editor

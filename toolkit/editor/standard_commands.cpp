/*
 * Turns edit requests into commands that change a document through an EditContext. The visitor
 * picks a command for the request's type; node lookups wait until the command executes, so they
 * see the document as earlier commands left it. The helpers above it do the work and share one
 * another: pasting goes line by line through newline handling, which in turn uses the split
 * helpers. Nodes are constant, so after an edit a helper fetches the node again by id before
 * relying on its new text.
 */
#include <algorithm>
#include <functional>

#include "toolkit/editor/block_node.hpp"
#include "toolkit/editor/editor.hpp"
#include "toolkit/editor/list_item_node.hpp"
#include "toolkit/editor/paragraph_node.hpp"
#include "toolkit/editor/task_node.hpp"

namespace tk::editor {

namespace standard_commands_detail {

using namespace requests;

// Adapts a plain function to the command interface, so that each request needs only a lambda and
// no class of its own.
class FunctionCommand final : public EditCommand {
 public:
  explicit FunctionCommand(std::function<void(EditContext&, Editor&)> fn) : _fn(std::move(fn)) {}
  void execute(EditContext& context, Editor& editor) override { _fn(context, editor); }

 private:
  std::function<void(EditContext&, Editor&)> _fn;
};

EditCommandPtr command(std::function<void(EditContext&, Editor&)> fn) {
  return std::make_unique<FunctionCommand>(std::move(fn));
}

// Null when the node has no text as well as when none is found, so one check in the caller covers
// both.
TextNodePtr textNode(const Document& document, const std::string& id) {
  return std::dynamic_pointer_cast<const TextNode>(document.nodeById(id));
}

std::optional<int> textOffset(const DocumentPosition& position) {
  if (const auto* p = position.textPosition()) return p->offset;
  return std::nullopt;
}

void placeCaret(EditContext& context, DocumentPosition position,
                SelectionChangeType type = SelectionChangeType::placeCaret,
                SelectionReason reason = SelectionReason::userInteraction) {
  context.setSelection(DocumentSelection::collapsed(std::move(position)), type, reason);
}

// Works on its own copy, so the node's metadata stays untouched. The key is a string_view, which
// the map's transparent comparison accepts in find; erasing by iterator avoids building a string.
NodeMetadata withoutKey(NodeMetadata metadata, std::string_view key) {
  if (const auto it = metadata.find(key); it != metadata.end()) metadata.erase(it);
  return metadata;
}

// Cuts `node` at `offset`; the second part, made by `makeSecond` from the text
// after the offset, goes right after it and takes the caret.
void splitTextNode(EditContext& context, const TextNodePtr& node, int offset,
                   const std::function<NodePtr(AttributedText)>& makeSecond) {
  // An offset past the end counts as the end: 9 in a text of 5 becomes 5, and the second node
  // starts empty.
  offset = std::clamp(offset, 0, node->text().length());
  // Looked up before any change, so a node that is no longer in the document leaves everything as
  // it was.
  const auto index = context.document().indexOf(node->id());
  if (!index) return;
  auto rest = node->text().substring(offset);
  context.deleteText(*node, offset, node->text().length());
  auto second = makeSecond(std::move(rest));
  // Copied now because the node pointer is moved away in the next step, while the caret still
  // needs the id.
  const auto secondId = second->id();
  context.insertNode(*index + 1, std::move(second));
  placeCaret(context, DocumentPosition::text(secondId, 0), SelectionChangeType::insertContent);
}

void splitParagraph(EditContext& context, const TextNodePtr& node, int offset, const std::string& newId,
                    bool replicateMetadata, const std::optional<std::set<Attribution>>& extend) {
  // An explicit set wins, even an empty one. Otherwise typing goes on in the style of the
  // character before the cut: a split at 4 reads character 3, and a split at 0 gives no styles.
  const auto styles = extend ? *extend : (offset > 0 ? node->text().attributionsAt(offset - 1) : std::set<Attribution>{});
  // The creation time belongs to the old paragraph, so it is left out even when the rest is
  // replicated.
  NodeMetadata metadata = replicateMetadata ? withoutKey(node->metadata(), metadata_keys::createdAt) : NodeMetadata{};
  splitTextNode(context, node, offset, [&](AttributedText rest) {
    return ParagraphNode::make(newId, std::move(rest), std::move(metadata));
  });
  context.composer().setTypingStyles(styles);
}

// The new item continues the list with the same type and depth, but starts with empty metadata.
void splitListItem(EditContext& context, const std::shared_ptr<const ListItemNode>& node, int offset,
                   const std::string& newId) {
  splitTextNode(context, node, offset, [&](AttributedText rest) {
    return ListItemNode::make(newId, node->type(), std::move(rest), node->indent());
  });
}

// The second part starts as not complete, whatever the state of the first.
void splitTask(EditContext& context, const std::shared_ptr<const TaskNode>& node, int offset, const std::string& newId) {
  splitTextNode(context, node, offset,
                [&](AttributedText rest) { return TaskNode::make(newId, std::move(rest), false); });
}

// Keeps the id, so positions that name the node by id still refer to it after the conversion.
NodePtr toParagraph(const TextNode& node, NodeMetadata metadata) {
  return ParagraphNode::make(node.id(), node.text(), std::move(metadata));
}

// Joins `second`'s text onto `first` and removes `second`; a caret in `second`
// follows its text.
void combine(EditContext& context, const TextNodePtr& first, const TextNodePtr& second) {
  // The length and the selection are taken before the edits, since both are needed as they were.
  // With "abc" as the first text, a caret at 2 in the second node lands at 3 + 2 = 5. Only the
  // extent is tested, and the result is a collapsed caret.
  const int join = first->text().length();
  const auto selection = context.selection();
  context.insertText(*first, join, second->text());
  context.removeNode(second->id());
  if (selection && selection->extent.nodeId == second->id()) {
    placeCaret(context, DocumentPosition::text(first->id(), join + textOffset(selection->extent).value_or(0)),
               SelectionChangeType::deleteContent);
  }
}

// Removes the expanded selection's content; the caret ends where it began.
void deleteSelection(EditContext& context) {
  const auto selection = context.selection();
  if (!selection || selection->isCollapsed()) return;
  const auto& document = context.document();
  // A selection may run backwards, with its extent before its base; from here on only start and
  // end in document order are used.
  const bool forward = !document.isBefore(selection->extent, selection->base);
  const auto start = forward ? selection->base : selection->extent;
  const auto end = forward ? selection->extent : selection->base;
  const auto firstIndex = document.indexOf(start.nodeId);
  const auto lastIndex = document.indexOf(end.nodeId);
  if (!firstIndex || !lastIndex) return;
  const auto first = document.nodeAt(*firstIndex);
  const auto last = document.nodeAt(*lastIndex);

  // Ids are gathered first, because removing nodes inside the loop would shift the indexes it
  // walks. Blocks that may not be deleted stay where they are.
  std::vector<std::string> middle;
  for (std::size_t i = *firstIndex + 1; i < *lastIndex; ++i) {
    if (document.nodeAt(i)->isDeletable()) middle.push_back(document.nodeAt(i)->id());
  }
  for (const auto& id : middle) context.removeNode(id);

  auto firstText = std::dynamic_pointer_cast<const TextNode>(first);
  auto lastText = std::dynamic_pointer_cast<const TextNode>(last);
  std::optional<DocumentPosition> caret;
  if (first == last) {
    if (firstText) {
      // Both offsets lie in the same text and start comes first, so the range is a to b and the
      // caret stays at a.
      const int a = textOffset(start).value_or(0);
      const int b = textOffset(end).value_or(a);
      context.deleteText(*firstText, a, b);
      caret = DocumentPosition::text(first->id(), a);
    } else if (first->isDeletable()) {
      const auto index = *firstIndex;
      context.removeNode(first->id());
      // The caret prefers the end of the node before. Removing B from A, B, C puts it at the end
      // of A; removing A, at index 0, puts it at the beginning of B, which has moved up to index
      // 0.
      if (const auto before = context.document().nodeAt(index > 0 ? index - 1 : 0); before && index > 0) {
        caret = DocumentPosition{before->id(), before->endPosition()};
      } else if (const auto after = context.document().nodeAt(index)) {
        caret = DocumentPosition{after->id(), after->beginningPosition()};
      }
    } else {
      // A single block that may not be deleted keeps its place, and the selection collapses to its
      // start.
      caret = start;
    }
  } else {
    // A first block without text is removed only if the selection begins on its upstream side.
    // Beginning downstream, the selection does not cover the block, so it stays and holds the
    // caret.
    bool firstKept = true;
    if (firstText) {
      const int a = textOffset(start).value_or(0);
      context.deleteText(*firstText, a, firstText->text().length());
      // The pointer still holds the uncut text; the joining step below needs the node as it is
      // now.
      firstText = textNode(context.document(), first->id());
      caret = DocumentPosition::text(first->id(), a);
    } else if (std::get<UpstreamDownstreamNodePosition>(start.nodePosition).affinity == TextAffinity::upstream &&
               first->isDeletable()) {
      context.removeNode(first->id());
      firstKept = false;
    } else {
      caret = DocumentPosition::downstream(first->id());
    }
    // The mirror of the first end: a last block goes only if the selection reaches its downstream
    // side, and a last text loses what lies before the end offset.
    bool lastKept = true;
    if (lastText) {
      context.deleteText(*lastText, 0, textOffset(end).value_or(0));
      lastText = textNode(context.document(), last->id());
    } else if (std::get<UpstreamDownstreamNodePosition>(end.nodePosition).affinity == TextAffinity::downstream &&
               last->isDeletable()) {
      context.removeNode(last->id());
      lastKept = false;
    }
    // The two ends join unless a block that may not be deleted stays between.
    const auto firstAt = context.document().indexOf(first->id());
    // Both indexes are looked up again because the removals above may have moved the nodes.
    const auto lastAt = context.document().indexOf(last->id());
    if (firstKept && lastKept && firstText && lastText && firstAt && lastAt && *lastAt == *firstAt + 1) {
      combine(context, firstText, lastText);
    }
    // No caret yet means the first block was removed. The beginning of the last node is the first
    // choice, then the node now standing at the old first index, then the end of the document.
    if (!caret) {
      if (lastKept) {
        caret = DocumentPosition{last->id(), context.document().nodeById(last->id())->beginningPosition()};
      } else if (const auto after = context.document().nodeAt(*firstIndex)) {
        caret = DocumentPosition{after->id(), after->beginningPosition()};
      } else if (const auto before = context.document().lastNode()) {
        caret = DocumentPosition{before->id(), before->endPosition()};
      }
    }
  }
  // Removing the last remaining node would leave no place for a caret, so an empty paragraph takes
  // over.
  if (context.document().isEmpty()) {
    auto paragraph = ParagraphNode::make(newNodeId(), AttributedText{});
    caret = DocumentPosition::text(paragraph->id(), 0);
    context.insertNode(0, std::move(paragraph));
  }
  if (caret) {
    placeCaret(context, *caret, SelectionChangeType::deleteContent);
  } else {
    context.setSelection(std::nullopt, SelectionChangeType::deleteContent, SelectionReason::userInteraction);
  }
}

void insertTextAt(EditContext& context, const DocumentPosition& position, const std::string& text) {
  const auto node = textNode(context.document(), position.nodeId);
  const auto offset = textOffset(position);
  if (!node || !offset || text.empty()) return;
  const int at = std::clamp(*offset, 0, node->text().length());
  // Inserting into an empty text gives a piece that carries the current typing styles over its
  // whole length.
  AttributedText piece = AttributedText{}.insertedText(0, text, context.composer().typingStyles());
  context.insertText(*node, at, piece);
  const auto selection = context.selection();
  // Only a caret in this node at or after the insertion point moves. Inserting 2 characters at 3
  // takes a caret from 5 to 7 and leaves one at 2 alone. The fallback of -1 is below any clamped
  // offset, so a position without an offset fails the test.
  if (selection && selection->isCollapsed() && selection->extent.nodeId == node->id() &&
      textOffset(selection->extent).value_or(-1) >= at) {
    placeCaret(context, DocumentPosition::text(node->id(), *textOffset(selection->extent) + piece.length()),
               SelectionChangeType::insertContent);
  }
}

// Replaces an expanded selection first, then acts by the kind of node that holds the caret. An
// empty list item or task changes its kind or depth instead of splitting, and newId is then not
// used.
void insertNewline(EditContext& context, const std::string& newId) {
  if (!context.selection()) return;
  if (!context.selection()->isCollapsed()) deleteSelection(context);
  // Read again, since deleting the content may have put the caret into another node.
  const auto selection = context.selection();
  if (!selection) return;
  const auto& caret = selection->extent;
  const auto node = context.document().nodeById(caret.nodeId);
  if (!node) return;
  const auto offset = textOffset(caret);
  if (auto item = std::dynamic_pointer_cast<const ListItemNode>(node); item && offset) {
    if (item->text().isEmpty()) {
      // Return on an empty item leaves the list (one level at a time).
      context.replaceNode(item->id(), item->indent() > 0 ? NodePtr(item->copyWith(item->type(), item->indent() - 1))
                                                           : toParagraph(*item, item->metadata()));
      return;
    }
    splitListItem(context, item, *offset, newId);
    return;
  }
  if (auto task = std::dynamic_pointer_cast<const TaskNode>(node); task && offset) {
    if (task->text().isEmpty()) {
      context.replaceNode(task->id(), toParagraph(*task, task->metadata()));
      return;
    }
    splitTask(context, task, *offset, newId);
    return;
  }
  if (auto paragraph = std::dynamic_pointer_cast<const ParagraphNode>(node); paragraph && offset) {
    const auto type = paragraph->blockType();
    // Return at the end of the heading "Title" starts a plain paragraph, while Return after "Ti"
    // leaves two headings. An empty heading counts as being at its end. A plain paragraph passes
    // its metadata on wherever it is split.
    const bool atEnd = *offset >= paragraph->text().length();
    // The line after a heading or a blockquote is a body paragraph.
    const bool replicate = !(atEnd && type && *type != block_types::paragraph);
    splitParagraph(context, paragraph, *offset, newId, replicate, std::nullopt);
    return;
  }
  if (std::dynamic_pointer_cast<const BlockNode>(node)) {
    const auto index = *context.document().indexOf(node->id());
    const auto* position = std::get_if<UpstreamDownstreamNodePosition>(&caret.nodePosition);
    // With the caret before the block, the new paragraph goes above it and the caret stays on the
    // block. Otherwise the paragraph goes below and takes the caret.
    const bool before = position != nullptr && position->affinity == TextAffinity::upstream;
    context.insertNode(before ? index : index + 1, ParagraphNode::make(newId, AttributedText{}));
    if (!before) placeCaret(context, DocumentPosition::text(newId, 0), SelectionChangeType::insertContent);
  }
}

// Pastes line by line, with a newline edit between lines, so the target's own rules apply. Pasting
// "a", an empty line and "b" into a top-level list item makes a second, empty item, which the next
// newline turns into a paragraph that receives "b".
void insertPlainText(EditContext& context, const std::string& text) {
  if (!context.selection()) return;
  if (!context.selection()->isCollapsed()) deleteSelection(context);
  std::size_t from = 0;
  bool firstLine = true;
  // The comparison includes the end, so that text ending in a line break still gets its last,
  // empty line: "a\n" runs twice, and the second pass only adds the newline.
  while (from <= text.size()) {
    auto to = text.find('\n', from);
    if (to == std::string::npos) to = text.size();
    auto line = text.substr(from, to - from);
    // Lines ending in a carriage return and line feed lose the carriage return here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!firstLine) insertNewline(context, newNodeId());
    firstLine = false;
    // Fetched for each line, because the insertions and newlines before it have moved the caret.
    const auto selection = context.selection();
    if (!selection) return;
    insertTextAt(context, selection->extent, line);
    from = to + 1;
  }
}

// Takes off one layer for each call: list depth, then list or task kind, then a special block
// type. Only a plain paragraph reaches the join with the node before, so a heading needs two calls
// to merge upwards.
void deleteUpstreamAtBeginning(EditContext& context, const std::string& nodeId) {
  const auto node = textNode(context.document(), nodeId);
  if (!node) return;
  if (auto item = std::dynamic_pointer_cast<const ListItemNode>(node)) {
    context.replaceNode(nodeId, item->indent() > 0 ? NodePtr(item->copyWith(item->type(), item->indent() - 1))
                                                   : toParagraph(*item, item->metadata()));
    return;
  }
  if (std::dynamic_pointer_cast<const TaskNode>(node)) {
    context.replaceNode(nodeId, toParagraph(*node, node->metadata()));
    return;
  }
  if (const auto type = node->blockType(); type && *type != block_types::paragraph) {
    // Only the block type goes; other metadata, such as the alignment, stays with the text.
    context.replaceNode(nodeId, node->copyWithMetadata(withoutKey(node->metadata(), metadata_keys::blockType)));
    return;
  }
  const auto previous = context.document().nodeBefore(nodeId);
  if (!previous) return;
  if (auto previousText = std::dynamic_pointer_cast<const TextNode>(previous)) {
    const int join = previousText->text().length();
    context.insertText(*previousText, join, node->text());
    context.removeNode(nodeId);
    // The caret marks the seam: joining "de" onto "abc" leaves it at 3.
    placeCaret(context, DocumentPosition::text(previous->id(), join), SelectionChangeType::deleteContent);
  } else if (previous->isDeletable()) {
    // A block before the text is removed whole, and the text node stays as it is.
    context.removeNode(previous->id());
  }
}

void toggleAttributions(EditContext& context, const DocumentSelection& selection,
                        const std::set<Attribution>& attributions) {
  const auto& document = context.document();
  const bool forward = !document.isBefore(selection.extent, selection.base);
  const auto& start = forward ? selection.base : selection.extent;
  const auto& end = forward ? selection.extent : selection.base;
  const auto first = document.indexOf(start.nodeId);
  const auto last = document.indexOf(end.nodeId);
  if (!first || !last) return;
  struct Range {
    TextNodePtr node;
    int start;
    int end;
  };
  // Ranges are gathered before anything changes, so that adding or removing is decided once for
  // the entire selection.
  std::vector<Range> ranges;
  for (std::size_t i = *first; i <= *last; ++i) {
    auto node = std::dynamic_pointer_cast<const TextNode>(document.nodeAt(i));
    if (!node) continue;
    // Only the outer nodes are cut by the selection. From offset 3 in the first to offset 2 in the
    // third, the ranges are 3 to the end, the full second text, and 0 to 2. Empty ranges are
    // dropped, so a collapsed selection changes nothing.
    const int a = i == *first ? textOffset(start).value_or(0) : 0;
    const int b = i == *last ? textOffset(end).value_or(node->text().length()) : node->text().length();
    if (a < b) ranges.push_back({std::move(node), a, b});
  }
  if (ranges.empty()) return;
  // Removes only if every range already has all the attributions throughout. A partly bold
  // selection therefore becomes bold in full, and the next toggle clears it.
  const bool remove = std::all_of(ranges.begin(), ranges.end(), [&](const Range& r) {
    return r.node->text().hasAttributionsThroughout(attributions, r.start, r.end);
  });
  for (const auto& r : ranges) {
    // Each attribution builds on the result of the one before, and the node is then changed in a
    // single call.
    AttributedText text = r.node->text();
    for (const auto& attribution : attributions) {
      text = remove ? text.withoutAttribution(attribution, r.start, r.end)
                    : text.withAttribution(attribution, r.start, r.end);
    }
    context.changeAttributions(*r.node, std::move(text), r.start, r.end, attributions, !remove);
  }
}

// Null also for a node of another kind, so a request meant for a list item does nothing when its
// id names a paragraph.
template <class T>
std::shared_ptr<const T> nodeOf(const Document& document, const std::string& id) {
  return std::dynamic_pointer_cast<const T>(document.nodeById(id));
}

// Inserting at the existing node's own index pushes that node down, which places the new one
// before it.
void insertAfterIndex(EditContext& context, std::optional<std::size_t> index, bool after, const NodePtr& node) {
  if (!index || !node) return;
  context.insertNode(after ? *index + 1 : *index, node);
}

// Has one overload for each request type, and std::visit does not compile if one has none. The
// lambdas capture the request by value, because the command may run after the caller's request is
// gone.
struct Visitor {
  EditCommandPtr operator()(const InsertText& r) const {
    return command([r](EditContext& c, Editor&) { insertTextAt(c, r.position, r.text); });
  }
  EditCommandPtr operator()(const InsertPlainText& r) const {
    return command([r](EditContext& c, Editor&) { insertPlainText(c, r.text); });
  }
  EditCommandPtr operator()(const InsertNewline& r) const {
    return command([r](EditContext& c, Editor&) { insertNewline(c, r.newNodeId); });
  }
  EditCommandPtr operator()(const DeleteContent&) const {
    return command([](EditContext& c, Editor&) { deleteSelection(c); });
  }
  EditCommandPtr operator()(const ChangeSelection& r) const {
    return command([r](EditContext& c, Editor&) {
      c.setSelection(r.selection, r.changeType, r.reason);
      // The next typed text takes the styles of the character before the caret.
      std::set<Attribution> styles;
      // A caret at 4 takes the styles of character 3. A caret at 0, an expanded selection or none
      // at all clears the typing styles.
      if (r.selection && r.selection->isCollapsed()) {
        const auto node = textNode(c.document(), r.selection->extent.nodeId);
        const auto offset = textOffset(r.selection->extent);
        if (node && offset && *offset > 0) styles = node->text().attributionsAt(*offset - 1);
      }
      c.composer().setTypingStyles(std::move(styles));
    });
  }
  EditCommandPtr operator()(const ClearSelection&) const {
    return command([](EditContext& c, Editor&) {
      c.setSelection(std::nullopt, SelectionChangeType::clearSelection, SelectionReason::userInteraction);
    });
  }
  EditCommandPtr operator()(const CombineParagraphs& r) const {
    return command([r](EditContext& c, Editor&) {
      auto first = textNode(c.document(), r.firstNodeId);
      auto second = textNode(c.document(), r.secondNodeId);
      // Joining a node with itself would double its text and then remove it, hence the comparison.
      if (first && second && first != second) combine(c, first, second);
    });
  }
  EditCommandPtr operator()(const DeleteUpstreamAtBeginningOfNode& r) const {
    return command([r](EditContext& c, Editor&) { deleteUpstreamAtBeginning(c, r.nodeId); });
  }
  EditCommandPtr operator()(const SplitParagraph& r) const {
    return command([r](EditContext& c, Editor&) {
      if (auto node = nodeOf<ParagraphNode>(c.document(), r.nodeId)) {
        splitParagraph(c, node, r.splitOffset, r.newNodeId, r.replicateExistingMetadata, r.attributionsToExtend);
      }
    });
  }
  EditCommandPtr operator()(const SplitListItem& r) const {
    return command([r](EditContext& c, Editor&) {
      if (auto node = nodeOf<ListItemNode>(c.document(), r.nodeId)) splitListItem(c, node, r.splitOffset, r.newNodeId);
    });
  }
  EditCommandPtr operator()(const SplitTask& r) const {
    return command([r](EditContext& c, Editor&) {
      if (auto node = nodeOf<TaskNode>(c.document(), r.nodeId)) splitTask(c, node, r.splitOffset, r.newNodeId);
    });
  }
  EditCommandPtr operator()(const InsertNodeBefore& r) const {
    return command([r](EditContext& c, Editor&) { insertAfterIndex(c, c.document().indexOf(r.existingNodeId), false, r.newNode); });
  }
  EditCommandPtr operator()(const InsertNodeAfter& r) const {
    return command([r](EditContext& c, Editor&) { insertAfterIndex(c, c.document().indexOf(r.existingNodeId), true, r.newNode); });
  }
  EditCommandPtr operator()(const InsertNodeAtIndex& r) const {
    return command([r](EditContext& c, Editor&) {
      if (r.newNode) c.insertNode(r.index, r.newNode);
    });
  }
  EditCommandPtr operator()(const InsertNodeAtEnd& r) const {
    return command([r](EditContext& c, Editor&) {
      if (r.newNode) c.insertNode(c.document().size(), r.newNode);
    });
  }
  EditCommandPtr operator()(const ReplaceNode& r) const {
    return command([r](EditContext& c, Editor&) {
      if (r.newNode) c.replaceNode(r.existingNodeId, r.newNode);
    });
  }
  EditCommandPtr operator()(const DeleteNode& r) const {
    return command([r](EditContext& c, Editor&) {
      const auto node = c.document().nodeById(r.nodeId);
      // Unlike replacing, deleting respects the mark that a node may not be deleted.
      if (node && node->isDeletable()) c.removeNode(r.nodeId);
    });
  }
  EditCommandPtr operator()(const ChangeParagraphBlockType& r) const {
    return command([r](EditContext& c, Editor&) {
      const auto node = nodeOf<ParagraphNode>(c.document(), r.nodeId);
      if (!node) return;
      // Without a block type in the request, the key is simply dropped. The node is replaced only
      // if the metadata really differs, so setting the type it already has causes no edit.
      auto metadata = withoutKey(node->metadata(), metadata_keys::blockType);
      if (r.blockType) metadata.insert_or_assign(std::string(metadata_keys::blockType), *r.blockType);
      if (metadata != node->metadata()) c.replaceNode(r.nodeId, node->copyWithMetadata(std::move(metadata)));
    });
  }
  EditCommandPtr operator()(const ConvertParagraphToListItem& r) const {
    return command([r](EditContext& c, Editor&) {
      const auto node = nodeOf<ParagraphNode>(c.document(), r.nodeId);
      if (!node) return;
      // Being a list item is now expressed by the node's class, so the old block type is dropped;
      // id, text and other metadata carry over, at depth 0.
      c.replaceNode(r.nodeId, ListItemNode::make(node->id(), r.type, node->text(), 0,
                                                 withoutKey(node->metadata(), metadata_keys::blockType)));
    });
  }
  EditCommandPtr operator()(const ConvertListItemToParagraph& r) const {
    return command([r](EditContext& c, Editor&) {
      if (const auto node = nodeOf<ListItemNode>(c.document(), r.nodeId)) {
        // The metadata comes from the request and takes the place of the item's own.
        c.replaceNode(r.nodeId, toParagraph(*node, r.paragraphMetadata));
      }
    });
  }
  EditCommandPtr operator()(const ChangeListItemType& r) const {
    return command([r](EditContext& c, Editor&) {
      const auto node = nodeOf<ListItemNode>(c.document(), r.nodeId);
      if (node && node->type() != r.type) c.replaceNode(r.nodeId, node->copyWith(r.type, node->indent()));
    });
  }
  EditCommandPtr operator()(const IndentListItem& r) const {
    return command([r](EditContext& c, Editor&) {
      if (const auto node = nodeOf<ListItemNode>(c.document(), r.nodeId)) {
        c.replaceNode(r.nodeId, node->copyWith(node->type(), node->indent() + 1));
      }
    });
  }
  EditCommandPtr operator()(const UnindentListItem& r) const {
    return command([r](EditContext& c, Editor&) {
      const auto node = nodeOf<ListItemNode>(c.document(), r.nodeId);
      if (!node) return;
      // Depth 2 becomes 1, and an item at depth 0 leaves the list as a paragraph with the same id
      // and metadata.
      c.replaceNode(r.nodeId, node->indent() > 0 ? NodePtr(node->copyWith(node->type(), node->indent() - 1))
                                                 : toParagraph(*node, node->metadata()));
    });
  }
  EditCommandPtr operator()(const ToggleTextAttributions& r) const {
    return command([r](EditContext& c, Editor&) { toggleAttributions(c, r.selection, r.attributions); });
  }
  EditCommandPtr operator()(const ChangeParagraphAlignment& r) const {
    return command([r](EditContext& c, Editor&) {
      const auto node = nodeOf<ParagraphNode>(c.document(), r.nodeId);
      if (!node) return;
      auto metadata = node->metadata();
      metadata.insert_or_assign(std::string(metadata_keys::textAlign), r.alignment);
      if (metadata != node->metadata()) c.replaceNode(r.nodeId, node->copyWithMetadata(std::move(metadata)));
    });
  }
  EditCommandPtr operator()(const ChangeTaskCompletion& r) const {
    return command([r](EditContext& c, Editor&) {
      const auto node = nodeOf<TaskNode>(c.document(), r.nodeId);
      if (node && node->isComplete() != r.isComplete) {
        // Rebuilt with the same id, text and metadata, so only the completion state changes.
        c.replaceNode(r.nodeId, TaskNode::make(node->id(), node->text(), r.isComplete, node->metadata()));
      }
    });
  }
};

}  // namespace standard_commands_detail

// Only builds the command; the document stays unchanged until that command is executed.
EditCommandPtr standardRequestHandler(Editor&, const EditRequest& request) {
  return std::visit(standard_commands_detail::Visitor{}, request);
}

}  // namespace tk::editor

/*
 * Runs edits on a document and its selection, and keeps the history that undoes and redoes them.
 * `execute` takes a snapshot, lets the first handler that answers each request supply the command,
 * then runs the reactions, and finally records an undo step and tells the listeners. `_edit` is
 * the shared marker of a running edit: while it is set, further requests join that edit, and undo
 * and redo do nothing. Undo and redo swap whole snapshots through `restore`, without commands. The
 * clipboard methods build on `selectedText` and `execute`.
 */
#include "toolkit/editor/editor.hpp"

#include <algorithm>
#include <unordered_map>

#include "toolkit/channels/clipboard.hpp"
#include "toolkit/editor/block_node.hpp"
#include "toolkit/editor/text_node.hpp"

namespace tk::editor {

// The standard handler is there from the start, so handlers prepended later are asked before it
// and can take over a request.
Editor::Editor(std::shared_ptr<Document> document, std::shared_ptr<DocumentComposer> composer)
    : _document(std::move(document)), _composer(std::move(composer)), _handlers{standardRequestHandler} {}

void Editor::prependRequestHandlers(std::vector<EditRequestHandler> handlers) {
  // With the standard handler S in place, prepending {A, B} and then {C} gives the order C, A, B,
  // S.
  _handlers.insert(_handlers.begin(), std::make_move_iterator(handlers.begin()),
                   std::make_move_iterator(handlers.end()));
}

Editor::ListenerId Editor::addEditListener(EditListener listener) {
  const auto id = _nextListenerId++;
  // The shared pointer keeps a listener's function alive in the copy made by `tellListeners`, even
  // if it removes itself while it runs.
  _listeners.emplace_back(id, std::make_shared<EditListener>(std::move(listener)));
  return id;
}

void Editor::removeEditListener(ListenerId id) {
  std::erase_if(_listeners, [id](const auto& entry) { return entry.first == id; });
}

void Editor::tellListeners(const std::vector<EditEvent>& events) {
  // A listener may remove listeners while being told.
  const auto listeners = _listeners;
  for (const auto& entry : listeners) {
    // Looks in the live list, not the copy: a listener removed earlier in this round is skipped,
    // and one added during it first hears of the next call.
    const bool stillThere = std::any_of(_listeners.begin(), _listeners.end(),
                                        [&](const auto& other) { return other.first == entry.first; });
    if (stillThere) (*entry.second)(events);
  }
}

void Editor::runRequest(const EditRequest& request, EditContext& context) {
  for (std::size_t i = 0; i < _handlers.size(); ++i) {
    // The first handler to return a command ends the search; a request that none of them answers
    // has no effect.
    if (auto command = _handlers[i](*this, request)) {
      command->execute(context, *this);
      return;
    }
  }
}

void Editor::execute(std::vector<EditRequest> requests) {
  if (_edit != nullptr) {
    // A reaction's (or a command's) requests join the running edit.
    for (const auto& request : requests) runRequest(request, *_edit);
    // The outer call records the undo step and tells the listeners once, for these requests too.
    return;
  }
  // Copies the list of node pointers, not the nodes themselves, so a step shares the nodes that an
  // edit leaves alone.
  Snapshot before{_document->nodes(), _composer->selection()};
  std::vector<EditEvent> events;
  EditContext context(*_document, *_composer, events);
  _edit = &context;
  // Must be matched by a resume on each way out, the failing one included.
  _composer->selectionNotifier().pause();
  try {
    for (const auto& request : requests) runRequest(request, context);
    // Iterates over a copy, so a reaction added by a reaction does not disturb the loop and first
    // runs in the next edit.
    const auto reactions = _reactions;
    for (const auto& reaction : reactions) {
      // If the commands made 3 events and the first reaction adds 1, the second reaction sees 4;
      // the first is not run again.
      const auto seen = events;  // reactions may add events while reading them
      reaction(context, *this, seen);
    }
  } catch (...) {
    // A failing command leaves no half edit behind.
    _edit = nullptr;
    // Nodes and selection both come from `before`. The rethrow skips the code below, so the undo
    // and redo stacks stay as they were.
    _document->setNodes(before.nodes);
    _composer->setSelection(before.selection);
    _composer->selectionNotifier().resume();
    throw;
  }
  // Cleared before anyone is told, because `context` is a local: a listener that calls `execute`
  // must start an edit of its own, not join this finished one.
  _edit = nullptr;
  // An edit that only moves the selection adds no undo step and keeps the redo stack.
  const bool documentChanged =
      std::any_of(events.begin(), events.end(), [](const EditEvent& e) { return std::holds_alternative<DocumentChange>(e); });
  if (documentChanged) {
    _undoStack.push_back({std::move(before), {_document->nodes(), _composer->selection()}});
    _redoStack.clear();
    _document->notifyChanged();
  }
  _composer->selectionNotifier().resume();
  if (!events.empty()) tellListeners(events);
}

// Compares two snapshots by node id to make the events a listener needs. From [A, B, C] to [A, B2,
// D], where B2 has B's id, it reports C removed at 2, B changed at 1 and D inserted at 2. Removals
// come first and use indexes in `from`; the others use indexes in `to`.
void Editor::restore(const Snapshot& from, const Snapshot& to) {
  std::vector<EditEvent> events;
  std::unordered_map<std::string, const NodePtr*> fromById;
  for (const auto& node : from.nodes) fromById.emplace(node->id(), &node);
  std::unordered_map<std::string, std::size_t> toIndex;
  for (std::size_t i = 0; i < to.nodes.size(); ++i) toIndex.emplace(to.nodes[i]->id(), i);
  for (std::size_t i = 0; i < from.nodes.size(); ++i) {
    if (!toIndex.contains(from.nodes[i]->id())) {
      events.emplace_back(DocumentChange{.kind = DocumentChangeKind::nodeRemoved,
                                         .nodeId = from.nodes[i]->id(),
                                         .index = i,
                                         .removedNode = from.nodes[i]});
    }
  }
  for (std::size_t i = 0; i < to.nodes.size(); ++i) {
    const auto it = fromById.find(to.nodes[i]->id());
    if (it == fromById.end()) {
      events.emplace_back(DocumentChange{.kind = DocumentChangeKind::nodeInserted, .nodeId = to.nodes[i]->id(), .index = i});
    } else if (*it->second != to.nodes[i]) {
      // A different pointer under the same id counts as a change; contents are not compared.
      events.emplace_back(DocumentChange{.kind = DocumentChangeKind::nodeChanged, .nodeId = to.nodes[i]->id(), .index = i});
    }
  }
  events.emplace_back(SelectionChangeEvent{from.selection, to.selection, SelectionChangeType::alteredContent,
                                           SelectionReason::contentChange});
  // Nodes go in before the selection, so the selection set next refers to nodes the document
  // already holds. No commands or reactions run here, and no undo step is made.
  _document->setNodes(to.nodes);
  _composer->setSelection(to.selection);
  _document->notifyChanged();
  tellListeners(events);
}

void Editor::undo() {
  if (_edit != nullptr || _undoStack.empty()) return;
  // Moved off the stack first: `restore` keeps references to the step while listeners run, and
  // those may change the stack.
  auto step = std::move(_undoStack.back());
  _undoStack.pop_back();
  restore(step.after, step.before);
  _redoStack.push_back(std::move(step));
}

void Editor::redo() {
  if (_edit != nullptr || _redoStack.empty()) return;
  auto step = std::move(_redoStack.back());
  _redoStack.pop_back();
  restore(step.before, step.after);
  _undoStack.push_back(std::move(step));
}

namespace editor_detail {

// Builds the kind of selection that `copyContent` needs for this node. A position of the wrong
// kind falls back to offset 0 in text, and to the upstream or downstream edge of a block.
NodeSelection partOf(const DocumentNode& node, const NodePosition& from, const NodePosition& to) {
  if (dynamic_cast<const TextNode*>(&node) != nullptr) {
    const auto* a = std::get_if<TextNodePosition>(&from);
    const auto* b = std::get_if<TextNodePosition>(&to);
    return TextNodeSelection{a != nullptr ? a->offset : 0, b != nullptr ? b->offset : 0};
  }
  const auto* a = std::get_if<UpstreamDownstreamNodePosition>(&from);
  const auto* b = std::get_if<UpstreamDownstreamNodePosition>(&to);
  return UpstreamDownstreamNodeSelection{a != nullptr ? *a : UpstreamDownstreamNodePosition::upstream(),
                                         b != nullptr ? *b : UpstreamDownstreamNodePosition::downstream()};
}

}  // namespace editor_detail

std::optional<std::string> Editor::selectedText() const {
  const auto& selection = _composer->selection();
  if (!selection || selection->isCollapsed()) return std::nullopt;
  // The extent may lie before the base when the selection was made backwards; the loop below needs
  // document order.
  const bool forward = !_document->isBefore(selection->extent, selection->base);
  const auto& start = forward ? selection->base : selection->extent;
  const auto& end = forward ? selection->extent : selection->base;
  const auto first = _document->indexOf(start.nodeId);
  const auto last = _document->indexOf(end.nodeId);
  if (!first || !last) return std::nullopt;
  std::string out;
  bool any = false;
  for (std::size_t i = *first; i <= *last; ++i) {
    const auto& node = *_document->nodeAt(i);
    // Only the outer nodes are cut at the selection's ends; those between are taken whole. From
    // offset 2 in "Hello" to 3 in a following "World" gives "llo", LF, "Wor".
    const auto from = i == *first ? start.nodePosition : node.beginningPosition();
    const auto to = i == *last ? end.nodePosition : node.endPosition();
    const auto content = node.copyContent(editor_detail::partOf(node, from, to));
    // A node without content adds no line feed either, but one that copies an empty string still
    // counts and leaves an empty line.
    if (!content || !*content) continue;
    if (any) out += '\n';
    out += **content;
    any = true;
  }
  if (!any) return std::nullopt;
  return out;
}

Future<void> Editor::copy(const Clipboard& clipboard) {
  auto text = selectedText();
  if (text) co_await clipboard.setData(std::move(*text));
}

Future<void> Editor::cut(const Clipboard& clipboard) {
  auto text = selectedText();
  if (!text) co_return;
  // The text was read above, since nothing is left to read after this. Deleting before the wait
  // also means the editor is not touched once the coroutine resumes.
  execute(requests::DeleteContent{});
  co_await clipboard.setData(std::move(*text));
}

Future<void> Editor::paste(const Clipboard& clipboard) {
  // The editor may be gone by the time the clipboard answers, so members are used only through the
  // locked pointer. This needs an editor owned by a shared pointer; otherwise the lock fails and
  // nothing is pasted.
  const auto weak = weak_from_this();
  const auto text = co_await clipboard.getData();
  const auto self = weak.lock();
  if (!self || !text || text->empty()) co_return;
  self->execute(requests::InsertPlainText{*text});
}

}  // namespace tk::editor

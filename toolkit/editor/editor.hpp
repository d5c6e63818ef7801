#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/future.hpp"
#include "toolkit/editor/document.hpp"
#include "toolkit/editor/document_composer.hpp"
#include "toolkit/editor/edit_context.hpp"
#include "toolkit/editor/edit_event.hpp"
#include "toolkit/editor/edit_request.hpp"

namespace tk {
class Clipboard;
}

namespace tk::editor {

class Editor;

// Turns a request into a command, or answers nothing to pass it on.
using EditRequestHandler = std::function<EditCommandPtr(Editor&, const EditRequest&)>;
// Runs after the commands of every edit with its events so far; it may execute
// further requests, which join the same edit.
using EditReaction = std::function<void(EditContext&, Editor&, const std::vector<EditEvent>&)>;
// Told after every edit (undo and redo included) with all of its events.
using EditListener = std::function<void(const std::vector<EditEvent>&)>;

// Runs every change of a document and its selection. One `execute` with the
// requests its reactions add is one edit and one undo step (the document and the
// selection before and after it). Owned through a shared pointer; the document
// and composer it was given stay alive as long as it does.
class Editor : public std::enable_shared_from_this<Editor> {
 public:
  using ListenerId = std::uint64_t;

  Editor(std::shared_ptr<Document> document, std::shared_ptr<DocumentComposer> composer);
  static std::shared_ptr<Editor> create(std::shared_ptr<Document> document,
                                        std::shared_ptr<DocumentComposer> composer) {
    return std::make_shared<Editor>(std::move(document), std::move(composer));
  }

  Document& document() noexcept { return *_document; }
  DocumentComposer& composer() noexcept { return *_composer; }

  // Program handlers go in front of those already there, in the given order.
  void prependRequestHandlers(std::vector<EditRequestHandler> handlers);
  void addReaction(EditReaction reaction) { _reactions.push_back(std::move(reaction)); }
  ListenerId addEditListener(EditListener listener);
  void removeEditListener(ListenerId id);

  void execute(std::vector<EditRequest> requests);
  void execute(EditRequest request) { execute(std::vector<EditRequest>{std::move(request)}); }
  bool isInEdit() const noexcept { return _edit != nullptr; }

  bool canUndo() const noexcept { return !_undoStack.empty(); }
  bool canRedo() const noexcept { return !_redoStack.empty(); }
  void undo();
  void redo();

  // The plain text of the selection: text nodes give their selected text, block
  // nodes what they copy; nodes are joined with LF.
  std::optional<std::string> selectedText() const;
  Future<void> copy(const Clipboard& clipboard);
  Future<void> cut(const Clipboard& clipboard);
  // Inserts the clipboard's text at the selection (replacing an expanded one);
  // each further line becomes a new node.
  Future<void> paste(const Clipboard& clipboard);

 private:
  struct Snapshot {
    std::vector<NodePtr> nodes;
    std::optional<DocumentSelection> selection;
  };
  struct UndoStep {
    Snapshot before;
    Snapshot after;
  };

  void runRequest(const EditRequest& request, EditContext& context);
  void restore(const Snapshot& from, const Snapshot& to);
  void tellListeners(const std::vector<EditEvent>& events);

  std::shared_ptr<Document> _document;
  std::shared_ptr<DocumentComposer> _composer;
  std::vector<EditRequestHandler> _handlers;
  std::vector<EditReaction> _reactions;
  std::vector<std::pair<ListenerId, std::shared_ptr<EditListener>>> _listeners;
  ListenerId _nextListenerId = 1;
  EditContext* _edit = nullptr;  // the running edit
  std::vector<UndoStep> _undoStack;
  std::vector<UndoStep> _redoStack;
};

// The editor's own handler: every standard request becomes its command.
EditCommandPtr standardRequestHandler(Editor& editor, const EditRequest& request);

}  // namespace tk::editor

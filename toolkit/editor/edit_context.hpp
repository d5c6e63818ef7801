#pragma once

#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "toolkit/editor/document.hpp"
#include "toolkit/editor/document_composer.hpp"
#include "toolkit/editor/edit_event.hpp"
#include "toolkit/editor/text_node.hpp"

namespace tk::editor {

class Editor;

// What commands change the document and selection through: every change is
// applied at once and recorded as an event of the running edit.
class EditContext {
 public:
  EditContext(Document& document, DocumentComposer& composer, std::vector<EditEvent>& events)
      : _document(document), _composer(composer), _events(events) {}

  const Document& document() const noexcept { return _document; }
  DocumentComposer& composer() noexcept { return _composer; }
  const std::optional<DocumentSelection>& selection() const noexcept { return _composer.selection(); }
  const std::vector<EditEvent>& events() const noexcept { return _events; }

  void insertNode(std::size_t index, NodePtr node);
  void removeNode(const std::string& id);
  // The new node takes the old one's place. With the same id it is recorded as a
  // change of that node, else as a removal and an insertion.
  void replaceNode(const std::string& id, NodePtr node);
  // A text node's new text after an insertion or deletion at `offset`.
  void insertText(const TextNode& node, int offset, const AttributedText& piece);
  void deleteText(const TextNode& node, int start, int end);
  void changeAttributions(const TextNode& node, AttributedText text, int start, int end,
                          std::set<Attribution> attributions, bool added);
  void setSelection(std::optional<DocumentSelection> selection, SelectionChangeType changeType,
                    SelectionReason reason);

 private:
  Document& _document;
  DocumentComposer& _composer;
  std::vector<EditEvent>& _events;
};

// One step of an edit. Commands run in order inside one edit.
class EditCommand {
 public:
  virtual ~EditCommand() = default;
  virtual void execute(EditContext& context, Editor& editor) = 0;
};
using EditCommandPtr = std::unique_ptr<EditCommand>;

// Answers a request by doing nothing: a handler refuses a request with it.
class NoOpCommand final : public EditCommand {
 public:
  void execute(EditContext&, Editor&) override {}
};

}  // namespace tk::editor

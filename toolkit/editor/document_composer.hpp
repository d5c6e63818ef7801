#pragma once

#include <optional>
#include <set>

#include "toolkit/editor/attribution.hpp"
#include "toolkit/editor/document_selection.hpp"
#include "toolkit/editor/pausable_value_notifier.hpp"

namespace tk::editor {

// The user's selection in a document and the styles the next typed text takes.
// Changed through the editor's requests; during an edit the selection notifier
// is paused, so listeners hear the final selection once.
class DocumentComposer {
 public:
  DocumentComposer() = default;
  explicit DocumentComposer(std::optional<DocumentSelection> selection) : _selection(std::move(selection)) {}
  DocumentComposer(const DocumentComposer&) = delete;
  DocumentComposer& operator=(const DocumentComposer&) = delete;

  const std::optional<DocumentSelection>& selection() const noexcept { return _selection.value(); }
  PausableValueNotifier<std::optional<DocumentSelection>>& selectionNotifier() noexcept { return _selection; }
  void setSelection(std::optional<DocumentSelection> selection) { _selection.setValue(std::move(selection)); }

  const std::set<Attribution>& typingStyles() const noexcept { return _typingStyles; }
  void setTypingStyles(std::set<Attribution> styles) { _typingStyles = std::move(styles); }
  void clearTypingStyles() { _typingStyles.clear(); }

 private:
  PausableValueNotifier<std::optional<DocumentSelection>> _selection{std::nullopt};
  std::set<Attribution> _typingStyles;
};

}  // namespace tk::editor

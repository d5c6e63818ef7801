#pragma once

#include <memory>
#include <optional>

#include "toolkit/editor/component_builder.hpp"
#include "toolkit/editor/content_tap_delegate.hpp"
#include "toolkit/editor/document_layout.hpp"
#include "toolkit/editor/document_overlay.hpp"
#include "toolkit/editor/editor.hpp"
#include "toolkit/editor/software_keyboard_controller.hpp"
#include "toolkit/editor/stylesheet.hpp"
#include "toolkit/ui/focus/focus_node.hpp"
#include "toolkit/ui/key.hpp"
#include "toolkit/ui/stateful_widget.hpp"

namespace tk::editor {

struct DocumentEditorOptions {
  std::shared_ptr<Editor> editor;  // its document and composer are the ones shown
  // Reaches the layout; the editor makes its own when none is given.
  std::optional<GlobalKey<DocumentLayout>> layoutKey;
  FocusNode* focusNode = nullptr;                          // the editor's own when null
  SoftwareKeyboardController* keyboardController = nullptr;  // attached while the editor is shown
  // Asked in order for every node; empty: `defaultComponentBuilders`.
  ComponentBuilders componentBuilders;
  ContentTapDelegates contentTapHandlers;
  // Stacked over the components in order; none: `defaultDocumentOverlays`.
  std::optional<DocumentOverlayBuilders> overlays;
  Stylesheet stylesheet = Stylesheet::defaults();
};

// Shows an editor's document: each node through the first component builder
// that accepts it, styled by the stylesheet, with the overlays above. Taps place
// the caret (after the content tap delegates had their say); the keyboard's
// edits become the editor's requests (typed text, deletions, Return). Only the
// components whose view models changed are made again. It does not scroll: put
// it in a scroll view.
//
// The input method sees the text of the node holding the selection behind one
// invisible leading character, so that Backspace at the start of a node reaches
// the editor as a deletion.
class DocumentEditor final : public StatefulWidget {
 public:
  explicit DocumentEditor(DocumentEditorOptions options, Key key = {})
      : StatefulWidget(std::move(key)), _options(std::move(options)) {}
  const DocumentEditorOptions& options() const noexcept { return _options; }
  std::shared_ptr<StateBase> createState() const override;

 private:
  DocumentEditorOptions _options;
};

// The character the input method sees before a node's text.
inline constexpr std::string_view kImeLeadingCharacter = "\u200B";

}  // namespace tk::editor

#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_editor_surface.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_text_type.hpp"
#include "toolkit/async/change_notifier.hpp"
#include "toolkit/editor/editor.hpp"
#include "toolkit/editor/image_node.hpp"

namespace quorvel {

// What the editor screen's controls do to the document: block types, bold and
// underline on the selected words, alignment, and inserting blocks where the
// user was writing. Menus and sheets take the focus from the editor and may
// collapse or clear its selection, so the last caret and the last selected
// words are remembered and put back before acting. Every change is an edit
// request.
class SheetContentEditionDocumentOps {
 public:
  SheetContentEditionDocumentOps(std::shared_ptr<tk::editor::Editor> editor, SheetContentEditionEditorSurface surface);
  ~SheetContentEditionDocumentOps();
  SheetContentEditionDocumentOps(const SheetContentEditionDocumentOps&) = delete;
  SheetContentEditionDocumentOps& operator=(const SheetContentEditionDocumentOps&) = delete;

  // Set by the screen when it learns it; the keyboard needs it.
  std::optional<int> viewId;
  // The block chosen for section styling, before the caret's block.
  std::optional<std::string> sectionStyleTargetNodeId;

  // Text types ------------------------------------------------------------
  SheetContentEditionTextType getCurrentTextType() const;
  SheetContentEditionTextType getTextTypeForNode(const std::optional<std::string>& nodeId) const;
  // One request turning the target block into `type`; the caret goes to its
  // start. A new quote gives the keyboard to its body.
  void convertSelectionTo(SheetContentEditionTextType type);

  // The section target ----------------------------------------------------
  std::optional<std::string> selectedNodeId() const;
  void selectNodeForSectionStyle(const std::string& nodeId);
  void clearSectionStyleTarget() { sectionStyleTargetNodeId.reset(); }

  // Word styles -------------------------------------------------------------
  // Called as a finger touches a word-style button, before the tap may
  // collapse the selection.
  void captureSelectionForWordStyling();
  void toggleBold();
  void toggleUnderline();
  bool doesSelectionHaveAttributions(const std::set<tk::editor::Attribution>& styles);

  // Alignment (paragraphs only) --------------------------------------------
  std::string getParagraphAlignment(const std::optional<std::string>& nodeId) const;
  // left → center → right → left; justify → left.
  void cycleParagraphAlignment();
  void setParagraphAlignment(const std::string& alignment);

  // Insertion ---------------------------------------------------------------
  void attachInsertSelectionTracking();
  void detachInsertSelectionTracking();
  // The insertion point is the caret as it was when the insert menu opened.
  void captureSelectionForInsert();
  void clearPreservedInsertSelection() { _preservedInsertSelection.reset(); }
  const std::optional<tk::editor::DocumentSelection>& preservedInsertSelection() const noexcept {
    return _preservedInsertSelection;
  }
  void insertBlock(SheetContentEditionTextType type);
  void applyTypingBlockType(SheetContentEditionTextType type);
  void insertTable();
  void insertHorizontalRule();
  // Always leaves an empty paragraph right after the image; moves no caret.
  void insertImage(const std::string& storagePath, tk::editor::ImageNode::Size expectedSize);

  // The new block for a text type (a quote starts as "« »" with no author).
  static tk::editor::NodePtr newNodeForType(SheetContentEditionTextType type);

 private:
  std::optional<std::string> targetNodeId() const;
  std::optional<tk::editor::DocumentSelection> expandedWordStyleSelection();
  void restoreWordStyleSelection(const tk::editor::DocumentSelection& selection);
  void toggleAttributionsOnWordSelection(const std::set<tk::editor::Attribution>& styles);
  void onComposerSelectionChanged();
  void prepareForInsert();
  std::optional<std::string> insertAnchorNodeId() const;
  int positionInAnchor(const tk::editor::DocumentNode& anchor) const;
  std::vector<tk::editor::EditRequest> focusTextNodeRequests(const tk::editor::DocumentNode& node) const;
  void insertTextBlockAndFocus(const tk::editor::NodePtr& node);
  void insertBoxBlockNode(const tk::editor::NodePtr& block);
  void focusCurrentSelection();
  void focusTextNode(const std::string& nodeId, int offset);
  void scheduleCaretOnTextNode(const std::string& nodeId, int offset = 0);

  std::shared_ptr<tk::editor::Editor> _editor;
  SheetContentEditionEditorSurface _surface;
  std::optional<tk::editor::DocumentSelection> _lastCollapsedSelection;
  std::optional<tk::editor::DocumentSelection> _lastExpandedSelection;
  std::optional<tk::editor::DocumentSelection> _preservedInsertSelection;
  std::optional<tk::ChangeNotifier::ListenerId> _selectionTrackingListener;
};

}  // namespace quorvel

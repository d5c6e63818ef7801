#pragma once

#include <optional>
#include <string>

#include "toolkit/editor/document.hpp"
#include "toolkit/editor/document_selection.hpp"
#include "toolkit/ui/text_input/text_editing_controller.hpp"
#include "toolkit/ui/widgets/text_field.hpp"

// Between the editor and the input method: the editing state the input element
// shows for a selection, and the requests a change of that state stands for.
namespace tk::editor {
class Editor;
}

namespace tk::editor::detail {

// What the input element shows: with the selection inside one text node, the
// invisible leading character then the node's text (selection shifted by one);
// otherwise the leading character alone (a caret at a block) or followed by one
// stand-in character, selected, for an expanded selection.
struct ImeSnapshot {
  TextEditingValue value;
  std::optional<std::string> textNodeId;
};
ImeSnapshot imeSnapshotFor(const Document& document, const std::optional<DocumentSelection>& selection,
                           std::optional<TextNodeSelection> composing = std::nullopt);

// The edit between two editing states: [deleteStart, deleteEnd) of the old
// text (UTF-16 units) replaced by `inserted`.
struct ImeTextChange {
  int deleteStart = 0;
  int deleteEnd = 0;
  std::string inserted;
  bool textChanged() const { return deleteStart != deleteEnd || !inserted.empty(); }
};
// Anchored on the old selection first (typing over it, Backspace before a caret,
// a forward delete after it); otherwise the common prefix and suffix.
ImeTextChange diffImeValues(const TextEditingValue& before, const TextEditingValue& after);

// `value` with [start, end) of its text (UTF-16 units) replaced by `text`, the
// caret after it.
TextEditingValue replacedInValue(const TextEditingValue& value, int start, int end, std::string_view text);

// An edit the host made to a state it was `shown` before the editor changed
// (a toolbar action, an undo) and `current` reached it: typing or deleting at
// the caret is moved to the current caret; any other edit is dropped (none),
// since its offsets no longer say where it was meant.
std::optional<TextEditingValue> rebaseImeEdit(const ImeSnapshot& shown, const ImeSnapshot& current,
                                              const TextEditingValue& edited);

// Runs what the change from `before` to `after` stands for: text typed, text
// deleted, Return, Backspace at the start of a node, or a selection moved.
void applyImeEdit(Editor& editor, const ImeSnapshot& before, const TextEditingValue& after);

// The input method's composing range inside the snapshot's text node.
std::optional<TextNodeSelection> composingInNode(const ImeSnapshot& snapshot, const TextEditingValue& value);

}  // namespace tk::editor::detail

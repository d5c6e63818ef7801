/*
 * Translates between the document and the flat text value that the platform's input method edits.
 * `imeSnapshotFor` makes the value to show, `diffImeValues` finds what the host changed in it, and
 * `applyImeEdit` turns that change into requests for the editor. `rebaseImeEdit` carries an edit
 * made on one snapshot over to another. Offsets in the value count UTF-16 units and lie `kLead`
 * above the offsets in a text node, because a leading character comes first; each crossing between
 * the two must add or subtract it.
 */
#include "toolkit/editor/detail/ime_bridge.hpp"

#include <algorithm>

#include <unicode/unistr.h>

#include "toolkit/editor/block_node.hpp"
#include "toolkit/editor/document_editor.hpp"
#include "toolkit/editor/editor.hpp"
#include "toolkit/editor/text_node.hpp"

namespace tk::editor::detail {

namespace ime_bridge_detail {

constexpr int kLead = 1;  // UTF-16 units of the leading character
// Three bytes in UTF-8 but one UTF-16 unit, which the selection built in `imeSnapshotFor` relies
// on.
constexpr std::string_view kStandIn = "\uFFFC";

// Changes are measured in UTF-16 units, so UTF-8 text has to be converted before any offset is
// used on it. The result is a copy because the buffer belongs to the local `u`.
std::u16string toUtf16(std::string_view utf8) {
  const auto u = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  return std::u16string(reinterpret_cast<const char16_t*>(u.getBuffer()), static_cast<std::size_t>(u.length()));
}

std::string toUtf8(std::u16string_view utf16) {
  std::string out;
  // This constructor refers to the caller's characters without copying them, and `false` says that
  // they need not end in a null.
  icu::UnicodeString(false, reinterpret_cast<const UChar*>(utf16.data()), static_cast<int32_t>(utf16.size()))
      .toUTF8String(out);
  return out;
}

bool startsWith(std::u16string_view s, std::u16string_view p) { return s.substr(0, p.size()) == p; }
// The size check must come first: without it the unsigned subtraction would wrap for a short `s`.
bool endsWith(std::u16string_view s, std::u16string_view p) {
  return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}

const TextNodePosition* textAt(const DocumentPosition& p) { return p.textPosition(); }

// Typed text split at line feeds: the text before the first one, then the rest.
std::vector<std::string> lines(const std::string& text) {
  // "a\r\nb" gives "a" and "b", and a lone line feed gives two empty strings. Empty text gives one
  // empty string, so callers may use `front()` unchecked.
  std::vector<std::string> out;
  std::size_t from = 0;
  while (true) {
    const auto at = text.find('\n', from);
    auto line = text.substr(from, at == std::string::npos ? std::string::npos : at - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(std::move(line));
    if (at == std::string::npos) break;
    from = at + 1;
  }
  return out;
}

// The first line goes with `first` in one edit; each further line is its own
// Return and text, at wherever the caret went.
void runTyping(Editor& editor, std::vector<EditRequest> first, const DocumentPosition& at, const std::string& typed) {
  // For "ab\ncd\n" the parts are "ab", "cd" and "". The first call to `execute` inserts "ab" and a
  // newline, the second "cd" and a newline, and the empty last part needs none.
  const auto parts = lines(typed);
  if (!parts.front().empty()) first.emplace_back(requests::InsertText{at, parts.front()});
  if (parts.size() > 1) first.emplace_back(requests::InsertNewline{});
  if (!first.empty()) editor.execute(std::move(first));
  for (std::size_t i = 1; i < parts.size(); ++i) {
    // Read again in each round, because the newline before it has moved the caret to a place not
    // known in advance.
    const auto& selection = editor.composer().selection();
    if (!selection) return;
    std::vector<EditRequest> next;
    if (!parts[i].empty()) next.emplace_back(requests::InsertText{selection->extent, parts[i]});
    if (i + 1 < parts.size()) next.emplace_back(requests::InsertNewline{});
    if (!next.empty()) editor.execute(std::move(next));
  }
}

}  // namespace ime_bridge_detail

ImeSnapshot imeSnapshotFor(const Document& document, const std::optional<DocumentSelection>& selection,
                           std::optional<TextNodeSelection> composing) {
  using namespace ime_bridge_detail;
  ImeSnapshot snapshot;
  snapshot.value.text = std::string(kImeLeadingCharacter);
  snapshot.value.selection = TextSelection::collapsed(kLead);
  if (!selection) return snapshot;
  const auto* base = textAt(selection->base);
  const auto* extent = textAt(selection->extent);
  if (selection->base.nodeId == selection->extent.nodeId && base != nullptr && extent != nullptr) {
    // A missing node or one that is not text falls through to the cases below.
    if (auto node = std::dynamic_pointer_cast<const TextNode>(document.nodeById(selection->extent.nodeId))) {
      const int length = node->text().length();
      snapshot.textNodeId = node->id();
      snapshot.value.text += node->text().text();
      // Clamped before the shift: in a text of length 5, offsets 2 and 9 become 3 and 6.
      snapshot.value.selection = {std::clamp(base->offset, 0, length) + kLead,
                                  std::clamp(extent->offset, 0, length) + kLead};
      if (composing) {
        snapshot.value.composing = {std::clamp(composing->baseOffset, 0, length) + kLead,
                                    std::clamp(composing->extentOffset, 0, length) + kLead};
      }
      return snapshot;
    }
  }
  if (!selection->isCollapsed()) {
    snapshot.value.text += kStandIn;
    snapshot.value.selection = {kLead, kLead + 1};
  }
  return snapshot;
}

// Describes the change as a range deleted from the old text and the text put in its place. The old
// selection is tried first, since repeated letters make the texts alone ambiguous; comparing both
// ends is the fallback.
ImeTextChange diffImeValues(const TextEditingValue& before, const TextEditingValue& after) {
  using namespace ime_bridge_detail;
  const auto old16 = toUtf16(before.text);
  const auto new16 = toUtf16(after.text);
  const int oldLength = static_cast<int>(old16.size());
  const int newLength = static_cast<int>(new16.size());
  auto change = [&](int start, int end, int insertedFrom, int insertedTo) {
    const auto inserted = std::u16string_view(new16).substr(static_cast<std::size_t>(insertedFrom),
                                                            static_cast<std::size_t>(insertedTo - insertedFrom));
    return ImeTextChange{start, end, toUtf8(inserted)};
  };
  // Equal texts give an empty change even if the selections differ; `applyImeEdit` handles that
  // case as a move of the selection.
  if (old16 == new16) return {};
  const std::u16string_view o(old16);
  const std::u16string_view n(new16);

  if (before.selection.isValid()) {
    const int a = std::clamp(before.selection.start(), 0, oldLength);
    const int b = std::clamp(before.selection.end(), 0, oldLength);
    const auto head = o.substr(0, static_cast<std::size_t>(a));
    const auto tail = o.substr(static_cast<std::size_t>(b));
    // Typed over the selection (or at the caret).
    if (newLength >= a + static_cast<int>(tail.size()) && startsWith(n, head) && endsWith(n, tail)) {
      // Typing "a" into "aaa" with the caret at 1 gives an insertion at 1, where a plain
      // comparison from the front would put it at 3.
      return change(a, b, a, newLength - static_cast<int>(tail.size()));
    }
    const int removed = oldLength - newLength;
    if (a == b && removed > 0) {
      // Backspace: the units before the caret went.
      if (a >= removed && startsWith(n, o.substr(0, static_cast<std::size_t>(a - removed))) &&
          endsWith(n, o.substr(static_cast<std::size_t>(a)))) {
        // Going from "aaa" to "aa" with the caret at 2 deletes units 1 to 2, where the fallback
        // would delete 2 to 3. If a forward delete fits as well, this reading wins because it is
        // tried first.
        return {a - removed, a, {}};
      }
      // Forward delete: the units after it.
      if (a + removed <= oldLength && startsWith(n, head) &&
          endsWith(n, o.substr(static_cast<std::size_t>(a + removed)))) {
        // Going from "abc" to "ac" with the caret at 1 deletes units 1 to 2.
        return {a, a + removed, {}};
      }
    }
  }
  // Covers changes away from the caret, such as a correction of "teh cat" to "the cat" with the
  // caret at the end: the common prefix is 1 and the suffix 4, so units 1 to 3 are replaced by
  // "he".
  int prefix = 0;
  auto at = [](std::u16string_view s, int i) { return s[static_cast<std::size_t>(i)]; };
  while (prefix < oldLength && prefix < newLength && at(o, prefix) == at(n, prefix)) ++prefix;
  int suffix = 0;
  // The suffix may not reach into the prefix, or the same units would count twice. From "aa" to
  // "aaa" the prefix takes 2, leaving no suffix and an insertion of one "a" at 2.
  while (suffix < oldLength - prefix && suffix < newLength - prefix &&
         at(o, oldLength - 1 - suffix) == at(n, newLength - 1 - suffix)) {
    ++suffix;
  }
  return change(prefix, oldLength - suffix, prefix, newLength - suffix);
}

TextEditingValue replacedInValue(const TextEditingValue& value, int start, int end, std::string_view text) {
  using namespace ime_bridge_detail;
  auto u = toUtf16(value.text);
  const auto piece = toUtf16(text);
  const int length = static_cast<int>(u.size());
  start = std::clamp(start, 0, length);
  // An end before the start is raised to it, so the range is empty rather than negative.
  end = std::clamp(end, start, length);
  u.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), piece);
  const int caret = start + static_cast<int>(piece.size());
  // The caret goes behind the new text and any composing range is dropped. Replacing 1 to 3 of
  // "abcd" with "X" gives "aXd" and a caret at 2.
  return {toUtf8(u), TextSelection::collapsed(caret), {}};
}

std::optional<TextEditingValue> rebaseImeEdit(const ImeSnapshot& shown, const ImeSnapshot& current,
                                              const TextEditingValue& edited) {
  const auto change = diffImeValues(shown.value, edited);
  const auto& was = shown.value.selection;
  // Only a change that ends at a collapsed caret can be carried over, as its place is then known
  // relative to that caret. Other edits give no result.
  if (!change.textChanged() || !was.isValid() || !was.isCollapsed() || change.deleteEnd != was.end()) {
    return std::nullopt;
  }
  const auto& now = current.value.selection;
  if (!now.isValid()) return std::nullopt;
  int start = now.start();
  const int end = now.end();
  // A deletion before the caret deletes as much before the current caret; a
  // selection there goes instead.
  if (start == end) start = std::max(0, start - (change.deleteEnd - change.deleteStart));
  // If the host deleted 3 to 4 at a caret of 4 and the caret is now at 7, units 6 to 7 go. With 2
  // to 5 selected now, exactly that range is replaced.
  return replacedInValue(current.value, start, end, change.inserted);
}

std::optional<TextNodeSelection> composingInNode(const ImeSnapshot& snapshot, const TextEditingValue& value) {
  using namespace ime_bridge_detail;
  // Without a text node there are no node offsets to give, and an empty composing range counts as
  // none.
  if (!snapshot.textNodeId || !value.composing.isValid() || value.composing.isCollapsed()) return std::nullopt;
  // A range of {1, 4} becomes {0, 3}; one that starts on the leading character also starts at 0
  // instead of -1.
  return TextNodeSelection{std::max(0, value.composing.baseOffset - kLead),
                           std::max(0, value.composing.extentOffset - kLead)};
}

// `before` must be the snapshot that `after` was edited from, or the difference between them means
// nothing. With a text node in the snapshot its offsets are mapped into that node; otherwise the
// editor's current selection decides what is changed.
void applyImeEdit(Editor& editor, const ImeSnapshot& before, const TextEditingValue& after) {
  using namespace ime_bridge_detail;
  const auto change = diffImeValues(before.value, after);
  const auto& selection = editor.composer().selection();

  if (before.textNodeId) {
    const std::string& nodeId = *before.textNodeId;
    const auto node = std::dynamic_pointer_cast<const TextNode>(editor.document().nodeById(nodeId));
    // The edit belongs to the node the host was shown, wherever the selection is now; if that node
    // is gone, the edit is dropped.
    if (!node) return;
    if (!change.textChanged()) {
      if (!after.selection.isValid()) return;
      // The host's offsets are clamped to the node: a selection past its end is its end.
      const int length = node->text().length();
      auto inNode = [length](int imeOffset) { return std::clamp(imeOffset - kLead, 0, length); };
      const auto moved = DocumentSelection{DocumentPosition::text(nodeId, inNode(after.selection.baseOffset)),
                                           DocumentPosition::text(nodeId, inNode(after.selection.extentOffset))};
      // A selection the editor already has starts no edit, so the host repeating it back tells no
      // listener.
      if (selection && *selection == moved) return;
      editor.execute(requests::ChangeSelection{
          moved, moved.isCollapsed() ? SelectionChangeType::placeCaret : SelectionChangeType::expandSelection,
          SelectionReason::userInteraction});
      return;
    }
    if (change.deleteStart < kLead && change.inserted.empty()) {
      // The leading character went: Backspace at the start of the node.
      std::vector<EditRequest> run;
      // The deletion also took text after the leading character: a range of 0 to 3 covers node
      // offsets 0 to 2. That text goes first, and the same `execute` call then handles the start
      // of the node, so both form one edit.
      if (change.deleteEnd > kLead) {
        const int end = std::min(change.deleteEnd - kLead, node->text().length());
        run.emplace_back(requests::ChangeSelection{
            DocumentSelection{DocumentPosition::text(nodeId, 0), DocumentPosition::text(nodeId, end)},
            SelectionChangeType::expandSelection, SelectionReason::userInteraction});
        run.emplace_back(requests::DeleteContent{});
      }
      run.emplace_back(requests::DeleteUpstreamAtBeginningOfNode{nodeId});
      editor.execute(std::move(run));
      return;
    }
    // Clamped too: the node may have changed since the host was shown its text.
    const int length = node->text().length();
    // Raising both ends to `kLead` spares the leading character. Replacing 0 to 3 with "x" becomes
    // node offsets 0 to 2 replaced with "x".
    const int start = std::min(std::max(change.deleteStart, kLead) - kLead, length);
    const int end = std::min(std::max(change.deleteEnd, kLead) - kLead, length);
    std::vector<EditRequest> run;
    if (start < end) {
      // `DeleteContent` names no range of its own, so the range is selected first.
      run.emplace_back(requests::ChangeSelection{
          DocumentSelection{DocumentPosition::text(nodeId, start), DocumentPosition::text(nodeId, end)},
          SelectionChangeType::expandSelection, SelectionReason::userInteraction});
      run.emplace_back(requests::DeleteContent{});
    }
    // `start` was worked out before the deletion but still fits, because everything deleted lies
    // after it.
    runTyping(editor, std::move(run), DocumentPosition::text(nodeId, start), change.inserted);
    return;
  }

  // A caret at a block, or a selection over several nodes.
  if (!change.textChanged() || !selection) return;
  // The snapshot's offsets match nothing in the document here, so the change tells only what kind
  // of edit it was and which text was typed.
  std::vector<EditRequest> run;
  // A copy, since `selection` refers to the composer's own value, which changes as the requests
  // run.
  DocumentPosition at = selection->extent;
  if (!selection->isCollapsed()) {
    // Text goes to the earlier end in document order, whichever way the selection was made; the
    // deleted content lies after it.
    at = editor.document().isBefore(selection->extent, selection->base) ? selection->extent : selection->base;
    run.emplace_back(requests::DeleteContent{});
  } else if (change.deleteStart < kLead && change.inserted.empty()) {
    // Backspace at a block: the block goes.
    const auto node = editor.document().nodeById(selection->extent.nodeId);
    if (!node) return;
    run.emplace_back(requests::ChangeSelection{
        DocumentSelection{DocumentPosition{node->id(), node->beginningPosition()},
                          DocumentPosition{node->id(), node->endPosition()}},
        SelectionChangeType::expandSelection, SelectionReason::userInteraction});
    run.emplace_back(requests::DeleteContent{});
  }
  // With nothing typed this runs just the requests gathered above, and with none of those either
  // it starts no edit.
  runTyping(editor, std::move(run), at, change.inserted);
}

}  // namespace tk::editor::detail

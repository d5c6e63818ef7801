/*
 * Checks the path from a host keyboard's editing state to editor requests. The plain tests hand
 * two states to the diff, or three to the rebase, and compare the result. The fixture tests take a
 * snapshot of a real editor's selection as input element text, change that state the way a host
 * would, apply it, and read back the requests, node texts or selection. Offsets in the input text
 * are UTF-16 units and sit one above the node's own, because of the leading character.
 */
#include "toolkit/editor/detail/ime_bridge.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "toolkit/editor/editor.hpp"
#include "toolkit/editor/horizontal_rule_node.hpp"
#include "toolkit/editor/paragraph_node.hpp"
#include "toolkit/editor/test/view_test_support.hpp"

using namespace tk::editor;
using ::testing::ElementsAreArray;
using tk::editor::view_test::requestName;
using tk::editor::view_test::texts;

namespace {

const std::string Z = "\u200B";  // the input element's leading character

// Selections count units, not bytes: the leading character is one unit though it takes three bytes
// in UTF-8, so the caret after Z + "abc" is 4.
struct DiffCase {
  const char* name;
  tk::TextEditingValue before;
  tk::TextEditingValue after;
  detail::ImeTextChange expected;
};

TEST(ImeDiff, FindsTheEditAroundTheOldSelection) {
  // The autocorrect row, traced: both texts share the leading character and "t", so the edit
  // starts at 2; the old text up to the old caret at 4 goes, and "he " comes in, ending at the new
  // caret, 5. A surrogate pair is two units, so one backspace removes [2, 4). A move of the
  // selection alone gives an empty edit at 0.
  const std::vector<DiffCase> cases = {
      {"typed at the caret", {Z + "abc", {4, 4}, {}}, {Z + "abcd", {5, 5}, {}}, {4, 4, "d"}},
      {"typed over a selection", {Z + "abc", {1, 3}, {}}, {Z + "Xc", {2, 2}, {}}, {1, 3, "X"}},
      // The prefix alone would say the second "a" went; the caret says the first.
      {"backspace between equal letters", {Z + "aab", {2, 2}, {}}, {Z + "ab", {1, 1}, {}}, {1, 2, ""}},
      {"forward delete", {Z + "aab", {1, 1}, {}}, {Z + "ab", {1, 1}, {}}, {1, 2, ""}},
      {"backspace over the leading character", {Z + "abc", {1, 1}, {}}, {"abc", {0, 0}, {}}, {0, 1, ""}},
      {"backspace over a surrogate pair", {Z + "a\U0001F600", {4, 4}, {}}, {Z + "a", {2, 2}, {}}, {2, 4, ""}},
      {"autocorrect before the caret", {Z + "teh", {4, 4}, {}}, {Z + "the ", {5, 5}, {}}, {2, 4, "he "}},
      {"selection only", {Z + "abc", {4, 4}, {}}, {Z + "abc", {2, 2}, {}}, {0, 0, ""}},
  };
  for (const auto& c : cases) {
    const auto got = detail::diffImeValues(c.before, c.after);
    EXPECT_EQ(got.deleteStart, c.expected.deleteStart) << c.name;
    EXPECT_EQ(got.deleteEnd, c.expected.deleteEnd) << c.name;
    EXPECT_EQ(got.inserted, c.expected.inserted) << c.name;
  }
}

// An editor over "Hello" / "World" / a rule / "End" that records the requests
// it is asked to run, edit by edit.
class ImeEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    editor = Editor::create(std::make_shared<Document>(std::vector<NodePtr>{
                                ParagraphNode::make("p1", AttributedText("Hello")),
                                ParagraphNode::make("p2", AttributedText("World")),
                                HorizontalRuleNode::make("hr"),
                                ParagraphNode::make("p3", AttributedText("End"))}),
                            std::make_shared<DocumentComposer>());
    // Prepended, so it sees a request ahead of the handlers that do the work. Returning null makes
    // no command and lets the request go on to them; the node texts compared below depend on that.
    editor->prependRequestHandlers({[this](Editor&, const EditRequest& r) -> EditCommandPtr {
      seen.push_back(requestName(r));
      return nullptr;
    }});
    // Counts notifications, not requests: a keyboard edit that runs three requests must still add
    // one.
    editor->addEditListener([this](const std::vector<EditEvent>&) { ++edits; });
  }

  void select(DocumentSelection selection) {
    editor->composer().setSelection(std::move(selection));
  }
  // Runs the change `edit` makes to the input element's state for the selection.
  void edit(const std::function<tk::TextEditingValue(tk::TextEditingValue)>& change) {
    // The snapshot follows the current selection, so select() has to come first. The records are
    // cleared here so that they cover this edit alone.
    const auto snapshot = detail::imeSnapshotFor(editor->document(), editor->composer().selection());
    seen.clear();
    edits = 0;
    detail::applyImeEdit(*editor, snapshot, change(snapshot.value));
  }
  // Builds the state a host sends after replacing units [start, end) and leaving the caret behind
  // the new text. On "Hello", replace(3, 4, "") keeps Z + "He", drops one "l" and adds "lo", with
  // the caret at 3.
  static std::function<tk::TextEditingValue(tk::TextEditingValue)> replace(int start, int end, std::string text) {
    return [=](tk::TextEditingValue v) {
      // ASCII node text: one byte per unit after the leading character.
      const auto body = v.text.substr(Z.size());
      // Unit 0 is the leading character, so an edit starting there drops it: replace(0, 1, "") on
      // "World" gives the bare "World" with the caret at 0.
      const auto head = start == 0 ? std::string() : Z + body.substr(0, static_cast<std::size_t>(start - 1));
      const auto tail = end == 0 ? v.text : body.substr(static_cast<std::size_t>(end - 1));
      v.text = head + text + tail;
      const int caret = start + static_cast<int>(text.size());
      v.selection = {caret, caret};
      return v;
    };
  }

  std::shared_ptr<Editor> editor;
  std::vector<std::string> seen;
  int edits = 0;
};

TEST_F(ImeEditTest, EachKeyboardEditBecomesItsRequests) {
  struct Case {
    const char* name;
    DocumentSelection selection;
    int start, end;  // in the input element's text (1 = the node's start)
    std::string typed;
    std::vector<std::string> requests;
    std::vector<std::string> texts;
  };
  const auto caret = [](const char* id, int offset) {
    return DocumentSelection::collapsed(DocumentPosition::text(id, offset));
  };
  // Backspace inside a node first selects the range to go and then deletes it. A Backspace that
  // takes just the leading character has no text to delete and means joining the node with the one
  // above, hence "HelloWorld".
  const std::vector<Case> cases = {
      {"typed letter", caret("p1", 5), 6, 6, "!", {"InsertText(!)"}, {"Hello!", "World", "[hr]", "End"}},
      {"Return", caret("p1", 5), 6, 6, "\n", {"InsertNewline"}, {"Hello", "", "World", "[hr]", "End"}},
      {"Backspace inside a node", caret("p1", 3), 3, 4, "", {"ChangeSelection", "DeleteContent"},
       {"Helo", "World", "[hr]", "End"}},
      {"Backspace at a node's start", caret("p2", 0), 0, 1, "", {"DeleteUpstreamAtBeginningOfNode(p2)"},
       {"HelloWorld", "[hr]", "End"}},
      {"typed over a selection", {DocumentPosition::text("p1", 1), DocumentPosition::text("p1", 3)}, 2, 4, "X",
       {"ChangeSelection", "DeleteContent", "InsertText(X)"}, {"HXlo", "World", "[hr]", "End"}},
  };
  for (const auto& c : cases) {
    // The fixture has been set up once already; doing it again gives each row a fresh document,
    // since the row before has changed its own.
    SetUp();
    select(c.selection);
    edit(replace(c.start, c.end, c.typed));
    EXPECT_THAT(seen, ElementsAreArray(c.requests)) << c.name;
    EXPECT_THAT(texts(editor->document()), ElementsAreArray(c.texts)) << c.name;
    EXPECT_EQ(edits, 1) << c.name << ": one edit, one undo step";
  }
}

TEST_F(ImeEditTest, TypingOverASelectionOfSeveralNodesDeletesThenInsertsAtItsStart) {
  select({DocumentPosition::text("p2", 2), DocumentPosition::text("p1", 3)});  // backwards
  const auto snapshot = detail::imeSnapshotFor(editor->document(), editor->composer().selection());
  // This selection over two nodes is shown to the host as one U+FFFC after the leading character,
  // not as the selected text.
  EXPECT_EQ(snapshot.value.text, Z + "\uFFFC");
  // The host replaces that single character with "X". The direction of the selection makes no
  // difference: "Hel" of p1 and "rld" of p2 close up around the "X".
  edit([](tk::TextEditingValue v) {
    v.text = Z + "X";
    v.selection = {2, 2};
    return v;
  });
  EXPECT_THAT(seen, ElementsAreArray({"DeleteContent", "InsertText(X)"}));
  EXPECT_THAT(texts(editor->document()), ElementsAreArray({"HelXrld", "[hr]", "End"}));
}

TEST_F(ImeEditTest, BackspaceAtARuleDeletesTheRule) {
  select(DocumentSelection::collapsed(DocumentPosition::downstream("hr")));
  // A rule has no text to lose, so Backspace arrives as a state with the leading character gone
  // too. The paragraphs around the rule stay separate.
  edit([](tk::TextEditingValue v) {
    v.text.clear();
    v.selection = {0, 0};
    return v;
  });
  EXPECT_THAT(texts(editor->document()), ElementsAreArray({"Hello", "World", "End"}));
}

TEST_F(ImeEditTest, ASelectionMoveChangesOnlyTheSelection) {
  select(DocumentSelection::collapsed(DocumentPosition::text("p1", 5)));
  edit([](tk::TextEditingValue v) {
    // Units 2 and 4, less the leading one, are node offsets 1 and 3. The text is unchanged, so no
    // content request runs and there is nothing to undo.
    v.selection = {2, 4};
    return v;
  });
  EXPECT_THAT(seen, ElementsAreArray({"ChangeSelection"}));
  EXPECT_EQ(*editor->composer().selection(),
            (DocumentSelection{DocumentPosition::text("p1", 1), DocumentPosition::text("p1", 3)}));
  EXPECT_FALSE(editor->canUndo());
}

TEST_F(ImeEditTest, AHostSelectionPastTheTextIsClampedToTheNode) {
  select(DocumentSelection::collapsed(DocumentPosition::text("p1", 2)));
  edit([](tk::TextEditingValue v) {
    // Unit 3 maps to offset 2 as usual; 400 is far past the five letters and ends up at offset 5,
    // the node's end.
    v.selection = {3, 400};
    return v;
  });
  EXPECT_EQ(*editor->composer().selection(),
            (DocumentSelection{DocumentPosition::text("p1", 2), DocumentPosition::text("p1", 5)}));
}

TEST(ImeRebase, AnEditOfAnOlderStateMovesToTheCaretOrIsDropped) {
  // The host was shown "Hello" with the caret at 5; meanwhile the editor made it
  // "Hi Hello" with the caret at 8 (and, in one case, "Hi" selected).
  const detail::ImeSnapshot shown{{Z + "Hello", {6, 6}, {}}, "p1"};
  const detail::ImeSnapshot moved{{Z + "Hi Hello", {9, 9}, {}}, "p1"};
  const detail::ImeSnapshot selected{{Z + "Hi Hello", {1, 3}, {}}, "p1"};
  struct Case {
    const char* name;
    // Refers to the locals above, which have to outlive the table.
    const detail::ImeSnapshot& current;
    tk::TextEditingValue edited;
    std::optional<std::string> expected;
  };
  // The edit is measured against the shown state and replayed on the current one: a "!" typed at
  // the old caret lands at the new caret, or replaces "Hi" when that is selected. "Jello" changes
  // the first letter, away from the caret at the end, so it cannot be carried over; a bare
  // selection move is dropped as well.
  const std::vector<Case> cases = {
      {"typed at the caret", moved, {Z + "Hello!", {7, 7}, {}}, Z + "Hi Hello!"},
      {"backspace at the caret", moved, {Z + "Hell", {5, 5}, {}}, Z + "Hi Hell"},
      {"typed over a selection made since", selected, {Z + "Hello!", {7, 7}, {}}, Z + "! Hello"},
      {"an edit away from the caret", moved, {Z + "Jello", {2, 2}, {}}, std::nullopt},
      {"a selection move", moved, {Z + "Hello", {2, 2}, {}}, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = detail::rebaseImeEdit(shown, c.current, c.edited);
    // A mismatch ends the test here, so expected is dereferenced below only when it holds a value.
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.name;
    if (got) EXPECT_EQ(got->text, *c.expected) << c.name;
  }
}

TEST_F(ImeEditTest, PastedLinesBecomeTextAndReturnsAtTheMovingCaret) {
  select(DocumentSelection::collapsed(DocumentPosition::text("p1", 5)));
  // The text is cut at the line break: " a" goes in at offset 5, the Return splits the node at 7,
  // and "b" goes to the start of the new node. Inserting at a fixed offset would put "b" back into
  // p1.
  edit(replace(6, 6, " a\nb"));
  EXPECT_THAT(seen, ElementsAreArray({"InsertText( a)", "InsertNewline", "InsertText(b)"}));
  EXPECT_THAT(texts(editor->document()), ElementsAreArray({"Hello a", "b", "World", "[hr]", "End"}));
}

}  // namespace

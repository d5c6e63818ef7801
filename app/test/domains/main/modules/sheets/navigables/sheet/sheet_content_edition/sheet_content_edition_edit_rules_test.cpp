// The editor's own rules: read-only maths blocks, Return in headings, the
// editor kept off while a quote field or a table cell has the keyboard, and
// the selection corrected after every edit.
#include <gtest/gtest.h>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_node_rules.hpp"
#include "app/test/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_test_support.hpp"

namespace quorvel {
namespace {

using namespace testing;  // NOLINT(google-build-using-namespace)
namespace requests = tk::editor::requests;

// A dollar sign is enough on its own, a backslash needs a letter after it, and a caret or
// underscore needs a character tight against both sides. So "H2O_2" matches, while "a ^ b" fails
// on its spaces. "snake_case" matches too, so an ordinary paragraph holding such a word falls
// under the maths rules.
TEST(SheetContentEditionMaths, TextsThatCountAsMathematics) {
  const std::vector<std::pair<std::string, bool>> cases{
      {"5$", true},         {"\\alpha", true}, {"x^2", true},   {"H2O_2", true}, {"snake_case", true},
      {"_x", false},        {"a ^ b", false},  {"", false},     {"plain words", false},
      {"ends with \\", false}, {"\\1", false},  {"é_", false},
  };
  for (const auto& [text, math] : cases) {
    EXPECT_EQ(sheetContentEditionTextContainsMath(text), math) << text;
  }
}

class SheetContentEditionReadOnlyBlocks : public EditionEditorFixture {};

// The text alone makes the block read-only: "E = mc^2" has a caret sign between two characters.
// One document serves the whole loop, so an edit that slipped through would also show in the
// passes after it.
TEST_F(SheetContentEditionReadOnlyBlocks, TypingReturnAndDeletingAtAMathsBlockChangeNothing) {
  open({para("a", "hello"), para("m", "E = mc^2"), para("b", "world")});
  const std::vector<std::pair<std::string, std::vector<ed::EditRequest>>> edits{
      {"type", {requests::InsertText{ed::DocumentPosition::text("m", 2), "x"}}},
      {"return", {requests::InsertNewline{}}},
      {"delete", {requests::DeleteContent{}}},
      {"paste", {requests::InsertPlainText{"one\ntwo"}}},
  };
  for (const auto& [name, edit] : edits) {
    // The caret cannot rest there: the selection is put straight into the block.
    editor->composer().setSelection(range("m", 0, 4));
    editor->execute(edit);
    EXPECT_EQ(shape(), (std::vector<std::string>{"p:hello", "p:E = mc^2", "p:world"})) << name;
  }
}

TEST_F(SheetContentEditionReadOnlyBlocks, ACaretPlacedInMathsGoesToTheNextEditableBlockElseThePreviousElseStays) {
  struct Case {
    std::string name;
    std::vector<ed::NodePtr> nodes;
    std::optional<std::string> expected;  // none: the caret stays in "m"
  };
  // In the first case the search passes over the quote and the rule, which cannot hold the caret,
  // and stops at "b". In the second, "\beta" is maths as well, so the search turns back to "a". In
  // the third the quote is the sole other block, so the caret stays.
  const std::vector<Case> cases{
      {"next", {para("a", "before"), para("m", "$x$"), quote("q"), rule("r"), para("b", "after")}, "b"},
      {"previous", {para("a", "before"), para("m", "$x$"), para("m2", "\\beta")}, "a"},
      {"none", {para("m", "$x$"), quote("q")}, std::nullopt},
  };
  for (const auto& c : cases) {
    open(c.nodes);
    select(caret("m", 1));
    ASSERT_TRUE(selection()) << c.name;
    EXPECT_EQ(caretNode(), c.expected.value_or("m")) << c.name;
    // The caret lands at the start even when it moves backwards: 0 in "a", not 6 at the end of
    // "before".
    if (c.expected) EXPECT_EQ(caretOffset(), 0) << c.name;
  }
}

class SheetContentEditionHeadingReturn : public EditionEditorFixture {};

TEST_F(SheetContentEditionHeadingReturn, ReturnInAHeadingOfLevelOneToFourStartsAPlainParagraph) {
  for (const auto* level : {"header1", "header2", "header3", "header4"}) {
    // Offset 5 is the end of "Title" and leaves an empty paragraph; offset 2 cuts it into "Ti" and
    // "tle". In both, the new block drops the heading type.
    for (const auto& [offset, before, after] :
         std::vector<std::tuple<int, std::string, std::string>>{{5, "Title", ""}, {2, "Ti", "tle"}}) {
      open({para("h", "Title", std::string_view(level))});
      select(caret("h", offset));
      editor->execute(requests::InsertNewline{.newNodeId = "new"});
      EXPECT_EQ(shape(), (std::vector<std::string>{std::string(level) + ":" + before, "p:" + after}))
          << level << " at " << offset;
      EXPECT_EQ(caretNode(), "new");
    }
  }
}

// Shift+Enter types a line feed into the block: a paragraph keeps it, a
// heading (one line when saved) splits as for Return, a maths block refuses it.
TEST_F(SheetContentEditionHeadingReturn, ALineBreakTypedIntoABlockFollowsItsKind) {
  struct Case {
    ed::NodePtr node;
    std::vector<std::string> expected;
  };
  // The feed goes in at offset 2 each time, cutting "Title" into "Ti" and "tle". In "x^2 + y" that
  // offset falls right after the caret sign, and the text must come out whole.
  const std::vector<Case> cases{
      {para("n", "Title", ed::block_types::header2), {"header2:Ti", "p:tle"}},
      {para("n", "Title"), {"p:Ti\ntle"}},
      {item("n", "Title"), {"ul:Ti\ntle"}},
      {para("n", "x^2 + y"), {"p:x^2 + y"}},
  };
  for (const auto& c : cases) {
    open({c.node});
    select(caret("n", 2));
    editor->execute(requests::InsertText{ed::DocumentPosition::text("n", 2), "\n"});
    EXPECT_EQ(shape(), c.expected) << c.expected.front();
  }
}

TEST_F(SheetContentEditionHeadingReturn, ReturnInAListItemStaysTheEditorsOwn) {
  open({item("l", "one")});
  select(caret("l", 3));
  editor->execute(requests::InsertNewline{.newNodeId = "new"});
  EXPECT_EQ(shape(), (std::vector<std::string>{"ul:one", "ul:"}));
}

class SheetContentEditionExternalFields : public EditionEditorFixture {};

TEST_F(SheetContentEditionExternalFields, WhileACellIsFocusedTypingDeletingAndReturnAreIgnored) {
  open({para("a", "hello"), table("t")});
  select(caret("a", 5));
  // Focus on the cell's node is what blocks the edits: the selection still sits in the editable
  // paragraph "a", where they would otherwise apply.
  registerCell("t", 0, 0)->requestFocus();
  editor->execute(requests::InsertText{ed::DocumentPosition::text("a", 5), "!"});
  editor->execute(requests::InsertNewline{});
  // A range over "he" gives the delete something to remove, so an unchanged "hello" shows that the
  // request was dropped.
  editor->composer().setSelection(range("a", 0, 2));
  editor->execute(requests::DeleteContent{});
  EXPECT_EQ(shape(), (std::vector<std::string>{"p:hello", "table"}));
  // Selection changes still go through.
  select(caret("a", 1));
  EXPECT_EQ(caretOffset(), 1);
}

// The table and the maths block below the quote cannot take the caret, so it goes on to "b". The
// count of five blocks shows that no paragraph was added, as one is when nothing editable follows.
TEST_F(SheetContentEditionExternalFields, ReturnWhileAQuoteFieldIsFocusedLeavesTheQuoteForTheBlockBelow) {
  open({para("a", "intro"), quote("q"), table("t"), para("m", "$x$"), para("b", "next")});
  registerQuote("q")->requestFocus();
  editor->execute(requests::InsertNewline{});
  EXPECT_EQ(caretNode(), "b");
  EXPECT_EQ(caretOffset(), 0);
  EXPECT_FALSE(SheetContentEditionQuoteFocusRegistry::instance().hasFocusedField());
  EXPECT_EQ(shape().size(), 5u);
  frames(1);
  EXPECT_TRUE(editorFocus->hasFocus());
}

TEST_F(SheetContentEditionExternalFields, LeavingTheLastQuoteAddsAnEmptyParagraphAfterIt) {
  open({para("a", "intro"), quote("q")});
  registerQuote("q")->requestFocus();
  editor->execute(requests::InsertNewline{});
  EXPECT_EQ(shape(), (std::vector<std::string>{"p:intro", "quote:« »", "p:"}));
  // The test did not choose the id of the added paragraph, so it is read back from the end of the
  // document.
  EXPECT_EQ(caretNode(), ids().back());
}

class SheetContentEditionSelectionRules : public EditionEditorFixture {};

TEST_F(SheetContentEditionSelectionRules, DeletingTheCaretsBlockFallsBackOrClears) {
  struct Case {
    std::string name;
    std::vector<ed::EditRequest> edit;
    std::optional<std::string> expected;
  };
  // The caret starts in "b", which each case deletes. A new paragraph takes it; a new rule cannot,
  // so it goes to "a", the editable block nearest to the insertion. A new quote clears the
  // selection, and so does a deletion with no insertion, even though "a" is still there.
  const std::vector<Case> cases{
      {"inserted editable block wins",
       {requests::DeleteNode{"b"}, requests::InsertNodeAfter{"a", para("n", "new")}}, "n"},
      {"nearest to an insertion",
       {requests::DeleteNode{"b"}, requests::InsertNodeAtIndex{0, rule("r")}}, "a"},
      {"quote inserted last clears", {requests::DeleteNode{"b"}, requests::InsertNodeAtEnd{quote("q2")}}, std::nullopt},
      {"nothing inserted clears", {requests::DeleteNode{"b"}}, std::nullopt},
  };
  for (const auto& c : cases) {
    open({para("a", "first"), para("b", "second")});
    select(caret("b", 3));
    // The requests go in as one call, so the deletion and the insertion are judged together. The
    // deletion on its own would clear the selection, as the last case shows.
    editor->execute(c.edit);
    EXPECT_EQ(caretNode(), c.expected) << c.name;
    if (c.expected) EXPECT_EQ(caretOffset(), 0) << c.name;
  }
}

TEST_F(SheetContentEditionSelectionRules, ASelectionTouchingAQuoteIsCleared) {
  open({para("a", "first"), quote("q"), para("b", "second")});
  for (const auto& s : {caret("q", 1), ed::DocumentSelection{ed::DocumentPosition::text("a", 1), ed::DocumentPosition::text("q", 1)}}) {
    select(s);
    EXPECT_FALSE(selection());
  }
  // This selection spans the quote but has both ends in paragraphs, so it is kept; above, one end
  // inside the quote was enough to clear it.
  select(ed::DocumentSelection{ed::DocumentPosition::text("a", 1), ed::DocumentPosition::text("b", 1)});
  EXPECT_TRUE(selection());
}

TEST_F(SheetContentEditionSelectionRules, AStructuralEditWithTheCaretInAnEditableBlockResyncsTheKeyboard) {
  open({para("a", "first"), quote("q")});
  select(caret("a", 2));
  editor->execute(requests::InsertText{ed::DocumentPosition::text("a", 2), "x"});
  EXPECT_EQ(resyncs, 0);  // typing is no structural change
  editor->execute(requests::ChangeParagraphBlockType{"a", std::string(ed::block_types::header2)});
  // The counter is cumulative: 1 here and 1 again after the quote is inserted means that the
  // second edit asked for no resync.
  EXPECT_EQ(resyncs, 1);
  editor->execute(requests::InsertNodeAtEnd{quote("q2")});
  EXPECT_EQ(resyncs, 1);  // a new quote's body takes the keyboard
}

class SheetContentEditionQuoteEdits : public EditionEditorFixture {};

TEST_F(SheetContentEditionQuoteEdits, MergeAndBackspaceRemoveTheQuoteAndKeepTheCaret) {
  struct Case {
    std::string name;
    std::vector<ed::NodePtr> nodes;
    ed::EditRequest request;
    std::vector<std::string> shape;
    std::string caretNode;
    int caretOffset;
  };
  // No selection is set before the edit, so the caret checked is the one the edit itself places.
  // Merging the quote into "above" drops its "« »" body and leaves the caret at 5, the length of
  // "above". An undeletable rule in between stays, and the quote above it goes.
  const std::vector<Case> cases{
      {"backspace after the quote", {para("a", "above"), quote("q"), para("b", "below")},
       requests::DeleteUpstreamAtBeginningOfNode{"b"}, {"p:above", "p:below"}, "b", 0},
      {"backspace over an undeletable block",
       {quote("q"), ed::HorizontalRuleNode::make("r", {{std::string(ed::metadata_keys::isDeletable), false}}),
        para("b", "below")},
       requests::DeleteUpstreamAtBeginningOfNode{"b"}, {"rule", "p:below"}, "b", 0},
      {"merge into the paragraph before", {para("a", "above"), quote("q")}, requests::CombineParagraphs{"a", "q"},
       {"p:above"}, "a", 5},
      {"merge of the quote with the next", {quote("q"), para("b", "below")}, requests::CombineParagraphs{"q", "b"},
       {"p:below"}, "b", 0},
  };
  for (const auto& c : cases) {
    open(c.nodes);
    editor->execute(c.request);
    EXPECT_EQ(shape(), c.shape) << c.name;
    EXPECT_EQ(caretNode(), c.caretNode) << c.name;
    EXPECT_EQ(caretOffset(), c.caretOffset) << c.name;
  }
}

TEST_F(SheetContentEditionQuoteEdits, BodyFocusAskedBeforeTheQuoteIsBuiltIsServedWithinSixtyOneFrames) {
  open({quote("q")});
  auto& registry = SheetContentEditionQuoteFocusRegistry::instance();
  registry.scheduleBodyFocus("q");
  frames(3);
  // Built late: it serves the pending focus as it appears.
  auto body = registerQuote("q");
  EXPECT_TRUE(registry.tryFulfillPendingBodyFocus("q"));
  EXPECT_TRUE(body->hasFocus());
  EXPECT_FALSE(registry.pendingBodyFocusNodeId());

  // Never built: the retries stop after 61 frames.
  registry.scheduleBodyFocus("ghost");
  frames(60);
  // Pending after 60 frames and gone after 62 brackets the limit. Letting it run out also leaves
  // no pending request in the shared registry for the next test.
  EXPECT_EQ(registry.pendingBodyFocusNodeId(), "ghost");
  frames(2);
  EXPECT_FALSE(registry.pendingBodyFocusNodeId());
}

TEST_F(SheetContentEditionQuoteEdits, ARetryFindsAQuoteBuiltWithoutAskingForItsFocus) {
  open({quote("q")});
  auto& registry = SheetContentEditionQuoteFocusRegistry::instance();
  registry.scheduleBodyFocus("q");
  frames(5);
  auto body = registerQuote("q");
  // Nothing calls tryFulfillPendingBodyFocus here, so the focus has to come from the retry on this
  // frame.
  frames(1);
  EXPECT_TRUE(body->hasFocus());
}

}  // namespace
}  // namespace quorvel

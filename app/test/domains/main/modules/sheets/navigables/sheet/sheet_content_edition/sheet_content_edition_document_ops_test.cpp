// The document operations of the editor's controls: conversions, word
// styles, alignment, insertion where the user was writing, and the caret
// placed once a block is laid out.
#include <gtest/gtest.h>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_caret_placement.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_document_ops.hpp"
#include "app/test/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_test_support.hpp"

namespace quorvel {
namespace {

using namespace testing;  // NOLINT(google-build-using-namespace)
namespace requests = tk::editor::requests;
using Type = SheetContentEditionTextType;

// Runs the editor's block, style and insertion commands on small documents and compares the
// outcome as short shape strings such as "p:one" or "header2:two". Insertions follow a fixed
// order: select, capture the selection, let something else disturb it, then insert, which uses the
// capture up. The fixture records each request sent to the editor, so a test can also tell how
// many edits a command made. Focus and caret changes that wait for layout need frames to run, and
// the fixture's list of laid-out blocks decides when a caret can be placed.
class SheetContentEditionDocumentOpsTest : public EditionEditorFixture {
 protected:
  std::unique_ptr<SheetContentEditionDocumentOps> ops;

  void openWithOps(std::vector<ed::NodePtr> nodes) {
    // The old operations go before open() replaces the editor they were attached to; the new ones
    // are built once that editor exists.
    ops.reset();
    open(std::move(nodes));
    ops = std::make_unique<SheetContentEditionDocumentOps>(editor, surface());
    ops->attachInsertSelectionTracking();
  }
  // The requests that change the document, by kind index.
  std::vector<std::size_t> documentRequests() {
    std::vector<std::size_t> kinds;
    for (const auto& r : asked) {
      // Selection changes are left out because commands also move the caret, which does not alter
      // the text. What remains is the number of edits.
      if (!std::holds_alternative<requests::ChangeSelection>(r) && !std::holds_alternative<requests::ClearSelection>(r)) {
        kinds.push_back(r.index());
      }
    }
    return kinds;
  }
};

// Conversions ------------------------------------------------------------------

TEST_F(SheetContentEditionDocumentOpsTest, EachConversionIsOneRequestAndTheSameTypeOnlyMovesTheCaret) {
  // The shape is that of the converted block, and requests counts edits to the document without
  // caret moves.
  struct Case {
    std::string name;
    ed::NodePtr node;
    Type to;
    std::string shape;
    std::size_t requests;
  };
  const std::vector<Case> cases{
      {"paragraph to list", para("n", "text"), Type::orderedListItem, "ol:text", 1},
      {"list to the other list", item("n", "text"), Type::orderedListItem, "ol:text", 1},
      {"list to heading", item("n", "text"), Type::header2, "header2:text", 1},
      {"heading to quote", para("n", "text", "header3"), Type::quote, "quote:text", 1},
      {"heading to paragraph", para("n", "text", "header3"), Type::paragraph, "p:text", 1},
      {"same type", para("n", "text", "header3"), Type::header3, "header3:text", 0},
  };
  for (const auto& c : cases) {
    openWithOps({para("a", "before"), c.node});
    // The caret starts at 3 so that the later check for offset 0 shows that it was moved, even
    // when the type stays the same.
    select(caret("n", 3));
    // Drops the requests made while setting up, which would otherwise count towards the
    // conversion.
    asked.clear();
    ops->convertSelectionTo(c.to);
    EXPECT_EQ(shape().back(), c.shape) << c.name;
    // One request keeps the conversion a single change; converting a block to the type it has must
    // make none.
    EXPECT_EQ(documentRequests().size(), c.requests) << c.name;
    // A quote is left out because its text is edited in a field of its own, so the editor's
    // selection is cleared instead.
    if (c.to != Type::quote) {
      EXPECT_EQ(caretNode(), "n") << c.name;
      EXPECT_EQ(caretOffset(), 0) << c.name;
    }
  }
}

TEST_F(SheetContentEditionDocumentOpsTest, AParagraphTurnedQuoteGivesItsBodyTheKeyboardButAListItemDoesNot) {
  for (const auto& [node, focused] : std::vector<std::pair<ed::NodePtr, bool>>{{para("n", "text"), true},
                                                                             {item("n", "text"), false}}) {
    openWithOps({node});
    select(caret("n", 2));
    ops->convertSelectionTo(Type::quote);
    // The caret leaves the document in both cases; only the focus of the body differs between
    // them.
    EXPECT_FALSE(selection());
    // The body's field appears only after the conversion, so the focus request has to wait for a
    // frame by which it is registered.
    auto body = registerQuote("n");
    frames(1);
    EXPECT_EQ(body->hasFocus(), focused);
    // The registry is shared, and the next round uses the id "n" again, so the old body must not
    // be found there.
    SheetContentEditionQuoteFocusRegistry::instance().unregister("n");
  }
}

TEST_F(SheetContentEditionDocumentOpsTest, TheSectionTargetWinsOverTheCaret) {
  openWithOps({para("a", "one"), para("b", "two")});
  select(caret("a", 1));
  // With a section chosen for styling, both reading and converting act on "b" although the caret
  // stands in "a".
  ops->sectionStyleTargetNodeId = "b";
  EXPECT_EQ(ops->getCurrentTextType(), Type::paragraph);
  ops->convertSelectionTo(Type::header4);
  EXPECT_EQ(shape(), (std::vector<std::string>{"p:one", "header4:two"}));
  EXPECT_EQ(ops->getCurrentTextType(), Type::header4);
}

// Word styles ----------------------------------------------------------------------

TEST_F(SheetContentEditionDocumentOpsTest, BoldAfterTheTapCollapsedTheSelectionActsOnTheCapturedWordsAndKeepsThem) {
  openWithOps({para("a", "hello world")});
  // The end is exclusive: 6 to 11 is "world" in the 11 characters of "hello world".
  select(range("a", 6, 11));
  ops->captureSelectionForWordStyling();  // finger down on the button
  select(caret("a", 11));                 // the tap collapses the selection
  ops->toggleBold();
  const auto* text = dynamic_cast<const ed::TextNode*>(doc().nodeById("a").get());
  EXPECT_TRUE(text->text().hasAttributionsThroughout({ed::Attribution::bold()}, 6, 11));
  // "hello" must stay plain, which shows that bold went to the captured words and not to the whole
  // block.
  EXPECT_FALSE(text->text().hasAttributionsThroughout({ed::Attribution::bold()}, 0, 5));
  // The words are selected again after the toggle, so another style can follow without selecting
  // them anew.
  EXPECT_EQ(selection(), range("a", 6, 11));
  EXPECT_TRUE(ops->doesSelectionHaveAttributions({ed::Attribution::bold()}));
  EXPECT_FALSE(ops->doesSelectionHaveAttributions({ed::Attribution::underline()}));

  ops->toggleBold();
  // Looked up again, so that the text read is the one after the second toggle.
  text = dynamic_cast<const ed::TextNode*>(doc().nodeById("a").get());
  EXPECT_TRUE(text->text().spans().empty());
}

TEST_F(SheetContentEditionDocumentOpsTest, BeforeAnyWordsWereSelectedACaretReportsTheTypingStyles) {
  openWithOps({para("a", "hello")});
  select(caret("a", 2));
  // A caret covers no characters to inspect, so the styles set for the next typed text decide what
  // the buttons show.
  editor->composer().setTypingStyles({ed::Attribution::underline()});
  EXPECT_TRUE(ops->doesSelectionHaveAttributions({ed::Attribution::underline()}));
  EXPECT_FALSE(ops->doesSelectionHaveAttributions({ed::Attribution::bold()}));
}

// Alignment ----------------------------------------------------------------------------

TEST_F(SheetContentEditionDocumentOpsTest, AlignmentCyclesLeftCenterRightAndJustifyGoesLeft) {
  openWithOps({para("a", "text", "header2"), item("l", "item")});
  select(caret("a", 0));
  // A block without an alignment of its own reads as "left", so three steps give four values and
  // end where they began.
  std::vector<std::string> seen{ops->getParagraphAlignment("a")};
  for (int i = 0; i < 3; ++i) {
    ops->cycleParagraphAlignment();
    seen.push_back(ops->getParagraphAlignment("a"));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"left", "center", "right", "left"}));
  // Justify is not part of the cycle, so the next step falls back to "left".
  ops->setParagraphAlignment("justify");
  ops->cycleParagraphAlignment();
  EXPECT_EQ(ops->getParagraphAlignment("a"), "left");

  select(caret("l", 0));
  asked.clear();
  ops->cycleParagraphAlignment();
  // List items have no alignment to cycle, so the command must not send an edit for them.
  EXPECT_TRUE(documentRequests().empty());
}

// Insertion ---------------------------------------------------------------------------

struct InsertCase {
  // One starting document and caret, with the blocks expected after the insertion. The table, rule
  // and image tests reuse the starting part but bring their own expected shapes.
  std::string name;
  std::vector<ed::NodePtr> nodes;
  std::optional<ed::DocumentSelection> selection;
  std::vector<std::string> shape;
};

// An empty line under the caret is replaced by the block, and "onetwo" with the caret at 3 splits
// into two blocks of the same type. Without a caret the block goes to the end and takes the place
// of a trailing empty paragraph. Selected words are kept, and the block goes after them.
std::vector<InsertCase> insertCases(const std::string& block) {
  return {
      {"empty line", {para("a", "one"), para("e", ""), para("b", "two")}, caret("e", 0), {"p:one", block, "p:two"}},
      {"start", {para("a", "one")}, caret("a", 0), {block, "p:one"}},
      {"middle", {para("a", "onetwo", "header3")}, caret("a", 3), {"header3:one", block, "header3:two"}},
      {"middle of a list item", {item("a", "onetwo")}, caret("a", 3), {"ul:one", block, "ul:two"}},
      {"end", {para("a", "one")}, caret("a", 3), {"p:one", block}},
      {"no caret", {para("a", "one"), para("e", "")}, std::nullopt, {"p:one", block}},
      {"words selected", {para("a", "one")}, range("a", 0, 2), {"p:one", block}},
      {"empty document", {}, std::nullopt, {block}},
  };
}

TEST_F(SheetContentEditionDocumentOpsTest, ATextBlockGoesWhereTheCaretWasAndTakesTheCaret) {
  for (const auto& c : insertCases("header2:")) {
    openWithOps(c.nodes);
    if (c.selection) select(*c.selection);
    ops->captureSelectionForInsert();
    // Only the captured selection can tell the command where to insert now.
    editor->execute(requests::ClearSelection{});  // the menu took the focus
    ops->applyTypingBlockType(Type::header2);
    EXPECT_EQ(shape(), c.shape) << c.name;
    ASSERT_TRUE(caretNode()) << c.name;
    EXPECT_EQ(doc().nodeById(*caretNode())->blockType(), "header2") << c.name;
    // The capture is used up by the insertion; left in place it could send the next block to an
    // old position.
    EXPECT_FALSE(ops->preservedInsertSelection()) << c.name;
  }
}

TEST_F(SheetContentEditionDocumentOpsTest, ATableOrARuleComesWithAParagraphToWriteIn) {
  // Where the block has no paragraph after it of its own, an empty one is added.
  const std::vector<std::pair<std::string, std::vector<std::string>>> expected{
      {"empty line", {"p:one", "B", "p:", "p:two"}},
      {"start", {"B", "p:one"}},
      {"middle", {"header3:one", "B", "header3:two"}},
      {"middle of a list item", {"ul:one", "B", "ul:two"}},
      {"end", {"p:one", "B", "p:"}},
      {"no caret", {"p:one", "B", "p:"}},
      {"words selected", {"p:one", "B", "p:"}},
      {"empty document", {"B", "p:"}},
  };
  for (const auto& [kind, insert] : std::vector<std::pair<std::string, std::function<void()>>>{
           {"table", [this] { ops->insertTable(); }}, {"rule", [this] { ops->insertHorizontalRule(); }}}) {
    const auto cases = insertCases("B");
    // Cases and expected shapes are paired by index, so both lists must keep the same order; the
    // names in the expected list are not compared.
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const auto& c = cases[i];
      openWithOps(c.nodes);
      if (c.selection) select(*c.selection);
      ops->captureSelectionForInsert();
      insert();
      // Copied before "B" is replaced with "table" or "rule", because the same list serves both
      // kinds.
      auto want = expected[i].second;
      for (auto& s : want) {
        if (s == "B") s = kind;
      }
      EXPECT_EQ(shape(), want) << kind << ": " << c.name;
      EXPECT_FALSE(ops->preservedInsertSelection());
      // The caret is placed on a later frame, once the new blocks can take it.
      frames(1);
      // The caret ends in a text block right after the new block (or at the
      // start of the second half, or of the block it went before).
      ASSERT_TRUE(caretNode()) << kind << ": " << c.name;
      const auto at = *doc().indexOf(*caretNode());
      // The position is unsigned, so at - 1 would wrap round to a huge index if the caret were in
      // block 0.
      ASSERT_GT(at, 0u) << kind << ": " << c.name << " caret in the first block";
      EXPECT_EQ(shape()[at - 1], kind) << kind << ": " << c.name;
      EXPECT_EQ(caretOffset(), 0) << kind << ": " << c.name;
    }
  }
}

TEST_F(SheetContentEditionDocumentOpsTest, AnImageAlwaysLeavesAnEmptyParagraphAfterItAndMovesNoCaret) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> expected{
      {"empty line", {"p:one", "image", "p:", "p:two"}},
      {"start", {"image", "p:", "p:one"}},
      {"middle", {"header3:one", "image", "p:", "header3:two"}},
      {"middle of a list item", {"ul:one", "image", "p:", "ul:two"}},
      {"end", {"p:one", "image", "p:"}},
      {"no caret", {"p:one", "image", "p:"}},
      {"words selected", {"p:one", "image", "p:"}},
      {"empty document", {"image", "p:"}},
  };
  const auto cases = insertCases("image");
  // Paired by index as well, so a case added to insertCases needs its row at the same place above.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    openWithOps(c.nodes);
    if (c.selection) select(*c.selection);
    ops->captureSelectionForInsert();
    ops->insertImage("users/u/img.jpg", {.width = 800, .height = 600});
    EXPECT_EQ(shape(), expected[i].second) << c.name;
    // Kept in a variable because shape() builds a new list on each call, and the iterators below
    // must belong to one list.
    const auto kinds = shape();
    const auto at = static_cast<std::size_t>(std::find(kinds.begin(), kinds.end(), "image") - kinds.begin());
    const auto* image = dynamic_cast<const ed::ImageNode*>(doc().nodeAt(at).get());
    ASSERT_NE(image, nullptr) << c.name;
    EXPECT_EQ(image->imageUrl(), "users/u/img.jpg");
    // The picture's size travels with the node unchanged.
    EXPECT_EQ(image->expectedSize(), (ed::ImageNode::Size{800, 600}));
    EXPECT_FALSE(ops->preservedInsertSelection());
  }
}

TEST_F(SheetContentEditionDocumentOpsTest, TheInsertionPointSurvivesTheMenuTakingTheFocus) {
  openWithOps({para("a", "one"), para("b", "two")});
  select(caret("a", 3));
  ops->captureSelectionForInsert();
  // Had this later caret counted, the rule would split "two" at offset 1. The expected shape has
  // it after "one", where the capture was made.
  select(caret("b", 1));  // the editor moved its caret meanwhile
  editor->execute(requests::ClearSelection{});
  ops->insertHorizontalRule();
  EXPECT_EQ(shape(), (std::vector<std::string>{"p:one", "rule", "p:", "p:two"}));
}

TEST_F(SheetContentEditionDocumentOpsTest, AQuoteFromTheMenuFocusesItsBody) {
  openWithOps({para("a", "one")});
  select(caret("a", 3));
  ops->captureSelectionForInsert();
  ops->applyTypingBlockType(Type::quote);
  EXPECT_EQ(shape(), (std::vector<std::string>{"p:one", "quote:« »"}));
  EXPECT_FALSE(selection());
  // The command makes up the id of the new quote, so it is read from the last block.
  const auto quoteId = ids().back();
  auto body = registerQuote(quoteId);
  // Body registered first, frame second: the waiting focus request finds the field on this frame.
  frames(1);
  EXPECT_TRUE(body->hasFocus());
}

// Caret placement -------------------------------------------------------------------------

TEST_F(SheetContentEditionDocumentOpsTest, TheCaretIsPlacedOnceTheBlockIsLaidOutAndTheKeyboardOpens) {
  openWithOps({para("a", "one")});
  ops->viewId = 7;
  // Only "a" counts as laid out, so the new heading cannot take the caret until the test adds it.
  laidOut = std::vector<std::string>{"a"};
  select(caret("a", 3));
  ops->captureSelectionForInsert();
  ops->applyTypingBlockType(Type::header2);
  // The caret was at the end of the only block, so the new heading is the last one.
  const auto heading = ids().back();
  // Several frames go by without layout, to show that the placement keeps trying and does not open
  // the keyboard early.
  frames(4);
  EXPECT_FALSE(selection());  // not laid out yet: the caret is taken off it
  EXPECT_TRUE(keyboardOpenedFor.empty());
  laidOut->push_back(heading);
  frames(1);
  EXPECT_EQ(caretNode(), heading);
  EXPECT_TRUE(editorFocus->hasFocus());
  // Opened once, for the view id given above, and only after the caret had its place.
  EXPECT_EQ(keyboardOpenedFor, std::vector<int>{7});
}

TEST_F(SheetContentEditionDocumentOpsTest, ACaretPlacementGivesUpAfterNinetyOneFrames) {
  openWithOps({para("a", "one")});
  laidOut = std::vector<std::string>{};
  int tries = 0;
  SheetContentEditionEditorSurface counting = surface();
  // Replaces the layout check in this copy of the surface with one that counts its calls and says
  // "not yet" each time, so the retries run to their limit.
  counting.layoutHasComponent = [&tries](const std::string&) -> std::optional<bool> {
    ++tries;
    return false;
  };
  sheetContentEditionPlaceCaretWhenComponentReady(editor, counting, "a", 0, std::nullopt);
  // 120 frames are more than the 91 tries, so an exact count shows that the retries end by
  // themselves and do not go on for a block that stays without layout.
  frames(120);
  EXPECT_EQ(tries, 91);

  // A block deleted before it was laid out stops the next try.
  tries = 0;
  sheetContentEditionPlaceCaretWhenComponentReady(editor, counting, "a", 0, std::nullopt);
  editor->execute(requests::DeleteNode{"a"});
  frames(5);
  // Five more frames add no try once the block is gone from the document.
  EXPECT_EQ(tries, 1);
}

}  // namespace
}  // namespace quorvel

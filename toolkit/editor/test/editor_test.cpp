/*
 * Drives an Editor through requests and checks the resulting document, the composer's selection,
 * the events sent to listeners and the undo history. A request is offered to handlers until one
 * returns a command; the changes that follow, including those a reaction asks for, reach listeners
 * as one batch and undo together. Many requests act on the composer's selection, so tests place it
 * first, often within the same execute call. The clipboard tests add an event loop and a recording
 * host to follow text out of the document and back.
 */
#include "toolkit/editor/editor.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "toolkit/async/event_loop.hpp"
#include "toolkit/channels/clipboard.hpp"
#include "toolkit/channels/messenger_bridge.hpp"
#include "toolkit/channels/recording_system_host.hpp"
#include "toolkit/editor/horizontal_rule_node.hpp"
#include "toolkit/editor/list_item_node.hpp"
#include "toolkit/editor/paragraph_node.hpp"
#include "toolkit/editor/task_node.hpp"
#include "toolkit/testing/future_results.hpp"

using namespace tk::editor;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// Without a block type the key is left out of the metadata altogether, which is what a plain body
// paragraph looks like here.
NodePtr paragraph(std::string id, std::string text, std::optional<std::string> blockType = std::nullopt) {
  NodeMetadata metadata;
  if (blockType) metadata.emplace("blockType", *blockType);
  return ParagraphNode::make(std::move(id), AttributedText(std::move(text)), std::move(metadata));
}

std::string textOf(const Document& document, const std::string& id) {
  const auto node = std::dynamic_pointer_cast<const TextNode>(document.nodeById(id));
  return node ? node->text().text() : "<none>";
}

// Nodes without text appear as their id in brackets, such as "[r]", so one list shows both the
// wording and the place of every node.
std::vector<std::string> texts(const Document& document) {
  std::vector<std::string> out;
  for (const auto& node : document.nodes()) {
    const auto text = std::dynamic_pointer_cast<const TextNode>(node);
    out.push_back(text ? text->text().text() : "[" + node->id() + "]");
  }
  return out;
}

DocumentSelection caret(std::string id, int offset) {
  return DocumentSelection::collapsed(DocumentPosition::text(std::move(id), offset));
}

// The first position is the base and the second the extent; nothing here sorts them.
DocumentSelection range(std::string from, int a, std::string to, int b) {
  return {DocumentPosition::text(std::move(from), a), DocumentPosition::text(std::move(to), b)};
}

// Selection events are skipped, so expected lists name document changes alone, in the order they
// were recorded.
std::vector<DocumentChangeKind> changeKinds(const std::vector<EditEvent>& events) {
  std::vector<DocumentChangeKind> out;
  for (const auto& e : events) {
    if (const auto* change = std::get_if<DocumentChange>(&e)) out.push_back(change->kind);
  }
  return out;
}

// Two paragraphs and a rule, with no selection at the start. The editor's initializer uses the
// document and composer, so both must be declared before it.
struct EditorTest : ::testing::Test {
  std::shared_ptr<Document> document = std::make_shared<Document>(
      std::vector<NodePtr>{paragraph("a", "Hello"), paragraph("b", "World"), HorizontalRuleNode::make("r")});
  std::shared_ptr<DocumentComposer> composer = std::make_shared<DocumentComposer>();
  std::shared_ptr<Editor> editor = Editor::create(document, composer);
  // One entry for each call of the listener, so its size counts batches and each entry holds that
  // batch's events.
  std::vector<std::vector<EditEvent>> edits;

  void SetUp() override {
    editor->addEditListener([this](const std::vector<EditEvent>& events) { edits.push_back(events); });
  }
};

TEST_F(EditorTest, ProgramHandlersAreAskedFirstAndTheFirstCommandWins) {
  std::vector<std::string> asked;
  // Returning nullptr passes the request on; any command, even one that does nothing, ends the
  // search. That is why the second handler is not asked about "a".
  editor->prependRequestHandlers({
      [&](Editor&, const EditRequest& r) -> EditCommandPtr {
        asked.push_back("first");
        // Refuses typing into "a".
        const auto* insert = std::get_if<requests::InsertText>(&r);
        if (insert != nullptr && insert->position.nodeId == "a") return std::make_unique<NoOpCommand>();
        return nullptr;
      },
      [&](Editor&, const EditRequest&) -> EditCommandPtr {
        asked.push_back("second");
        return nullptr;
      },
  });
  editor->execute(requests::InsertText{DocumentPosition::text("a", 0), "x"});
  EXPECT_THAT(asked, ElementsAre("first"));
  EXPECT_EQ(textOf(*document, "a"), "Hello");
  // A command that changes nothing leaves no undo step behind.
  EXPECT_FALSE(editor->canUndo());

  editor->execute(requests::InsertText{DocumentPosition::text("b", 5), "!"});
  // The list still holds the first call's entry. This time both handlers decline, and the editor's
  // own handling inserts the text.
  EXPECT_THAT(asked, ElementsAre("first", "first", "second"));
  EXPECT_EQ(textOf(*document, "b"), "World!");
}

TEST_F(EditorTest, AReactionsRequestsJoinTheEditAndItsUndoStep) {
  int reactions = 0;
  // The reaction executes a request while the edit is still open. That request joins the running
  // batch and does not set off a second round of reactions, hence the count of one.
  editor->addReaction([&](EditContext&, Editor& e, const std::vector<EditEvent>& events) {
    ++reactions;
    // Puts the caret after any inserted text.
    for (const auto& event : events) {
      // The events also include other kinds, so the variant is tested before its fields are read.
      // The "!" goes in at 5, which puts the caret at 6.
      if (const auto* c = std::get_if<DocumentChange>(&event); c && c->kind == DocumentChangeKind::textInserted) {
        e.execute(requests::ChangeSelection{caret(c->nodeId, c->offset + 1), SelectionChangeType::placeCaret,
                                            SelectionReason::contentChange});
      }
    }
  });
  int selectionNotes = 0;
  composer->selectionNotifier().addListener([&] { ++selectionNotes; });

  editor->execute(requests::InsertText{DocumentPosition::text("a", 5), "!"});
  EXPECT_EQ(reactions, 1);
  EXPECT_EQ(composer->selection(), caret("a", 6));
  EXPECT_EQ(selectionNotes, 1);
  ASSERT_EQ(edits.size(), 1U);
  EXPECT_EQ(edits[0].size(), 2U);  // the text and the reaction's selection
  EXPECT_TRUE(std::holds_alternative<SelectionChangeEvent>(edits[0][1]));

  editor->undo();
  EXPECT_EQ(textOf(*document, "a"), "Hello");
  // The step began with no selection, so undo brings back that absence along with the old text.
  // Nothing remains to undo, which shows that the reaction made no step of its own.
  EXPECT_EQ(composer->selection(), std::nullopt);
  EXPECT_FALSE(editor->canUndo());
  EXPECT_TRUE(editor->canRedo());
  editor->redo();
  EXPECT_EQ(textOf(*document, "a"), "Hello!");
  EXPECT_EQ(composer->selection(), caret("a", 6));
}

TEST_F(EditorTest, OneExecuteIsOneUndoStepAndANewEditDropsRedo) {
  // The three requests run in order and share one step. InsertNewline names no position, so it
  // splits at the caret, which typing " you" has moved from 5 to 9; a caret left at 5 would have
  // carried " you" into the new paragraph.
  editor->execute({requests::ChangeSelection{caret("a", 5)}, requests::InsertText{DocumentPosition::text("a", 5), " you"},
                   requests::InsertNewline{"n"}});
  EXPECT_THAT(texts(*document), ElementsAre("Hello you", "", "World", "[r]"));
  EXPECT_EQ(composer->selection(), caret("n", 0));
  editor->execute(requests::InsertText{DocumentPosition::text("n", 0), "x"});
  // The first undo takes back "x", the second the whole batch of three, including the selection it
  // set.
  editor->undo();
  editor->undo();
  EXPECT_THAT(texts(*document), ElementsAre("Hello", "World", "[r]"));
  EXPECT_EQ(composer->selection(), std::nullopt);
  // Only the batch is redone, so the "x" step is still waiting. The next edit must discard it, or
  // redo would apply it to a document that has since changed.
  editor->redo();
  EXPECT_EQ(composer->selection(), caret("n", 0));
  editor->execute(requests::InsertText{DocumentPosition::text("b", 0), "y"});
  EXPECT_FALSE(editor->canRedo());
  // Selection moves alone make no undo step.
  const auto steps = edits.size();
  // The undo skips this caret move and takes back the "y". Listeners hear of both the move and the
  // undo, hence two more batches.
  editor->execute(requests::ChangeSelection{caret("b", 1)});
  editor->undo();
  EXPECT_EQ(textOf(*document, "b"), "World");
  EXPECT_EQ(edits.size(), steps + 2);
}

TEST_F(EditorTest, EachRequestRecordsItsChanges) {
  using K = DocumentChangeKind;
  // The selection is set for requests that work on the composer's selection and left empty for
  // those that name their own nodes or positions. The expected kinds are compared in order, not as
  // a set.
  struct Case {
    std::string name;
    std::optional<DocumentSelection> selection;
    EditRequest request;
    std::vector<K> kinds;
    std::vector<std::string> texts;
  };
  // In the deletion across nodes, "He" stays from a and "ld" from b; the remainder of b is
  // inserted into a and b is removed, giving "Held". Splitting runs the other way: the tail leaves
  // a before the new node appears. Bold across two paragraphs records one change for each, and a
  // request for an unknown node records none and leaves the texts alone.
  const std::vector<Case> cases = {
      {"insert text", std::nullopt, requests::InsertText{DocumentPosition::text("a", 0), ">"}, {K::textInserted},
       {">Hello", "World", "[r]"}},
      {"delete across nodes", range("a", 2, "b", 3), requests::DeleteContent{},
       {K::textDeleted, K::textDeleted, K::textInserted, K::nodeRemoved}, {"Held", "[r]"}},
      {"delete a block", DocumentSelection{DocumentPosition::upstream("r"), DocumentPosition::downstream("r")},
       requests::DeleteContent{}, {K::nodeRemoved}, {"Hello", "World"}},
      {"split", std::nullopt, requests::SplitParagraph{.nodeId = "a", .splitOffset = 2, .newNodeId = "n"}, {K::textDeleted, K::nodeInserted},
       {"He", "llo", "World", "[r]"}},
      {"combine", std::nullopt, requests::CombineParagraphs{"a", "b"}, {K::textInserted, K::nodeRemoved},
       {"HelloWorld", "[r]"}},
      {"backspace at start", caret("b", 0), requests::DeleteUpstreamAtBeginningOfNode{"b"},
       {K::textInserted, K::nodeRemoved}, {"HelloWorld", "[r]"}},
      {"block type", std::nullopt, requests::ChangeParagraphBlockType{"a", "header2"}, {K::nodeChanged},
       {"Hello", "World", "[r]"}},
      {"to list item", std::nullopt, requests::ConvertParagraphToListItem{"a", ListItemType::ordered},
       {K::nodeChanged}, {"Hello", "World", "[r]"}},
      {"alignment", std::nullopt, requests::ChangeParagraphAlignment{"a", "center"}, {K::nodeChanged},
       {"Hello", "World", "[r]"}},
      {"bold", std::nullopt, requests::ToggleTextAttributions{range("a", 1, "b", 2), {Attribution::bold()}},
       {K::attributionsAdded, K::attributionsAdded}, {"Hello", "World", "[r]"}},
      {"insert at end", std::nullopt, requests::InsertNodeAtEnd{paragraph("z", "z")}, {K::nodeInserted},
       {"Hello", "World", "[r]", "z"}},
      {"insert before", std::nullopt, requests::InsertNodeBefore{"b", paragraph("z", "z")}, {K::nodeInserted},
       {"Hello", "z", "World", "[r]"}},
      {"replace with a new id", std::nullopt, requests::ReplaceNode{"b", paragraph("z", "z")},
       {K::nodeRemoved, K::nodeInserted}, {"Hello", "z", "[r]"}},
      {"paste lines", caret("a", 5), requests::InsertPlainText{" one\ntwo"},
       {K::textInserted, K::nodeInserted, K::textInserted}, {"Hello one", "two", "World", "[r]"}},
      {"a missing node", std::nullopt, requests::ChangeParagraphBlockType{"nope", "header2"}, {},
       {"Hello", "World", "[r]"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own document, composer and editor, so no case depends on what an earlier
    // one changed.
    auto doc = std::make_shared<Document>(
        std::vector<NodePtr>{paragraph("a", "Hello"), paragraph("b", "World"), HorizontalRuleNode::make("r")});
    auto comp = std::make_shared<DocumentComposer>(c.selection);
    auto e = Editor::create(doc, comp);
    std::vector<EditEvent> seen;
    // Assignment keeps only the latest batch, which is enough for a single execute. The list stays
    // empty if the listener is never called.
    e->addEditListener([&](const std::vector<EditEvent>& events) { seen = events; });
    e->execute(c.request);
    EXPECT_THAT(changeKinds(seen), ElementsAreArray(c.kinds));
    EXPECT_THAT(texts(*doc), ElementsAreArray(c.texts));
  }
}

// Because the replacement has the same id, this counts as one changed node. A replacement under
// another id is recorded as a removal and an insertion instead.
TEST_F(EditorTest, ReplaceNodeKeepsTheIdsAndThePlace) {
  const auto replacement = ParagraphNode::make("b", AttributedText("Quote"), {{"blockType", std::string("quote")}});
  editor->execute(requests::ReplaceNode{"b", replacement});
  EXPECT_EQ(document->indexOf("b"), 1U);
  // This compares pointers, so the document must hold the very node it was given, not an equal
  // copy.
  EXPECT_EQ(document->nodeAt(1), replacement);
  EXPECT_EQ(document->nodeAt(0)->id(), "a");
  EXPECT_EQ(document->nodeAt(2)->id(), "r");
  ASSERT_EQ(edits.size(), 1U);
  EXPECT_THAT(changeKinds(edits[0]), ElementsAre(DocumentChangeKind::nodeChanged));
}

TEST_F(EditorTest, ReturnFollowsTheKindOfBlock) {
  auto doc = std::make_shared<Document>(std::vector<NodePtr>{
      paragraph("h", "Title", "header2"), ListItemNode::make("l", ListItemType::ordered, AttributedText("item"), 1),
      ListItemNode::make("e", ListItemType::ordered, AttributedText(""), 1),
      TaskNode::make("t", AttributedText("task"), true), HorizontalRuleNode::make("r")});
  auto comp = std::make_shared<DocumentComposer>();
  auto e = Editor::create(doc, comp);
  // Offset 5 is the end of "Title", so nothing moves into the new node and the heading style is
  // not carried over.
  e->execute({requests::ChangeSelection{caret("h", 5)}, requests::InsertNewline{"h2"}});
  EXPECT_EQ(doc->nodeById("h2")->blockType(), std::nullopt);  // a body paragraph after a heading
  e->execute({requests::ChangeSelection{caret("h", 2)}, requests::InsertNewline{"h3"}});
  EXPECT_EQ(doc->nodeById("h3")->blockType(), "header2");  // the heading's second half stays a heading
  EXPECT_EQ(textOf(*doc, "h3"), "tle");
  // Splitting "item" at 2 moves "em" into a new item at the same indent.
  e->execute({requests::ChangeSelection{caret("l", 2)}, requests::InsertNewline{"l2"}});
  const auto item = std::dynamic_pointer_cast<const ListItemNode>(doc->nodeById("l2"));
  // The cast gives null for another kind of node, so the test must stop here before reading its
  // fields.
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->indent(), 1);
  EXPECT_EQ(item->text().text(), "em");
  // Return in an empty item lowers its indent from 1 to 0 and keeps its id, so the same node is
  // looked up again.
  e->execute({requests::ChangeSelection{caret("e", 0)}, requests::InsertNewline{"x"}});
  EXPECT_EQ(std::dynamic_pointer_cast<const ListItemNode>(doc->nodeById("e"))->indent(), 0);
  // The original task is complete, but the one that follows it must start out open.
  e->execute({requests::ChangeSelection{caret("t", 4)}, requests::InsertNewline{"t2"}});
  const auto task = std::dynamic_pointer_cast<const TaskNode>(doc->nodeById("t2"));
  ASSERT_NE(task, nullptr);
  EXPECT_FALSE(task->isComplete());
  // A rule has no text to split, so Return at its downstream edge adds a paragraph after it. The
  // rule was last, which makes the new node last, and the caret moves into it.
  e->execute({requests::ChangeSelection{DocumentSelection::collapsed(DocumentPosition::downstream("r"))},
              requests::InsertNewline{"after"}});
  EXPECT_EQ(doc->lastNode()->id(), "after");
  EXPECT_EQ(comp->selection(), caret("after", 0));
}

TEST_F(EditorTest, TypingTakesTheStylesBeforeTheCaret) {
  // All of "Hello" turns bold, and text typed at its end must take the style too. The end offset
  // is exclusive, so 0 to 6 covers the added "!".
  editor->execute(requests::ToggleTextAttributions{range("a", 0, "a", 5), {Attribution::bold()}});
  editor->execute({requests::ChangeSelection{caret("a", 5)}, requests::InsertText{DocumentPosition::text("a", 5), "!"}});
  const auto node = std::dynamic_pointer_cast<const TextNode>(document->nodeById("a"));
  EXPECT_TRUE(node->text().hasAttributionsThroughout({Attribution::bold()}, 0, 6));
  // Every character in the range is already bold, so toggling removes the style and no spans are
  // left.
  editor->execute(requests::ToggleTextAttributions{range("a", 0, "a", 6), {Attribution::bold()}});
  EXPECT_TRUE(std::dynamic_pointer_cast<const TextNode>(document->nodeById("a"))->text().spans().empty());
}

// The text on both sides is still deleted, but with the rule standing between them the remainders
// "o" and "wo" stay separate instead of being joined.
TEST_F(EditorTest, NotDeletableNodesSurviveADeletion) {
  auto doc = std::make_shared<Document>(std::vector<NodePtr>{
      paragraph("a", "one"), HorizontalRuleNode::make("r", {{"isDeletable", false}}), paragraph("b", "two")});
  auto comp = std::make_shared<DocumentComposer>(range("a", 1, "b", 1));
  auto e = Editor::create(doc, comp);
  e->execute(requests::DeleteContent{});
  EXPECT_THAT(texts(*doc), ElementsAre("o", "[r]", "wo"));
}

// Members are built in declaration order and destroyed in reverse: the loop needs the clock, and
// the host and clipboard need the bridge, so those come first.
struct ClipboardTest : EditorTest {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  tk::MessengerBridge bridge;
  tk::RecordingSystemHost host{bridge.host()};
  tk::Clipboard clipboard{bridge.app()};
};

TEST_F(ClipboardTest, CopyCutAndPastePlainText) {
  // Setting the selection on the composer directly bypasses the editor, so it makes no edit of its
  // own.
  composer->setSelection(range("a", 3, "b", 2));
  tk::testing::settle(loop, editor->copy(clipboard));
  // The end of a paragraph becomes a newline: "lo" from the first, "Wo" from the second.
  EXPECT_EQ(host.clipboardText(), "lo\nWo");
  EXPECT_THAT(texts(*document), ElementsAre("Hello", "World", "[r]"));

  tk::testing::settle(loop, editor->cut(clipboard));
  EXPECT_EQ(host.clipboardText(), "lo\nWo");
  // What is left, "Hel" and "rld", joins in the first paragraph, and the caret rests at the seam,
  // offset 3.
  EXPECT_THAT(texts(*document), ElementsAre("Helrld", "[r]"));
  EXPECT_EQ(composer->selection(), caret("a", 3));

  // The paste goes in at that caret, and its newline splits the paragraph again: "Hel" gains "lo",
  // and "Wo" comes before "rld". Both lines form one step, so a single undo removes them.
  tk::testing::settle(loop, editor->paste(clipboard));
  EXPECT_THAT(texts(*document), ElementsAre("Hello", "World", "[r]"));
  editor->undo();
  EXPECT_THAT(texts(*document), ElementsAre("Helrld", "[r]"));
}

TEST_F(ClipboardTest, NothingSelectedCopiesNothing) {
  // Text placed beforehand would reveal a copy or cut that wrote an empty string.
  host.setClipboardText("kept");
  composer->setSelection(caret("a", 1));
  tk::testing::settle(loop, editor->copy(clipboard));
  tk::testing::settle(loop, editor->cut(clipboard));
  EXPECT_EQ(host.clipboardText(), "kept");
  // A cut with only a caret deletes nothing, so it must not leave an empty step in the history.
  EXPECT_FALSE(editor->canUndo());
}

}  // namespace

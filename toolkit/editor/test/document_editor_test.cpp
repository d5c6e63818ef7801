/*
 * Drives a document editor in a widget tester through taps, key input, handle drags and scrolling,
 * then checks the selection, the requests run, the document's texts and the geometry. The shared
 * fixture owns an editor over three paragraphs and records each request by name before the regular
 * handlers deal with it. A test first shows the widget, acts on it, and pumps a frame where the
 * result has to reach the tree. Later fixtures add lists, a task, an image, or enough paragraphs
 * to scroll.
 */
#include "toolkit/editor/document_editor.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "toolkit/editor/default_components.hpp"
#include "toolkit/editor/detail/editor_render_nodes.hpp"
#include "toolkit/editor/ios_controls_controller.hpp"
#include "toolkit/editor/image_node.hpp"
#include "toolkit/editor/list_item_node.hpp"
#include "toolkit/editor/task_node.hpp"
#include "toolkit/editor/paragraph_node.hpp"
#include "toolkit/editor/test/view_test_support.hpp"
#include "toolkit/editor/testing/document_editor_tester.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/text/text_layout.hpp"
#include "toolkit/ui/scroll/scroll_controller.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/scroll_view.hpp"
#include "toolkit/ui/widgets/text.hpp"

using namespace tk::editor;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using tk::editor::view_test::requestName;
using tk::testing::WidgetTester;

namespace {

std::string textOf(const Document& document, const std::string& id) {
  const auto node = std::dynamic_pointer_cast<const TextNode>(document.nodeById(id));
  return node ? node->text().text() : "<none>";
}

// Counts the components made per node and passes everything else on.
class CountingBuilder final : public ComponentBuilder {
 public:
  // The map is held by pointer and belongs to the test, so it has to be alive whenever a component
  // is built.
  CountingBuilder(ComponentBuilderPtr inner, std::map<std::string, int>& counts)
      : _inner(std::move(inner)), _counts(&counts) {}
  ComponentViewModelPtr createViewModel(const Document& d, const DocumentNode& n) const override {
    return _inner->createViewModel(d, n);
  }
  tk::WidgetPtr createComponent(const ComponentContext& c, const ComponentViewModel& vm) const override {
    auto component = _inner->createComponent(c, vm);
    // A null component means the inner builder declined the node, so it does not count as a build.
    if (component) ++(*_counts)[vm.nodeId];
    return component;
  }

 private:
  ComponentBuilderPtr _inner;
  std::map<std::string, int>* _counts;
};

// An editor over three paragraphs in a WidgetTester (fixed-advance text: 16 px
// type, 8 px per character), with the requests it runs recorded.
class DocumentEditorTest : public ::testing::Test {
 protected:
  DocumentEditorTest() {
    // The recorder goes in front so that it sees a request before another handler can claim it.
    // Returning nullptr declines the request, which leaves the real work to the handlers behind
    // it.
    editor->prependRequestHandlers({[this](Editor&, const EditRequest& r) -> EditCommandPtr {
      seen.push_back(requestName(r));
      return nullptr;
    }});
  }

  // Overwrites the editor, layout key and focus node in the options, so tests set just the
  // remaining fields. Calling it again in the same test pumps a new configuration over the same
  // editor.
  void show(DocumentEditorOptions options = {}) {
    options.editor = editor;
    options.layoutKey = layoutKey;
    options.focusNode = &focus;
    tester.pumpWidget(DocumentEditor(std::move(options)));
  }
  // Sets the selection on the composer directly, not through a request, so nothing is added to
  // `seen`. The frame that follows brings the widget and its input up to date.
  void place(const std::string& id, int offset) {
    editor->composer().setSelection(DocumentSelection::collapsed(DocumentPosition::text(id, offset)));
    tester.pump();
  }
  // Dereferences the optional, so call it only when a selection exists. Tests that expect none ask
  // the composer itself.
  const DocumentSelection& selection() const { return *editor->composer().selection(); }

  // The text render node of a node's component, and its paragraph.
  tk::RenderObjectElement& textNodeOf(const std::string& id) {
    // The editor must have been shown before this, as the key's context is used without a null
    // check.
    auto* context = layoutKey.currentContext();
    tk::RenderObjectElement* found = nullptr;
    // Depth-first search that ends as soon as a match is stored. It captures itself by reference
    // so that it can recurse.
    std::function<void(tk::Element&)> walk = [&](tk::Element& e) {
      if (found != nullptr) return;
      // Reading the id with an empty default lets a text frame that has no "nodeId" simply fail to
      // match.
      if (auto* r = e.asRenderObject(); r != nullptr && r->kind() == detail::kTextKind &&
                                        r->props().value("nodeId", std::string()) == id) {
        // The matching element is the component's frame; the text itself is a render object
        // somewhere below it.
        found = detail::findRenderKind(*r, "text");
        return;
      }
      e.forEachChild(walk);
    };
    walk(context->element());
    // Throwing names the node in the failure instead of returning a reference through a null
    // pointer.
    if (found == nullptr) throw std::runtime_error("no text for " + id);
    return *found;
  }

  std::shared_ptr<Editor> editor = Editor::create(
      std::make_shared<Document>(std::vector<NodePtr>{ParagraphNode::make("p1", AttributedText("Hello world")),
                                                      ParagraphNode::make("p2", AttributedText("Second")),
                                                      ParagraphNode::make("p3", AttributedText("Third one"))}),
      std::make_shared<DocumentComposer>());
  tk::GlobalKey<DocumentLayout> layoutKey;
  tk::FocusNode focus{"editor"};
  tk::ScrollController scroll;  // the tree refers to it: it outlives the tester
  // The toolbar is a plain text, so tests can find it by the word "toolbar".
  IosControlsController controls{
      [](tk::BuildContext&, const ToolbarAnchor&) -> tk::WidgetPtr { return tk::Text("toolbar"); }};
  std::vector<std::string> seen;
  // Members are destroyed in reverse order, so this tree goes before the focus node, layout key
  // and editor it points to. Anything new that the widgets refer to belongs above this line.
  WidgetTester tester;
  tk::editor::testing::DocumentEditorTester user{tester, layoutKey, editor};
};

TEST_F(DocumentEditorTest, ATapPlacesTheCaretAtTheOffsetUnderIt) {
  show();
  struct Case {
    std::string node;
    int offset;
  };
  // The offsets cover the start of a line, its middle and its end: 9 is the position after the
  // last character of "Third one".
  for (const auto& c : std::vector<Case>{{"p1", 0}, {"p1", 6}, {"p1", 10}, {"p2", 3}, {"p3", 9}}) {
    user.tapInNode(c.node, c.offset);
    EXPECT_EQ(selection(), DocumentSelection::collapsed(DocumentPosition::text(c.node, c.offset)))
        << c.node << "@" << c.offset;
  }
  EXPECT_TRUE(focus.hasFocus());
  EXPECT_EQ(selection().reason, SelectionReason::userInteraction);
}

TEST_F(DocumentEditorTest, ATapBesideOrBelowTheTextTakesTheNearestPosition) {
  show();
  // "Second" is 48 px wide at 8 px per character, so a point 2 px inside the right edge of the
  // node's box lies well past the text.
  const auto line = *user.layout().rectForNode("p2");
  // Right of the end of "Second": its end.
  tester.tapAt({line.right() - 2, line.top + line.height / 2});
  tester.pump();
  EXPECT_EQ(selection(), DocumentSelection::collapsed(DocumentPosition::text("p2", 6)));
  // Far below the last node: in the last node, at the offset under the point's x.
  const auto last = *user.layout().rectForNode("p3");
  // Four characters take 32 px. One pixel further is still nearest to the boundary at offset 4,
  // and the height plays no part in the choice.
  tester.tapAt({last.left + 8 * 4 + 1, last.bottom() + 300});
  tester.pump();
  EXPECT_EQ(selection(), DocumentSelection::collapsed(DocumentPosition::text("p3", 4)));
}

// Writes its name and the tapped node's id to a shared log, which shows the order in which
// delegates are asked. The answer is fixed at construction, so a test decides where the chain
// stops.
class RecordingTapDelegate final : public ContentTapDelegate {
 public:
  RecordingTapDelegate(std::string name, std::vector<std::string>& log, TapHandlingInstruction answer)
      : _name(std::move(name)), _log(&log), _answer(answer) {}
  TapHandlingInstruction onTap(const DocumentTapDetails& details) override {
    // A tap need not resolve to a document position, hence the "none" entry.
    _log->push_back(_name + ":" + (details.position ? details.position->nodeId : "none"));
    return _answer;
  }

 private:
  std::string _name;
  std::vector<std::string>* _log;
  TapHandlingInstruction _answer;
};

TEST_F(DocumentEditorTest, TapDelegatesAreAskedInOrderBeforeTheCaretMoves) {
  std::vector<std::string> log;
  auto pass = std::make_shared<RecordingTapDelegate>("first", log, TapHandlingInstruction::continueHandling);
  auto halt = std::make_shared<RecordingTapDelegate>("second", log, TapHandlingInstruction::halt);
  auto never = std::make_shared<RecordingTapDelegate>("third", log, TapHandlingInstruction::continueHandling);
  show({.contentTapHandlers = {pass, halt, never}});
  user.tapInNode("p2", 2);
  EXPECT_THAT(log, ElementsAre("first:p2", "second:p2"));
  EXPECT_FALSE(editor->composer().selection().has_value()) << "a halting delegate ends the tap";

  // The same tap now sets the caret, which shows that the halting answer, and not the tap itself,
  // kept the selection empty above.
  show({.contentTapHandlers = {pass}});
  user.tapInNode("p2", 2);
  EXPECT_EQ(selection(), DocumentSelection::collapsed(DocumentPosition::text("p2", 2)));
}

TEST_F(DocumentEditorTest, TheKeyboardsEditsBecomeTheEditorsRequests) {
  show();
  user.tapInNode("p2", 6);
  // The input's text starts with a leading character that is not part of the node, so its offsets
  // are one higher: the caret at 6 in "Second" is 7 here.
  EXPECT_EQ(user.imeValue().text, std::string(kImeLeadingCharacter) + "Second");
  EXPECT_EQ(user.imeValue().selection, tk::TextSelection::collapsed(7));

  // A step's action must produce exactly these requests, in this order, and leave these node
  // texts. The steps share one document, so each begins with the texts the step before it left,
  // and reordering them changes what they test.
  struct Step {
    const char* name;
    std::function<void()> act;
    std::vector<std::string> requests;
    std::vector<std::string> texts;
  };
  std::string pressedIn;  // the node holding the caret when a key went
  const std::vector<Step> steps = {
      {"type", [&] { user.typeText("s"); }, {"InsertText(s)"}, {"Hello world", "Seconds", "Third one"}},
      {"backspace", [&] { user.pressBackspace(); }, {"ChangeSelection", "DeleteContent"},
       {"Hello world", "Second", "Third one"}},
      {"return in the middle", [&] {
         user.tapInNode("p2", 3);
         // Drops whatever the tap recorded, so that the expected list holds the return key's
         // request alone.
         seen.clear();
         user.pressReturn();
       },
       {"InsertNewline"}, {"Hello world", "Sec", "ond", "Third one"}},
      {"backspace at the start", [&] {
         // The id has to be read before the key goes, because joining "ond" to "Sec" removes the
         // node that held the caret.
         pressedIn = selection().extent.nodeId;
         user.pressBackspace();
       },
       {"DeleteUpstreamAtBeginningOfNode(<caret node>)"}, {"Hello world", "Second", "Third one"}},
  };
  for (const auto& step : steps) {
    seen.clear();
    step.act();
    for (auto& name : seen) {
      // The second half of the split paragraph has an id the test does not choose, so it is
      // swapped for a fixed placeholder. The guard matters in the earlier steps: searching for an
      // empty string succeeds at position 0 and would put the placeholder in front of the names.
      if (!pressedIn.empty()) {
        if (const auto at = name.find(pressedIn); at != std::string::npos) {
          name.replace(at, pressedIn.size(), "<caret node>");
        }
      }
    }
    EXPECT_THAT(seen, ElementsAreArray(step.requests)) << step.name;
    EXPECT_THAT(tk::editor::view_test::texts(editor->document()), ElementsAreArray(step.texts)) << step.name;
  }
  // The input element follows: the caret is back in "Second" after its "Sec".
  EXPECT_EQ(user.imeValue().text, std::string(kImeLeadingCharacter) + "Second");
  // Offset 3 in the joined node plus the leading character gives 4.
  EXPECT_EQ(user.imeValue().selection, tk::TextSelection::collapsed(4));
}

TEST_F(DocumentEditorTest, EnterIsReturnAndShiftEnterBreaksTheLineInsideTheBlock) {
  show();
  struct Step {
    const char* name;
    std::function<void()> act;
    std::vector<std::string> requests;
    std::vector<std::string> texts;
    // Offset within the node that holds the caret afterwards. A line break counts as one
    // character, so a caret at 3 ends at 4, while splitting the block puts it at 0 in the new
    // node.
    int caretOffset;
  };
  const std::vector<Step> steps = {
      {"shift+enter at the caret", [&] {
         place("p2", 3);
         user.pressEnterKey(true);
       },
       {"InsertText(\n)"}, {"Hello world", "Sec\nond", "Third one"}, 4},
      {"shift+enter over a selection", [&] {
         user.selectRange("p1", 0, 6);
         // Clears what making the selection recorded; the key then has to delete the selected
         // "Hello " before it inserts the break.
         seen.clear();
         user.pressEnterKey(true);
       },
       {"DeleteContent", "InsertText(\n)"}, {"\nworld", "Sec\nond", "Third one"}, 1},
      {"enter", [&] {
         place("p3", 5);
         user.pressEnterKey(false);
       },
       {"InsertNewline"}, {"\nworld", "Sec\nond", "Third", " one"}, 0},
  };
  for (const auto& step : steps) {
    seen.clear();
    step.act();
    EXPECT_THAT(seen, ElementsAreArray(step.requests)) << step.name;
    EXPECT_THAT(tk::editor::view_test::texts(editor->document()), ElementsAreArray(step.texts)) << step.name;
    // Has to be an ASSERT, since the next line dereferences the pointer.
    ASSERT_NE(selection().extent.textPosition(), nullptr) << step.name;
    EXPECT_EQ(selection().extent.textPosition()->offset, step.caretOffset) << step.name;
  }
  // Without a selection the key does nothing.
  editor->composer().setSelection(std::nullopt);
  // Empties the log again, so that any entry found below can come only from the key press.
  seen.clear();
  user.pressEnterKey(true);
  EXPECT_TRUE(seen.empty());
}

TEST_F(DocumentEditorTest, OnlyTheComponentOfAChangedNodeIsMadeAgain) {
  std::map<std::string, int> builds;
  show({.componentBuilders = {
             std::make_shared<CountingBuilder>(std::make_shared<ParagraphComponentBuilder>(), builds)}});
  // A std::map iterates in key order, so the pairs are listed by node id and not by build order.
  EXPECT_THAT(builds, ElementsAre(std::pair{std::string("p1"), 1}, std::pair{std::string("p2"), 1},
                                  std::pair{std::string("p3"), 1}));

  user.tapInNode("p2", 6);  // the caret is part of p2's view model
  // Typing changes the text and the caret together, yet both reach p2 in one rebuild: its count
  // goes from 2 to 3.
  user.typeText("!");
  EXPECT_EQ(builds["p1"], 1);
  EXPECT_EQ(builds["p3"], 1);
  EXPECT_EQ(builds["p2"], 3) << "once for the caret, once for the text";

  // Moving the caret remakes the node it leaves and the one it enters only.
  user.tapInNode("p3", 1);
  EXPECT_EQ(builds["p1"], 1);
  EXPECT_EQ(builds["p2"], 4);
  EXPECT_EQ(builds["p3"], 2);

  // A frame with nothing changed makes nothing.
  tester.pump();
  // One build for p1, four for p2 and two for p3 make 7, the same total as before the idle frame.
  EXPECT_EQ(builds["p1"] + builds["p2"] + builds["p3"], 7);
}

// The layout answers from the components that a frame has built and not from the document, so code
// that has just inserted a node must wait for a frame before asking for its geometry.
TEST_F(DocumentEditorTest, HasComponentForIsTrueFromTheFrameThatBuiltIt) {
  show();
  EXPECT_TRUE(user.layout().hasComponentFor("p1"));
  editor->execute(requests::InsertNodeAtEnd{ParagraphNode::make("p4", AttributedText("new"))});
  EXPECT_FALSE(user.layout().hasComponentFor("p4"));
  tester.pump();
  EXPECT_TRUE(user.layout().hasComponentFor("p4"));
  EXPECT_TRUE(user.layout().rectForNode("p4").has_value());
  // Removal shows up in the same way: the test pumps a frame before it expects the component to be
  // gone.
  editor->execute(requests::DeleteNode{"p1"});
  tester.pump();
  EXPECT_FALSE(user.layout().hasComponentFor("p1"));
}

TEST_F(DocumentEditorTest, TheLeaderRectangleComesFromTheTextLayout) {
  show();
  user.tapInNode("p1", 3);
  auto& text = textNodeOf("p1");
  // The expected rectangles are taken from the paragraph that was really laid out, so the test
  // holds for its metrics too and not just for the arithmetic further down.
  const auto paragraph = tk::RichText::laidOutText(text);
  ASSERT_TRUE(paragraph);
  // The paragraph reports rectangles in its own coordinates, while the leader is in view
  // coordinates, so each one is mapped before it is compared.
  const auto toView = text.transformToView();
  EXPECT_EQ(user.leaderRect(), toView.mapRect(paragraph->caretRect(3)));
  // Fixed-advance arithmetic: three characters of 8 px after the text's left.
  EXPECT_DOUBLE_EQ(user.leaderRect()->left, text.rectInView().left + 24);

  // A range: the bounding box of the text layout's selection boxes.
  user.selectRange("p1", 2, 7);
  EXPECT_EQ(selection(), (DocumentSelection{DocumentPosition::text("p1", 2), DocumentPosition::text("p1", 7)}));
  const auto boxes = paragraph->selectionRects(2, 7);
  // The range lies on one line and gives a single box, so that box is also the bounding box the
  // leader should equal.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(user.leaderRect(), toView.mapRect(boxes.front()));
}

// Accepts paragraphs of one block type, with a marker in its component.
class TypeBuilder final : public ComponentBuilder {
 public:
  // Declines by returning null, both for nodes of another block type and for view models it does
  // not recognise. Two instances with the same type but different markers show which one was
  // chosen.
  TypeBuilder(std::string type, std::string marker) : _type(std::move(type)), _marker(std::move(marker)) {}
  ComponentViewModelPtr createViewModel(const Document& d, const DocumentNode& n) const override {
    // An absent block type is never equal to a string, so plain paragraphs are declined here as
    // well.
    if (n.blockType() != _type) return nullptr;
    return ParagraphComponentBuilder().createViewModel(d, n);
  }
  tk::WidgetPtr createComponent(const ComponentContext&, const ComponentViewModel& vm) const override {
    const auto* text = dynamic_cast<const TextComponentViewModel*>(&vm);
    // Does not assume that the view model is one of its own: another class or another block type
    // gives no component.
    if (text == nullptr || text->blockType != _type) return nullptr;
    return tk::Text(_marker + ":" + vm.nodeId);
  }

 private:
  std::string _type;
  std::string _marker;
};

// Only p2 gets the block type, so p1 and p3 pass both typed builders and end up with the paragraph
// builder at the end of the list.
TEST_F(DocumentEditorTest, TheFirstBuilderThatAcceptsWins) {
  editor->execute(requests::ChangeParagraphBlockType{"p2", "header1"});
  show({.componentBuilders = {std::make_shared<TypeBuilder>("header1", "first"),
                              std::make_shared<TypeBuilder>("header1", "second"),
                              std::make_shared<ParagraphComponentBuilder>()}});
  EXPECT_TRUE(tester.any(tk::find::byText("first:p2")));
  EXPECT_FALSE(tester.any(tk::find::byText("second:p2")));
  // A builder that made no view model for a node leaves it to the next one.
  EXPECT_TRUE(tester.any(tk::find::byText("Hello world")));
  EXPECT_FALSE(tester.any(tk::find::byText("first:p1")));
}

TEST_F(DocumentEditorTest, ComponentsMadeByNoBuilderAreLeftOut) {
  // The one builder shown below handles paragraphs and makes nothing for a list item. The editor
  // then skips that node and still shows the others, which is why p3 is checked too.
  editor->execute(requests::InsertNodeAtEnd{ListItemNode::make("li", ListItemType::ordered, AttributedText("item"))});
  show({.componentBuilders = {std::make_shared<ParagraphComponentBuilder>()}});
  EXPECT_FALSE(user.layout().hasComponentFor("li"));
  EXPECT_TRUE(user.layout().hasComponentFor("p3"));
}

TEST_F(DocumentEditorTest, ADoubleTapSelectsTheWord) {
  show();
  // Offset 8 is inside "world", which runs from 6 to 11 in "Hello world".
  user.doubleTapInNode("p1", 8);
  EXPECT_EQ(selection(), (DocumentSelection{DocumentPosition::text("p1", 6), DocumentPosition::text("p1", 11)}));
  // Two taps apart in time are two carets.
  user.tapInNode("p3", 2);
  user.tapInNode("p3", 2);
  EXPECT_EQ(selection(), DocumentSelection::collapsed(DocumentPosition::text("p3", 2)));
}

TEST_F(DocumentEditorTest, TheToolbarShowsAtTheLeaderWhenTheCaretIsTappedAgain) {
  DocumentEditorOptions options;
  options.editor = editor;
  options.layoutKey = layoutKey;
  options.focusNode = &focus;
  // Does not go through show(), because the editor has to sit below the scope that hands it the
  // controls controller.
  tester.pumpWidget(IosControlsScope(controls, DocumentEditor(std::move(options))));
  // The first tap just places the caret. A second one on the same spot asks for the toolbar, and a
  // tap elsewhere takes it away again.
  user.tapInNode("p2", 2);
  EXPECT_FALSE(controls.shouldShowToolbar());
  user.tapInNode("p2", 2);
  tester.pump();
  EXPECT_TRUE(controls.shouldShowToolbar());
  EXPECT_TRUE(tester.any(tk::find::byText("toolbar")));
  // The toolbar is anchored to the same rectangle the editor reports for its caret, so the two
  // cannot drift apart unnoticed.
  EXPECT_EQ(controls.toolbarAnchor().rect(), user.leaderRect());
  user.tapInNode("p1", 1);
  tester.pump();
  EXPECT_FALSE(tester.any(tk::find::byText("toolbar")));
}

TEST_F(DocumentEditorTest, TheCaretBlinksOnTheLoopClockWhileFocused) {
  show();
  user.tapInNode("p1", 2);
  tester.pump();
  // Returns -1 when there is no caret box at all, which keeps that apart from the hidden phase of
  // the blink, when the box is still there with colour 0.
  auto caretColour = [&]() -> std::int64_t {
    // The caret overlay is the only 2-wide box.
    std::int64_t colour = -1;
    std::function<void(const tk::RenderNode&)> walk = [&](const tk::RenderNode& n) {
      if (n.kind == "box" && n.props.value("width", 0.0) == 2.0) colour = n.props.value("color", std::int64_t{0});
      for (const auto& c : n.children) walk(c);
    };
    walk(tester.renderTree());
    return colour;
  };
  const auto shown = caretColour();
  EXPECT_EQ(shown, std::int64_t{0xFF000000});
  // The test advances the clock by pumping 500 ms: one such step hides the caret and the next
  // shows it again.
  tester.pump(std::chrono::milliseconds(500));
  EXPECT_EQ(caretColour(), 0);
  tester.pump(std::chrono::milliseconds(500));
  EXPECT_EQ(caretColour(), shown);
  focus.unfocus();
  tester.pump();
  tester.pump();
  EXPECT_EQ(caretColour(), -1) << "no caret without focus";
}

}  // namespace

namespace {

TEST_F(DocumentEditorTest, AKeystrokeOnAStateTheEditorHasSinceChangedLandsAtTheCaret) {
  show();
  user.tapInNode("p1", 5);
  EXPECT_EQ(user.imeValue().selection, tk::TextSelection::collapsed(6));
  // A toolbar action changes the node before the host sees it; the host then
  // sends "!" typed at the caret it knew.
  editor->execute(requests::InsertText{DocumentPosition::text("p1", 0), ">> "});
  // The text sent lacks the ">> " that the editor has since added, so taking it over as a whole
  // would lose that prefix. Only the typed "!" may be applied, moved on by three characters to the
  // caret's present place.
  user.setEditingState({std::string(kImeLeadingCharacter) + "Hello! world", {7, 7}, {}});
  EXPECT_EQ(textOf(editor->document(), "p1"), ">> Hello! world");
}

TEST_F(DocumentEditorTest, EditsSentBeforeTheEditorsAnswerWasShownFollowOneAnother) {
  show();
  user.tapInNode("p1", 5);
  // With the leading character "Hello, world" is 13 units long, so the "wo" that follows it
  // occupies 13 to 15 in the input.
  const std::string lead(kImeLeadingCharacter);
  // The input element holds each state it sends: the second edit starts from
  // the first, not from what the last frame showed.
  user.setEditingStates({{lead + "Hello, world", {7, 7}, {}}, {lead + "Hello, worldwo", {15, 15}, {13, 15}}});
  EXPECT_EQ(textOf(editor->document(), "p1"), "Hello, worldwo");
  EXPECT_EQ(user.imeValue().composing, (tk::TextSelection{13, 15}));
}

TEST_F(DocumentEditorTest, TheComposingRangeIsUnderlinedUntilCommitted) {
  show();
  user.tapInNode("p1", 11);
  const std::string lead(kImeLeadingCharacter);
  // The input method composes "wo" after "Hello world".
  user.setEditingState({lead + "Hello worldwo", {14, 14}, {12, 14}});
  EXPECT_EQ(textOf(editor->document(), "p1"), "Hello worldwo");
  // Reads the properties afresh on each call, because they change with the composing state. If the
  // text's parent is not the expected frame, it returns empty JSON and no unrelated properties.
  auto textFrame = [&] {
    auto& text = textNodeOf("p1");
    return text.renderParent()->kind() == detail::kTextKind ? text.renderParent()->props() : nlohmann::ordered_json();
  };
  // The frame counts in node offsets and the input includes the leading character, so 12 to 14
  // there is 11 to 13 here.
  EXPECT_EQ(textFrame()["composing"], nlohmann::ordered_json::array({11, 13}));
  EXPECT_EQ(user.imeValue().composing, (tk::TextSelection{12, 14}));
  // Committed: same text, no composing range.
  user.setEditingState({lead + "Hello worldwo", {14, 14}, {}});
  EXPECT_FALSE(textFrame().contains("composing"));
  EXPECT_EQ(textOf(editor->document(), "p1"), "Hello worldwo");
}

// Adds list items, a paragraph, a task and an image behind the three paragraphs, before the editor
// is shown. The paragraph between "two" and "again" separates the ordered items into two runs, and
// "deeper" sits one level down.
class DefaultComponentsTest : public DocumentEditorTest {
 protected:
  DefaultComponentsTest() {
    editor->execute(std::vector<EditRequest>{
        requests::InsertNodeAtEnd{ListItemNode::make("o1", ListItemType::ordered, AttributedText("one"))},
        requests::InsertNodeAtEnd{ListItemNode::make("o1a", ListItemType::ordered, AttributedText("deeper"), 1)},
        requests::InsertNodeAtEnd{ListItemNode::make("o2", ListItemType::ordered, AttributedText("two"))},
        requests::InsertNodeAtEnd{ParagraphNode::make("gap", AttributedText("between"))},
        requests::InsertNodeAtEnd{ListItemNode::make("o3", ListItemType::ordered, AttributedText("again"))},
        requests::InsertNodeAtEnd{TaskNode::make("task", AttributedText("do it"), false)},
        requests::InsertNodeAtEnd{ImageNode::make("img", "img/a.jpeg", "", {120, 80})},
    });
  }
  bool shows(const std::string& text) { return tester.any(tk::find::byText(text)); }
};

// The numbers are not stored in the nodes, which carry just a type and an indent, so they have to
// follow from the neighbours in the document.
TEST_F(DefaultComponentsTest, OrderedItemsAreNumberedWithinTheirRunAndLevel) {
  show();
  // o1 "1.", its nested item "1.", o2 "2." (the nested item does not break the run),
  // o3 after a paragraph starts again at "1.".
  EXPECT_EQ(tester.count(tk::find::byText("1.")), 3u);
  EXPECT_EQ(tester.count(tk::find::byText("2.")), 1u);
  // The nested item's text starts one indent further right.
  EXPECT_GT(tester.rectOf(tk::find::byText("deeper")).left, tester.rectOf(tk::find::byText("one")).left);
}

TEST_F(DefaultComponentsTest, TheTaskBoxTogglesCompletionThroughTheEditor) {
  show();
  const auto rect = *user.layout().rectForNode("task");
  // A point close to the node's left edge falls on the check box and not on the text, where a tap
  // would place the caret.
  tester.tapAt({rect.left + 4, rect.top + 8});
  tester.pump();
  // Fetched after the tap, because nodes are immutable: a completed task is a different object
  // under the same id.
  const auto task = std::dynamic_pointer_cast<const TaskNode>(editor->document().nodeById("task"));
  EXPECT_TRUE(task->isComplete());
  EXPECT_TRUE(editor->canUndo());
}

TEST_F(DefaultComponentsTest, AnImageTakesItsExpectedSizeAndATapBesideItPutsTheCaretAfterIt) {
  show();
  const auto rect = *user.layout().rectForNode("img");
  EXPECT_EQ(rect.height, 80);
  user.tapInNode("img");  // the middle of its box: the right half counts as after it
  EXPECT_EQ(selection(), DocumentSelection::collapsed(DocumentPosition::downstream("img")));
  // Looks the element up on each call, so the properties are those of the latest frame.
  auto frameProps = [&] {
    return user.layout().contextForNode("img")->element().asRenderObject()->props();
  };
  EXPECT_EQ(frameProps()["caret"], "downstream");
  // Two pixels in from the corner is in the left half of the 120 px wide image, so the caret goes
  // before it.
  tester.tapAt({rect.left + 2, rect.top + 2});
  tester.pump(std::chrono::milliseconds(350));
  EXPECT_EQ(selection(), DocumentSelection::collapsed(DocumentPosition::upstream("img")));
  // The caret of a block is a line at its edge.
  EXPECT_EQ(user.leaderRect(), (tk::Rect{rect.left, rect.top, 0, rect.height}));
}

}  // namespace

namespace {

// Attached and connected are separate states: showing the editor attaches the controller, while
// the input connection waits for open(), which also gives the editor focus.
TEST_F(DocumentEditorTest, TheKeyboardControllerOpensAndClosesTheEditorsInput) {
  SoftwareKeyboardController keyboard;
  {
    DocumentEditorOptions options;
    options.keyboardController = &keyboard;
    show(std::move(options));
  }
  EXPECT_TRUE(keyboard.isAttached());
  EXPECT_FALSE(keyboard.isConnected());
  // Picks out the text input calls by prefix and leaves other platform traffic aside. The list
  // grows over the whole test, so the later expectation repeats "TextInput.show" before the hide.
  auto keyboardCalls = [&] {
    std::vector<std::string> calls;
    for (const auto& call : tester.platformCalls()) {
      if (call.method.rfind("TextInput.", 0) == 0) calls.push_back(call.method);
    }
    return calls;
  };
  keyboard.open();
  tester.pump();
  EXPECT_TRUE(keyboard.isConnected());
  EXPECT_TRUE(focus.hasFocus());
  EXPECT_THAT(keyboardCalls(), ElementsAre("TextInput.show"));
  keyboard.close();
  tester.pump();
  EXPECT_FALSE(keyboard.isConnected());
  EXPECT_THAT(keyboardCalls(), ElementsAre("TextInput.show", "TextInput.hide"));
  // Replacing the tree removes the editor. The controller is a local and goes out of scope before
  // the fixture's tester, so this also ends the editor's use of it in time.
  tester.pumpWidget(tk::SizedBox::shrink());
  EXPECT_FALSE(keyboard.isAttached()) << "the editor lets go of the controller when it leaves";
}

}  // namespace

namespace {

// The end handle moves 40 px, or five characters, from 4 to 9 while the start stays at 2. The same
// distance to the left would take the start from 2 to -3, so it stops at 0.
TEST_F(DocumentEditorTest, DraggingASelectionHandleMovesThatEnd) {
  show();
  user.selectRange("p1", 2, 4);
  tester.pump();  // the overlays follow the layout
  // 8 px per character: five characters right for the end.
  tester.drag(tk::find::byKey(tk::ValueKey("iosSelectionHandleEnd")), {40, 0});
  tester.pump();
  EXPECT_EQ(selection(), (DocumentSelection{DocumentPosition::text("p1", 2), DocumentPosition::text("p1", 9)}));
  // The handles move with the selection, so another frame is run before the next one is looked up
  // and dragged.
  tester.pump();
  // Past the text's start: its first offset.
  tester.drag(tk::find::byKey(tk::ValueKey("iosSelectionHandleStart")), {-40, 0});
  tester.pump();
  EXPECT_EQ(selection(), (DocumentSelection{DocumentPosition::text("p1", 0), DocumentPosition::text("p1", 9)}));
  // A tap on a handle keeps the selection.
  tester.pump();
  tester.tap(tk::find::byKey(tk::ValueKey("iosSelectionHandleEnd")));
  tester.pump(std::chrono::milliseconds(350));
  EXPECT_FALSE(selection().isCollapsed());
}

}  // namespace

namespace {

TEST_F(DocumentEditorTest, ANewStylesheetRemakesEveryComponentAnEquivalentBuilderListNone) {
  std::map<std::string, int> builds;
  // Makes new builder objects on each call that all count into the same map, the way a screen
  // creates its builders anew whenever it builds.
  auto builders = [&] {
    return ComponentBuilders{std::make_shared<CountingBuilder>(std::make_shared<ParagraphComponentBuilder>(), builds)};
  };
  show({.componentBuilders = builders()});
  show({.componentBuilders = builders()});  // made again by the screen's build, same kind
  EXPECT_EQ(builds["p1"] + builds["p2"] + builds["p3"], 3);

  // The added rule comes after the default ones and matches every node, so its size of 20 wins. It
  // sets nothing else, which leaves the default padding and colours in place.
  auto bigger = Stylesheet::defaults().withRules(
      {StyleRule{BlockSelector::all(), BlockStyle{.textStyle = tk::TextStyle{.fontSize = 20}}}});
  show({.componentBuilders = builders(), .stylesheet = bigger});
  // Three builds from the first showing plus one more per node for the new stylesheet. Had the
  // second showing rebuilt anything, the total would be higher.
  EXPECT_EQ(builds["p1"] + builds["p2"] + builds["p3"], 6);
  // The text is laid out in the new size: 10 px per character.
  user.tapInNode("p1", 3);
  EXPECT_DOUBLE_EQ(user.leaderRect()->left, textNodeOf("p1").rectInView().left + 30);
}

}  // namespace

namespace {

// Adds sixty paragraphs, n0 to n59, so that the document has enough height to be scrolled by 500
// px.
class ScrolledEditorTest : public DocumentEditorTest {
 protected:
  ScrolledEditorTest() {
    std::vector<EditRequest> more;
    for (int i = 0; i < 60; ++i) {
      more.emplace_back(requests::InsertNodeAtEnd{
          ParagraphNode::make("n" + std::to_string(i), AttributedText("Line number " + std::to_string(i)))});
    }
    editor->execute(std::move(more));
  }
};

TEST_F(ScrolledEditorTest, TapsAndGeometryFollowTheScrollOffset) {
  DocumentEditorOptions options;
  options.editor = editor;
  options.layoutKey = layoutKey;
  options.focusNode = &focus;
  // Pumped directly because the editor needs a scroll view around it. The controller is a fixture
  // member, so it is still there when the tree is taken down.
  tester.pumpWidget(tk::SingleChildScrollView({.controller = &scroll}, DocumentEditor(std::move(options))));
  const auto before = *user.layout().rectForNode("n30");
  scroll.jumpTo(500);
  tester.pump();
  const auto after = *user.layout().rectForNode("n30");
  // Node rectangles are in view coordinates, so scrolling down by 500 moves the node's top up by
  // the same amount.
  EXPECT_DOUBLE_EQ(after.top, before.top - 500);
  user.tapInNode("n30", 5);
  EXPECT_EQ(selection(), DocumentSelection::collapsed(DocumentPosition::text("n30", 5)));
  // The caret's rectangle has to include the scroll offset as well, or it would stay 500 px away
  // from its line.
  EXPECT_DOUBLE_EQ(user.leaderRect()->top, after.top);
}

}  // namespace

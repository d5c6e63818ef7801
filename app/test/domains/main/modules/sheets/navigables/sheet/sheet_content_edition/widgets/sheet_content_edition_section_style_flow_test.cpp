// The section style sheet from the editor screen: what it marks, what a choice
// converts, and the screen's room, timing and focus around it; and the header's
// undo and save buttons.
#include <gtest/gtest.h>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_view.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_craft_bottom_sheet.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_header_history_button.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_insert_chapter_preview.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_section_style_bottom_sheet.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_section_style_option_button.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_chapter.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_grand_title.hpp"
#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/components/buttons/classic_button.hpp"
#include "app/lib/domains/shared/ui/theme/app_icons.hpp"
#include "app/test/domains/shared/ui/components/themed_test_app.hpp"
#include "app/test/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_screen_fixture.hpp"
#include "app/test/support/sheets_manager_fixture.hpp"
#include "toolkit/editor/document_editor.hpp"
#include "toolkit/editor/list_item_node.hpp"
#include "toolkit/editor/paragraph_node.hpp"
#include "toolkit/editor/testing/document_editor_tester.hpp"
#include "toolkit/l10n/in_memory_translation_loader.hpp"
#include "toolkit/l10n/localizations.hpp"
#include "toolkit/nav/router.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/provider/provider_scope.hpp"
#include "toolkit/ui/widgets.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"

namespace quorvel {
namespace {

namespace ed = tk::editor;
using Type = SheetContentEditionTextType;

// One chapter and two paragraphs. The tests find the blocks by these texts, so a change here must
// be carried into them.
constexpr const char *kStored =
    "## Dates\n\nLe 14 juillet 1789.\n\nLa Bastille tombe.";

// Opens the editor on kStored before each test and gathers the probes the tests share: the options
// marked, the room under the document and the highlight around the styled block.
class SectionStyleFlowTest : public testing::SheetContentEditionScreenFixture {
protected:
  void SetUp() override { openEditor(kStored); }

  // The node goes right under the chapter title, which must still be in the document, and the
  // frame settles so that the new block can be pressed.
  void insertAfterChapter(ed::NodePtr node) {
    editor()->execute(
        ed::requests::InsertNodeAfter{nodeWithText("Dates"), std::move(node)});
    tester.pumpAndSettle();
  }
  // Read from the stylesheet the editor is given at that moment, since the room for the sheet is
  // made by changing its bottom padding.
  double documentBottomPadding() {
    return editorOptions().stylesheet.documentPadding.bottom;
  }
  bool sheetOpen() {
    return tester.any(
        tk::find::byType<SheetContentEditionSectionStyleBottomSheet>());
  }
  // The chapter title is drawn by its own widget and is pressed through its type, other blocks
  // through their text. Nothing is pumped here: some tests settle at once, others step through the
  // frames to watch the sheet open.
  void longPressText(const std::string &text) {
    tester.longPress(text == "Dates"
                         ? tk::find::byType<SheetContentGrandTitle>()
                         : tk::find::byTextContaining(text));
  }
  // The labels of the marked options, in the sheet's order.
  std::vector<std::string> marked() {
    // Buttons are paired with names by position, so optionNames() must have one entry for each
    // button, in the order the sheet draws them.
    std::vector<std::string> out;
    const auto options = tk::find::byType<
        SheetContentEditionSectionStyleBottomSheetOptionButton>();
    for (std::size_t i = 0; i < tester.count(options); ++i) {
      if (tester
              .widget<SheetContentEditionSectionStyleBottomSheetOptionButton>(
                  options.at(i))
              .selected()) {
        out.push_back(optionNames()[i]);
      }
    }
    return out;
  }
  // Labels of these tests, not texts of the screen. The position is what counts: "title" is the
  // second button and makes a header3, "subtitle" the third and makes a header4.
  static const std::vector<std::string> &optionNames() {
    static const std::vector<std::string> names{
        "chapter", "title", "subtitle", "body", "text block", "bullet list"};
    return names;
  }
  // Turns the name into a button index; "subtitle" is found at 2 and taps the third button. The
  // name must be in the list, as an unknown one gives the index 6, past the last button.
  void tapOption(const std::string &name) {
    const auto it = std::find(optionNames().begin(), optionNames().end(), name);
    tester.tap(tk::find::byType<
                   SheetContentEditionSectionStyleBottomSheetOptionButton>()
                   .at(static_cast<std::size_t>(it - optionNames().begin())));
    tester.pumpAndSettle();
  }
  // The highlight is recognised by its look, a box with padding 6 and radius 8, so a change of
  // either in the editor has to be followed here. The scroll test below counts on the same 6.
  bool highlighted() {
    return tester.any(tk::find::byWidgetPredicate(
        [](const tk::Widget &w) {
          const auto *box = dynamic_cast<const tk::Box *>(&w);
          return box != nullptr &&
                 box->options().padding == tk::EdgeInsets::all(6) &&
                 box->options().borderRadius == tk::BorderRadius::circular(8);
        },
        "section highlight"));
  }
};

// Each case goes through the whole flow: insert a block, press it, read the marks, choose an
// option, check the block, delete it. A kind without an option of its own still marks something:
// header1 and quote mark the two paragraph options, a numbered item the bullet list.
TEST_F(SectionStyleFlowTest,
       EachKindMarksItsOptionsAndAChoiceConvertsTheBlock) {
  struct Case {
    std::string name;
    ed::NodePtr node;
    std::string text;
    std::vector<std::string> marked;
    std::string choice;
    // Either "unorderedListItem", "paragraph" or a block type such as "header4"; the first two are
    // checked on the class of the node.
    std::string convertedTo;
  };
  const std::vector<Case> cases{
      {"header1, which no option offers",
       ed::ParagraphNode::make("n", ed::AttributedText("Grand"),
                               {{"blockType", "header1"}}),
       "Grand",
       {"body", "text block"},
       "subtitle",
       "header4"},
      {"numbered item",
       ed::ListItemNode::make("n", ed::ListItemType::ordered,
                              ed::AttributedText("premier")),
       "premier",
       {"bullet list"},
       "bullet list",
       "unorderedListItem"},
      {"quote",
       ed::ParagraphNode::make("n", ed::AttributedText("Citation"),
                               {{"blockType", "blockquote"}}),
       "Citation",
       {"body", "text block"},
       "text block",
       "paragraph"},
      {"paragraph, the marked choice again",
       ed::ParagraphNode::make("n", ed::AttributedText("Texte")),
       "Texte",
       {"body", "text block"},
       "body",
       "paragraph"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // All cases use the id "n", which is why the block is deleted at the end of each round before
    // the next one is inserted.
    insertAfterChapter(c.node);
    longPressText(c.text);
    tester.pumpAndSettle();
    ASSERT_TRUE(sheetOpen());
    EXPECT_EQ(marked(), c.marked);
    tapOption(c.choice);
    EXPECT_FALSE(sheetOpen());
    // Looked up again by its text: the conversion may put another node in the document, and the
    // one held by the case would still show the old kind.
    const auto node = editor()->document().nodeById(nodeWithText(c.text));
    ASSERT_TRUE(node);
    if (c.convertedTo == "unorderedListItem") {
      const auto *item = dynamic_cast<const ed::ListItemNode *>(node.get());
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->type(), ed::ListItemType::unordered);
    } else if (c.convertedTo == "paragraph") {
      EXPECT_TRUE(dynamic_cast<const ed::ParagraphNode *>(node.get()) !=
                  nullptr);
      // A plain paragraph may carry no block type or the explicit "paragraph"; both are accepted.
      EXPECT_TRUE(!node->blockType() || *node->blockType() == "paragraph")
          << node->blockType().value_or("");
    } else {
      EXPECT_EQ(node->blockType(), c.convertedTo);
    }
    // Back to a plain paragraph for the next case.
    editor()->execute(ed::requests::DeleteNode{node->id()});
    tester.pumpAndSettle();
  }
}

TEST_F(
    SectionStyleFlowTest,
    TheDocumentGetsRoomWhileTheSheetIsOpenAndClosingWithoutChoiceChangesNothing) {
  // Set before the base is measured, so that the difference below comes from the sheet and not
  // from the change of safe area.
  tester.setSafeArea(tk::EdgeInsets::only(0, 47, 0, 34));
  tester.pumpAndSettle();
  const double base = documentBottomPadding();
  const auto id = nodeWithText("Dates");
  longPressText("Dates");
  tester.pumpAndSettle();
  ASSERT_TRUE(sheetOpen());
  // 242 is the sheet's 208 plus the 34 of the bottom safe area.
  EXPECT_DOUBLE_EQ(documentBottomPadding() - base, 242);
  EXPECT_TRUE(highlighted());
  // The chapter option shows the insert menu's chapter badge.
  EXPECT_TRUE(tester.any(tk::find::descendant(
      tk::find::byType<SheetContentEditionSectionStyleBottomSheetOptionButton>().at(0),
      tk::find::byType<SheetContentEditionInsertChapterPreview>())));
  tester.tap(
      tk::find::byType<SheetContentEditionCraftBottomSheetCloseButton>());
  tester.pumpAndSettle();
  EXPECT_FALSE(sheetOpen());
  EXPECT_DOUBLE_EQ(documentBottomPadding(), base);
  // The stored "##" title is a header2, and closing must leave it so. The block is found by the id
  // taken before the sheet opened.
  EXPECT_EQ(editor()->document().nodeById(id)->blockType(), "header2");
  EXPECT_FALSE(highlighted());
  EXPECT_TRUE(editorOptions().focusNode->hasFocus());
}

TEST_F(SectionStyleFlowTest,
       WithTheKeyboardUpTheSheetOpensAboutOneHundredFiftyMillisecondsLater) {
  // A long page, so that the block pressed is scrolled with the keyboard up
  // and without it: the difference is the wait for the keyboard alone.
  for (int i = 0; i < 20; ++i) {
    // Each line goes right after the last stored paragraph, so they end up in reverse order; the
    // length of the page is all that matters.
    editor()->execute(ed::requests::InsertNodeAfter{
        nodeWithText("La Bastille tombe."),
        ed::ParagraphNode::make("line-" + std::to_string(i),
                                ed::AttributedText("Ligne"))});
  }
  tester.pumpAndSettle();
  // Opens the sheet once with a keyboard of the given height, closes it again and returns the
  // milliseconds from the fired long press to the sheet. The height is passed as the bottom view
  // inset.
  const auto openAfter = [&](double keyboard) {
    auto metrics =
        tk::MediaQueryData{}.withSafeArea(tk::EdgeInsets::only(0, 47, 0, 34));
    metrics.viewInsets = tk::EdgeInsets::only(0, 0, 0, keyboard);
    tester.setMetrics(metrics);
    tester.pumpAndSettle();
    auto hold = tester.startGesture(tk::find::byText("Le 14 juillet 1789."));
    tester.pump(std::chrono::milliseconds(501)); // the long press fires
    // Taken once the long press has fired, just before the finger lifts, which keeps the 501 ms of
    // holding out of the measure.
    const auto start = tester.clock().monotonic();
    hold.up();
    // Steps of 5 ms keep the measure fine, and 300 of them bound the wait to 1.5 s if the sheet
    // never comes.
    for (int i = 0; i < 300 && !sheetOpen(); ++i)
      tester.pump(std::chrono::milliseconds(5));
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        tester.clock().monotonic() - start);
    tester.pumpAndSettle();
    // EXPECT and not ASSERT, which needs a function returning void while this lambda returns the
    // time.
    EXPECT_TRUE(sheetOpen());
    // Closes the sheet so that the next run starts from the same state.
    tester.tapAt({5, 5}); // the transparent barrier
    tester.pumpAndSettle();
    EXPECT_FALSE(sheetOpen());
    return elapsed.count();
  };
  const auto without = openAfter(0);
  const auto with = openAfter(300);
  // Scrolling and opening take place in both runs and cancel out. What is left is the wait of 150
  // ms, with 50 ms of margin for frames and polling steps.
  EXPECT_GE(with - without, 150);
  EXPECT_LE(with - without, 200);
}

// The block goes high enough to stay above the sheet: 208 / 660 x 0.35 of the
// room the viewport leaves on an 844-high screen, even when it was in view.
TEST_F(SectionStyleFlowTest, TheStyledBlockIsScrolledAboveTheSheetThroughItsSectionKey) {
  tester.setSurfaceSize({390, 844});
  const auto target = nodeWithText("Le 14 juillet 1789.");
  // Thirty lines under the target leave the page something to scroll by without moving the target
  // itself.
  for (int i = 0; i < 30; ++i) {
    editor()->execute(ed::requests::InsertNodeAfter{
        target, ed::ParagraphNode::make("line-" + std::to_string(i),
                                        ed::AttributedText("Ligne"))});
  }
  tester.pumpAndSettle();
  const auto view = tester.rectOf(tk::find::byType<tk::SingleChildScrollView>());
  // The position before the press, to prove below that a block already in view still moves up.
  const double before = tester.rectOf(tk::find::byText("Le 14 juillet 1789.")).top;
  longPressText("Le 14 juillet 1789.");
  // The flow waits for a frame before it scrolls and opens the sheet.
  for (int i = 0; i < 40 && !sheetOpen(); ++i)
    tester.pump(std::chrono::milliseconds(50));
  tester.pumpAndSettle();
  ASSERT_TRUE(sheetOpen());
  ASSERT_TRUE(highlighted());
  // The keyed block is the highlighted box: the text and 6 around it.
  const auto text = tester.rectOf(tk::find::byText("Le 14 juillet 1789."));
  // 208 / 660 is 0.315, times 0.35 gives 0.1103.
  const double alignment = sheetContentEditionSectionScrollAlignment(208, 844);
  EXPECT_NEAR(alignment, 0.11, 0.001);
  EXPECT_LT(text.top, before);
  // An alignment of 0 puts the box at the top of the viewport and 1 at its bottom. The box is the
  // text plus 6 on each side, so it starts at text.top - 6 and is text.height + 12 high. In a
  // viewport of 600 with a text of 24, its top would be at 0.1103 × (600 - 36), about 62.
  EXPECT_NEAR(text.top - 6 - view.top,
              alignment * (view.height - (text.height + 12)), 3);
}

TEST_F(SectionStyleFlowTest,
       TheToolbarsSectionActionStylesTheCaretsBlockWithTheKeyboardDown) {
  const auto id = nodeWithText("La Bastille tombe.");
  // The toolbar has no pressed block to go by: the caret tells it which one to style.
  editor()->execute(ed::requests::ChangeSelection{
      ed::DocumentSelection::collapsed(ed::DocumentPosition::text(id, 3))});
  tester.pumpAndSettle();
  tester.tap(tk::find::byIcon(CustomImages::iconTextStyle()));
  for (int i = 0; i < 40 && !sheetOpen(); ++i)
    tester.pump(std::chrono::milliseconds(50));
  tester.pumpAndSettle();
  ASSERT_TRUE(sheetOpen());
  EXPECT_TRUE(highlighted());
  EXPECT_FALSE(editorOptions().focusNode->hasFocus());
  // The selection is gone while the sheet is open, yet the choice below reaches the right block,
  // so the flow has to remember the block from before it cleared the selection.
  EXPECT_FALSE(editor()->composer().selection());
  tapOption("title");
  EXPECT_EQ(editor()->document().nodeById(id)->blockType(), "header3");
  EXPECT_TRUE(editorOptions().focusNode->hasFocus());
}

TEST_F(SectionStyleFlowTest,
       UndoIsDimmedAndInertUntilTheFirstEditAndSaveAlwaysWorks) {
  // Reads the button from the tree at each call, because a rebuild replaces the widget and an old
  // copy would keep its old state.
  const auto undo = [&] {
    return tester.widget<SheetContentEditionHeaderHistoryButton>(
        tk::find::byType<SheetContentEditionHeaderHistoryButton>().at(0));
  };
  // Guards the index: the taps below reach undo as the first history button.
  ASSERT_EQ(undo().tooltipKey(), "sheet_content_edition_undo");
  EXPECT_FALSE(undo().enabled());
  // Both icons are drawn: their names are in the app's icon set.
  const tk::IconSet icons = AppIcons::set();
  const auto drawn = tk::find::descendant(
      tk::find::byType<SheetContentEditionHeaderHistoryButton>(), tk::find::byType<tk::Icon>());
  ASSERT_EQ(tester.count(drawn), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const auto& name = tester.widget<tk::Icon>(drawn.at(i)).name();
    EXPECT_NE(icons.asset(name), nullptr) << name;
  }
  // Save works before any change, and does not spin.
  const auto saveAtOpen = tester.widget<ClassicButton>(tk::find::byType<ClassicButton>().at(0)).options();
  EXPECT_TRUE(saveAtOpen.isEnabled);
  EXPECT_FALSE(saveAtOpen.isLoading);
  // The label is the bare translation key here, and it confirms that the first ClassicButton is
  // save.
  EXPECT_EQ(saveAtOpen.text, "misc_save");
  EXPECT_TRUE(tester.any(tk::find::byWidgetPredicate(
      [](const tk::Widget &w) {
        const auto *o = dynamic_cast<const tk::Opacity *>(&w);
        return o != nullptr &&
               o->opacity() ==
                   SheetContentEditionHeaderHistoryButton::kDisabledOpacity;
      },
      "dimmed history button")));
  // A tap on the dimmed button must do nothing; the chapter is still there afterwards.
  tester.tap(tk::find::byType<SheetContentEditionHeaderHistoryButton>().at(0));
  tester.pumpAndSettle();
  EXPECT_EQ(nodeWithText("Dates").empty(), false);

  tk::editor::testing::DocumentEditorTester keys{
      tester, *editorOptions().layoutKey, editor()};
  // Typing at offset 2 makes "Lax Bastille tombe.", so the original text can be found again only
  // once undo has run.
  keys.tapInNode(nodeWithText("La Bastille tombe."), 2);
  keys.typeText("x");
  tester.pumpAndSettle();
  EXPECT_TRUE(undo().enabled());
  tester.tap(tk::find::byType<SheetContentEditionHeaderHistoryButton>().at(0));
  tester.pumpAndSettle();
  EXPECT_FALSE(nodeWithText("La Bastille tombe.").empty());

  // Save is enabled whatever changed, and spins while the write runs.
  const auto save = [&] {
    return tester.widget<ClassicButton>(tk::find::byType<ClassicButton>().at(0))
        .options();
  };
  EXPECT_TRUE(save().isEnabled);
  EXPECT_FALSE(save().isLoading);
  // A new edit after the undo, so that there is a change to save.
  keys.typeText("y");
  // Without an automatic answer the write stays pending, which leaves time to see the button spin.
  writes->autoAnswer.reset();
  tester.tap(tk::find::byType<ClassicButton>().at(0));
  // One frame and no settling, since the write is still unanswered and the button is expected to
  // be loading.
  tester.pump();
  EXPECT_TRUE(save().isLoading);
  ASSERT_EQ(writes->waiting(), 1u);
  // Answers the write so that the screen can settle before the test ends.
  writes->answer(true);
  tester.pumpAndSettle();
}

} // namespace
} // namespace quorvel

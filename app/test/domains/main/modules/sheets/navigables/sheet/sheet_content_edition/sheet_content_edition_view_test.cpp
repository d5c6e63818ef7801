// The editor screen as a user meets it: the real editor view on the sheets
// manager over the scripted backend, driven by taps and typing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_view.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_header.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_markdown_document.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_table_node.hpp"
#include "toolkit/ui/widgets/text_field.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/bottom_sheets/sheet_content_edition_image_crop_viewport.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_image_import_overlay.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_insert_bottom_sheet.hpp"
#include "platform/plugins/recording_image_picker.hpp"
#include "toolkit/base/crypto.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_choice_list.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_section_style_bottom_sheet.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_toolbar.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_desktop_cta_card.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_desktop_cta_dismissal.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_chapter_navigation_button.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_chapter_picker.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_chapter_separator.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_grand_title.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_latex_aware_markdown_text.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_list_bullet_marker.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_read_markdown_styles.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_horizontal_rule.hpp"
#include "toolkit/editor/horizontal_rule_node.hpp"
#include "toolkit/editor/image_node.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_resizable_image.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_quote_focus_registry.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_table_focus_registry.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_quote.hpp"
#include "toolkit/editor/paragraph_node.hpp"
#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/managers/review_sheet_folders_manager.hpp"
#include "app/test/domains/shared/ui/components/generation_relaunch/relaunch_view_support.hpp"
#include "app/test/domains/shared/ui/components/themed_test_app.hpp"
#include "app/test/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/bottom_sheets/image_crop_test_pictures.hpp"
#include "app/test/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/bottom_sheets/image_sheet_test_fixture.hpp"
#include "app/test/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_screen_fixture.hpp"
#include "app/test/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_test_support.hpp"
#include "app/test/support/sheets_manager_fixture.hpp"
#include "toolkit/editor/document_editor.hpp"
#include "toolkit/editor/document_layout.hpp"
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

// The document most tests open: a chapter title, a paragraph, a maths block, a second paragraph
// and a two-by-two table, in that order. Tests lean on the layout: the maths block sits just
// before an editable paragraph, and the table comes last with nothing under it. Adding, moving or
// rewording a block changes caret targets, field counts and the block lists expected below.
constexpr const char* kViewStored =
    "## Dates\n\nLe 14 juillet 1789.\n\n$E = mc^2$\n\nLa Bastille tombe.\n\n| Année | Fait |\n| --- | --- |\n| 1789 | Bastille |";

// Opens the stored document before each test. The table and quote fixtures further down derive
// from this class, so their tests also start on this same unedited page.
class SheetContentEditionViewTest : public testing::SheetContentEditionScreenFixture {
 protected:
  void SetUp() override { openEditor(kViewStored, {.otherRows = {row(2)}}); }
  void tapBack() {
    tester.tap(tk::find::byIcon(CustomImages::iconArrowBack()));
    tester.pumpAndSettle();
  }
  // Both halves are needed: the home text alone could be found while the editor is still in the
  // tree, and a missing editor alone would not tell which page took its place.
  bool onHome() { return tester.any(tk::find::byText("home")) && !tester.any(tk::find::byType<SheetContentEditionView>()); }
  // Looks for a translation key rather than a sentence, because the test app shows keys
  // untranslated. Other finders and the banner checks in this file work the same way.
  bool prompting() { return tester.any(tk::find::byText("sheet_content_edition_unsaved_changes_title")); }
};

TEST_F(SheetContentEditionViewTest, WithoutChangesBackLeavesAtOnce) {
  ASSERT_TRUE(tester.any(tk::find::byType<SheetContentEditionView>()));
  tapBack();
  EXPECT_FALSE(prompting());
  EXPECT_TRUE(onHome());
  // An empty call list shows that leaving an unedited page does not save it in passing.
  EXPECT_TRUE(writes->calls.empty());
}

TEST_F(SheetContentEditionViewTest, TypedTextReachesTheDocumentAndBackAsksBeforeDiscarding) {
  auto keys = typing();
  // The id is taken before typing, because the text used to look the block up is about to change.
  // An empty id means that no block holds exactly that text.
  const auto id = nodeWithText("La Bastille tombe.");
  ASSERT_FALSE(id.empty());
  // Offset 2 lies just after "La", so the typed letter gives "Lax Bastille tombe.".
  keys.tapInNode(id, 2);
  keys.typeText("x");
  // Comparing ids, not just texts, shows that typing edits the block in place and keeps its
  // identity.
  EXPECT_EQ(nodeWithText("Lax Bastille tombe."), id);
  tapBack();
  ASSERT_TRUE(prompting());
  tester.tap(tk::find::byText("sheet_content_edition_unsaved_changes_discard"));
  tester.pumpAndSettle();
  EXPECT_TRUE(onHome());
  EXPECT_TRUE(writes->calls.empty());
}

TEST_F(SheetContentEditionViewTest, TheBackGestureWithChangesPromptsAndSavingLeavesWithTheBanner) {
  auto keys = typing();
  keys.tapInNode(nodeWithText("La Bastille tombe."), 0);
  keys.typeText("A ");
  // False means the back gesture was not let through: the page stays and the prompt opens instead.
  // Without this check a page that left and a page that asked would look alike until the next
  // line.
  EXPECT_FALSE(tester.pageBack());
  tester.pumpAndSettle();
  ASSERT_TRUE(prompting());
  tester.tap(tk::find::byText("sheet_content_edition_unsaved_changes_save"));
  tester.pumpAndSettle();
  ASSERT_EQ(writes->calls.size(), 1u);
  // Looks for a fragment of the stored markdown, so the test does not depend on how the other
  // blocks are written out.
  EXPECT_NE(writes->calls[0].sheet.content()->find("A La Bastille"), std::string::npos);
  EXPECT_TRUE(onHome());
  EXPECT_EQ(testing::shownBanners(tester),
            (std::vector<testing::ShownBanner>{{"sheet_edition_view_save_success_message", BannerType::success}}));
}

TEST_F(SheetContentEditionViewTest, AFailedSaveFromTheHeaderStaysWithTheErrorBanner) {
  auto keys = typing();
  keys.tapInNode(nodeWithText("La Bastille tombe."), 0);
  keys.typeText("A ");
  // With the automatic answer off, the write is still recorded but the save ends in the error
  // banner. This must be set before the tap, since the tap starts the save.
  writes->autoAnswer = false;
  tester.tap(tk::find::byText("misc_save"));
  tester.pumpAndSettle();
  EXPECT_EQ(writes->calls.size(), 1u);
  EXPECT_FALSE(onHome());
  EXPECT_EQ(testing::shownBanners(tester),
            (std::vector<testing::ShownBanner>{{"sheet_edition_view_save_error_message", BannerType::error}}));
  // Still unsaved: leaving asks (the banner covers the header: the back gesture).
  EXPECT_FALSE(tester.pageBack());
  tester.pumpAndSettle();
  EXPECT_TRUE(prompting());
}

TEST_F(SheetContentEditionViewTest, TheInsertLabelShrinksToItsButtonOnANarrowScreen) {
  // The same open page is resized from 390 to 320, so the second pass also checks that the header
  // of controls is laid out again when the width changes.
  for (const double width : {390.0, 320.0}) {
    tester.setSurfaceSize({width, 844});
    tester.pumpAndSettle();
    // The untranslated key is a long label: it ends before the gap to the keyboard button.
    const auto label = tester.rectOf(tk::find::byText("sheet_content_edition_insert_button"));
    const auto keyboard = tester.rectOf(tk::find::byIcon(CustomImages::iconKeyboard()));
    EXPECT_LE(label.right(), keyboard.left - 16) << width;
  }
}

TEST_F(SheetContentEditionViewTest, ATapInAMathsBlockPutsTheCaretInTheNextEditableBlock) {
  auto keys = typing();
  const auto next = nodeWithText("La Bastille tombe.");
  // The maths block is the one tapped, yet the caret is expected in the paragraph after it. The id
  // of that paragraph is read beforehand, as typing changes its text.
  keys.tapInNode(nodeWithText("$E = mc^2$"));
  tester.pumpAndSettle();
  const auto& selection = editor()->composer().selection();
  ASSERT_TRUE(selection);
  EXPECT_EQ(selection->extent.nodeId, next);
  // The letter lands before "La", which places the redirected caret at offset 0 of the paragraph.
  // The maths source is checked afterwards to show that no keystroke reached it.
  keys.typeText("Z");
  EXPECT_FALSE(nodeWithText("ZLa Bastille tombe.").empty());
  EXPECT_FALSE(nodeWithText("$E = mc^2$").empty());
}

TEST_F(SheetContentEditionViewTest, WordsSelectedInAParagraphShowTheWordRowAndBoldActsOnThem) {
  auto keys = typing();
  const auto id = nodeWithText("La Bastille tombe.");
  EXPECT_FALSE(tester.any(tk::find::byIcon(CustomImages::iconEmphasize())));
  // In "La Bastille tombe." the range 3 to 11 covers "Bastille": the B is at 3 and the space after
  // the last e is at 11, the end being excluded.
  keys.selectRange(id, 3, 11);
  tester.pumpAndSettle();
  ASSERT_TRUE(tester.any(tk::find::byIcon(CustomImages::iconEmphasize())));
  tester.tap(tk::find::byIcon(CustomImages::iconEmphasize()));
  tester.pumpAndSettle();
  // The block is fetched again by id after the tap, so the check reads the document as bold left
  // it and not a node held from before.
  const auto* text = dynamic_cast<const tk::editor::TextNode*>(editor()->document().nodeById(id).get());
  EXPECT_TRUE(text->text().hasAttributionsThroughout({tk::editor::Attribution::bold()}, 3, 11));
  // A heading's words keep the classic row.
  keys.selectRange(nodeWithText("Dates"), 0, 3);
  tester.pumpAndSettle();
  EXPECT_FALSE(tester.any(tk::find::byIcon(CustomImages::iconEmphasize())));
  EXPECT_TRUE(tester.any(tk::find::byIcon(CustomImages::iconPlus())));
}

TEST_F(SheetContentEditionViewTest, ALongPressStylesTextBlocksOnly) {
  // The stored picture is made available before the image block goes in, so the block finds
  // something to load. Its 90 by 60 pixels have the same 3:2 ratio as the 300 by 200 given to the
  // node.
  showStoredPictures(testing::makeTestJpeg(90, 60));
  // Order matters for these two insertions: the image is placed after the block with id "rule", so
  // the rule has to exist first.
  editor()->execute(tk::editor::requests::InsertNodeAfter{
      nodeWithText("Le 14 juillet 1789."), tk::editor::HorizontalRuleNode::make("rule")});
  editor()->execute(tk::editor::requests::InsertNodeAfter{
      "rule", tk::editor::ImageNode::make("image", "img/a-img.jpeg", "", {300, 200})});
  const auto image = tk::find::byType<SheetContentEditionResizableImage>();
  // Signed, downloaded and decoded: the block is the picture, 300 × 200.
  ASSERT_TRUE(settleUntil([&] { return tester.any(image) && tester.rectOf(image).height > 100; }));
  tester.pumpAndSettle();
  EXPECT_DOUBLE_EQ(tester.rectOf(image).height, 200);
  // Serialised once before the presses and compared after each one. A press that opened no sheet
  // but still altered a block would show up here.
  const auto before = SheetContentMarkdownDocument::serializeDocument(editor()->document());
  // The table is pressed through its add-row label, which gives a point that belongs to the table
  // block.
  for (const auto& [name, finder] : std::vector<std::pair<std::string, tk::testing::Finder>>{
           {"rule", tk::find::byType<SheetContentHorizontalRule>()},
           {"image", image},
           {"table", tk::find::byText("sheet_content_edition_table_add_row")}}) {
    tester.longPress(finder);
    tester.pumpAndSettle();
    EXPECT_FALSE(tester.any(tk::find::byType<SheetContentEditionSectionStyleBottomSheet>())) << name;
    EXPECT_EQ(SheetContentMarkdownDocument::serializeDocument(editor()->document()), before) << name;
  }
  tester.longPress(tk::find::byType<SheetContentGrandTitle>());
  tester.pumpAndSettle();
  EXPECT_TRUE(tester.any(tk::find::byType<SheetContentEditionSectionStyleBottomSheet>()));
  // The chapter becomes a title from the sheet.
  tester.tap(tk::find::byText("sheet_content_edition_insert_h2_label"));
  tester.pumpAndSettle();
  // The label speaks of h2 while the block becomes "header3". Chapters use "header2" in this
  // editor, so a title inside a chapter sits one level lower.
  EXPECT_EQ(editor()->document().nodeById(nodeWithText("Dates"))->blockType(), "header3");
}

// The blocks as the editor draws them.
class SheetContentEditionBlocksTest : public testing::SheetContentEditionScreenFixture {
 protected:
  // Reads the numbers from the title widgets on screen, in the order they are found, rather than
  // counting headings in the document. This way the tests see what the user sees, including a
  // title that was not redrawn after an edit.
  std::vector<int> chapterNumbers() {
    std::vector<int> numbers;
    const auto titles = tk::find::byType<SheetContentGrandTitle>();
    for (std::size_t i = 0; i < tester.count(titles); ++i) {
      numbers.push_back(tester.widget<SheetContentGrandTitle>(titles.at(i)).number());
    }
    return numbers;
  }
  std::size_t separators() { return tester.count(tk::find::byType<SheetContentChapterSeparator>()); }
  // Level-3 headings take the folder's colour.
  std::optional<tk::Color> folderColour() {
    // The paragraph passed here is a throwaway that does not join the document. It exists to ask
    // the editor's stylesheet which colour a level-3 heading would get.
    return editorOptions().stylesheet.styleFor(*testing::para("h", "x", "header3")).textStyle->color;
  }
};

// A chapter added or removed above another renumbers it at once.
TEST_F(SheetContentEditionBlocksTest, ChapterTitlesAreNumberedWithASeparatorFromTheSecondAndFollowEdits) {
  openEditor(kViewStored);
  EXPECT_EQ(chapterNumbers(), std::vector<int>{1});
  EXPECT_EQ(separators(), 0u);
  // A second "header2" block at index 0 pushes "Dates" down to number 2. There is one separator
  // for two titles, because the first chapter has none above it.
  editor()->execute(tk::editor::requests::InsertNodeAtIndex{0, testing::para("first", "Avant", "header2")});
  tester.pumpAndSettle();
  EXPECT_EQ(chapterNumbers(), (std::vector<int>{1, 2}));
  EXPECT_EQ(separators(), 1u);
  // The separator stands above the second title.
  EXPECT_LT(tester.rectOf(tk::find::byType<SheetContentChapterSeparator>()).bottom(),
            tester.rectOf(tk::find::byText("Dates")).top);
  // One undo takes back the single insertion, so the numbering has to fall from {1, 2} to {1} and
  // the separator has to go as well.
  editor()->undo();
  tester.pumpAndSettle();
  EXPECT_EQ(chapterNumbers(), std::vector<int>{1});
  EXPECT_EQ(separators(), 0u);
  // Sheet 1's folder is not among the loaded ones.
  EXPECT_EQ(folderColour(), SheetContentReadMarkdownStyles::sectionColor(FolderColor::mimosa));
}

TEST_F(SheetContentEditionBlocksTest, MathsBlocksShowTypesetAndTakeNoCaret) {
  openEditor(kViewStored);
  // A list item mixing maths with plain text. One formula is enough for the whole item to be shown
  // typeset, so its full source "$x$ + 1" is what the widget holds.
  editor()->execute(tk::editor::requests::InsertNodeAfter{nodeWithText("Dates"), testing::item("math-item", "$x$ + 1")});
  tester.pumpAndSettle();
  const auto typeset = tk::find::byType<SheetContentLatexAwareMarkdownText>();
  // One typeset widget for the new item and one for the stored maths block. The item was inserted
  // right after the title, so it is found at index 0 and the stored block at index 1.
  ASSERT_EQ(tester.count(typeset), 2u);
  EXPECT_EQ(tester.widget<SheetContentLatexAwareMarkdownText>(typeset.at(0)).options().text, "$x$ + 1");
  EXPECT_EQ(tester.widget<SheetContentLatexAwareMarkdownText>(typeset.at(1)).options().text, "$E = mc^2$");
  EXPECT_TRUE(tester.any(tk::find::byType<SheetContentListBulletMarker>()));
  typing().tapInNode("math-item");
  tester.pumpAndSettle();
  // The selection must exist before its block is compared: the tap on the item moves the caret
  // elsewhere, it does not leave the editor without one.
  ASSERT_TRUE(editor()->composer().selection());
  EXPECT_NE(editor()->composer().selection()->extent.nodeId, "math-item");
}

// With nothing selected the manager answers a blank sheet no row matches:
// the screen has no sheet and a save fails instead of writing nowhere.
TEST_F(SheetContentEditionBlocksTest, WithoutASheetTitlesAreLavandaAndASaveWritesNothing) {
  openEditor(kViewStored, {.selectSheet = false});
  // Without a sheet the heading colour falls back to lavanda. That is a different case from a
  // sheet whose folder is not loaded, which gets mimosa in the numbering test above.
  EXPECT_EQ(folderColour(), SheetContentReadMarkdownStyles::sectionColor(FolderColor::lavanda));
  EXPECT_FALSE(tester.any(tk::find::byText("sheet_content_edition_content_title")));
  // The document is edited first, so the empty write list afterwards cannot be put down to an
  // unchanged page.
  editor()->execute(tk::editor::requests::InsertNodeAtEnd{testing::para("p", "Texte")});
  tester.tap(tk::find::byText("misc_save"));
  tester.pumpAndSettle();
  EXPECT_TRUE(writes->calls.empty());
  EXPECT_EQ(testing::shownBanners(tester),
            (std::vector<testing::ShownBanner>{{"sheet_edition_view_save_error_message", BannerType::error}}));
  EXPECT_TRUE(tester.any(tk::find::byType<SheetContentEditionView>()));
}

// The chapter button and picker over a long page.
class SheetContentEditionChaptersViewTest : public testing::SheetContentEditionScreenFixture {
 protected:
  // Builds 63 blocks: a title with 40 lines, a second title with 20 lines, then a closing line.
  // The first part makes the page long enough to scroll past 300, and the lines after "Suite"
  // leave room below it to bring that title near the top of the view.
  void SetUp() override {
    std::string stored = "## Dates\n\n";
    for (int i = 0; i < 40; ++i) stored += "Ligne " + std::to_string(i) + ".\n\n";
    stored += "## Suite\n\n";
    for (int i = 0; i < 20; ++i) stored += "Suite " + std::to_string(i) + ".\n\n";
    openEditor(stored + "Fin.");
  }
  // The button stays in the tree while hidden, so finding it proves nothing. Its own visible flag
  // has to be read.
  bool buttonShown() {
    return tester.widget<SheetContentChapterNavigationButton>(tk::find::byType<SheetContentChapterNavigationButton>())
        .visible();
  }
  void scrollTo(double offset) {
    page().jumpTo(offset);
    tester.pumpAndSettle();
  }
};

TEST_F(SheetContentEditionChaptersViewTest, TheButtonShowsFromTwoChaptersScrolled120AndFollowsTheirCount) {
  // The steps run in order on one page. 119 and 120 pin the threshold, with 120 itself counting as
  // shown. Going back to 60 checks that the button hides again, and ending on 300 leaves the page
  // scrolled for the chapter count checks that follow.
  const std::vector<std::pair<double, bool>> offsets{{0, false}, {119, false}, {120, true}, {60, false}, {300, true}};
  for (const auto& [offset, shown] : offsets) {
    scrollTo(offset);
    EXPECT_EQ(buttonShown(), shown) << offset;
  }
  // One chapter left: hidden at once; two again: shown at once.
  editor()->execute(tk::editor::requests::DeleteNode{nodeWithText("Suite")});
  // The page still stands well past 120, so the change in visibility can come from the chapter
  // count alone. Deleting the title "Suite" leaves its lines in place, and the page stays long.
  tester.pumpAndSettle();
  EXPECT_FALSE(buttonShown());
  editor()->undo();
  tester.pumpAndSettle();
  EXPECT_TRUE(buttonShown());
}

TEST_F(SheetContentEditionChaptersViewTest, ThePickerNamesAnEmptyChapterAndScrollsTheChosenOneNearTheTop) {
  // Two chapters are stored and this adds a third with an empty title, hence the three picker
  // items below. In the picker it goes by the placeholder text instead of a blank line.
  editor()->execute(tk::editor::requests::InsertNodeAtEnd{testing::para("empty-chapter", "", "header2")});
  scrollTo(300);
  tester.tap(tk::find::byType<SheetContentChapterNavigationButton>());
  tester.pumpAndSettle();
  ASSERT_EQ(tester.count(tk::find::byType<SheetContentChapterPickerItem>()), 3u);
  // Titles show as the read view writes them (maths typeset).
  EXPECT_TRUE(tester.any(tk::find::byWidgetPredicate(
      [](const tk::Widget& w) {
        const auto* title = dynamic_cast<const SheetContentLatexAwareMarkdownText*>(&w);
        return title != nullptr && title->options().text == "sheet_content_fromscratch_placeholder";
      },
      "the placeholder title")));
  // The page is put back to the top while the picker is still open, so the scroll to the chosen
  // chapter starts from 0 and covers a real distance.
  scrollTo(0);
  // Items are found in document order, so index 1 is "Suite".
  tester.tap(tk::find::byType<SheetContentChapterPickerItem>().at(1));
  // The scroll runs 350 ms from its first move to its last.
  double last = page().offset();
  using Instant = decltype(tester.clock().monotonic());
  std::optional<Instant> firstMove;
  Instant lastMove{};
  // Up to 200 frames of 5 ms give one second, enough for a 350 ms scroll and the time before it
  // starts. Frames in which the offset stays put are skipped, so the wait before the first move is
  // not counted.
  for (int i = 0; i < 200; ++i) {
    tester.pump(std::chrono::milliseconds(5));
    if (page().offset() == last) continue;
    last = page().offset();
    if (!firstMove) firstMove = tester.clock().monotonic();
    lastMove = tester.clock().monotonic();
  }
  ASSERT_TRUE(firstMove);
  const std::chrono::duration<double, std::milli> scrolling = lastMove - *firstMove;
  // The moves are seen at 5 ms steps and the first one is noticed after it has happened, so the
  // measured time can fall a little short. The margin of 20 allows for about four frames.
  EXPECT_NEAR(scrolling.count(), 350, 20);
  // The keyed chapter block (gap, separator, gap, title) at alignment 0.05.
  const auto view = tester.rectOf(tk::find::byType<tk::SingleChildScrollView>().at(0));
  // Separator 0 and title 1 belong to the same chapter: the first title has no separator, so the
  // separators lag the titles by one.
  const auto separator = tester.rectOf(tk::find::byType<SheetContentChapterSeparator>().at(0));
  const auto title = tester.rectOf(tk::find::byType<SheetContentGrandTitle>().at(1));
  const double top = separator.top - 48;
  // The alignment applies to the free height, which is the view less the block. With a view of 700
  // and a block of 150, the block's top should lie 0.05 × 550 = 27.5 below the view's top.
  EXPECT_NEAR(top - view.top, 0.05 * (view.height - (title.bottom() - top)), 2);
}

// The web-app card of the read screen, once a day per sheet.
class SheetContentEditionDesktopCtaTest : public testing::SheetContentEditionScreenFixture {
 protected:
  // Created anew for each test, so a card closed in one test is not remembered in the next. The
  // test keeps its own handle on the store given to the editor, to read or write dismissals
  // directly.
  std::shared_ptr<tk::InMemoryPreferencesStore> viewPrefs = std::make_shared<tk::InMemoryPreferencesStore>();
  bool cardShown() { return tester.any(tk::find::byType<SheetContentDesktopCtaCard>()); }
};

TEST_F(SheetContentEditionDesktopCtaTest, TheCardShowsAboveTheToolbarUntilClosedForTheDay) {
  openEditor(kViewStored, {.preferences = viewPrefs});
  ASSERT_TRUE(cardShown());
  // The card ends 16 above the toolbar. The half-unit margin absorbs rounding in the layout.
  EXPECT_NEAR(tester.rectOf(tk::find::byType<SheetContentDesktopCtaCard>()).bottom() + 16,
              tester.rectOf(tk::find::byType<SheetContentEditionToolbar>()).top, 0.5);
  tester.tap(tk::find::byType<SheetContentDesktopCtaCardCloseButton>());
  tester.pumpAndSettle();
  EXPECT_FALSE(cardShown());
  // Reads the store itself under sheet id 1, which shows that the closing was recorded and not
  // just that the widget went away.
  EXPECT_TRUE(SheetContentDesktopCtaDismissal::isDismissedTodayForSheet(*viewPrefs, 1));
  EXPECT_TRUE(tester.any(tk::find::byType<SheetContentEditionView>()));
}

TEST_F(SheetContentEditionDesktopCtaTest, ACardClosedTodayStaysHidden) {
  // The dismissal is written before the editor opens, so this covers a page opened later the same
  // day rather than a card closed in front of the user.
  SheetContentDesktopCtaDismissal::dismissForToday(*viewPrefs, 1);
  openEditor(kViewStored, {.preferences = viewPrefs});
  EXPECT_FALSE(cardShown());
}

// Text shown typeset by the read view's renderer.
tk::testing::Finder typesetText(const std::string& text) {
  // Matches on the source text given to the renderer, dollar signs included, since the drawn
  // formula is no longer that string. The predicate captures the text by copy because the finder
  // is used after this function has returned.
  return tk::find::byWidgetPredicate(
      [text](const tk::Widget& w) {
        const auto* typeset = dynamic_cast<const SheetContentLatexAwareMarkdownText*>(&w);
        return typeset != nullptr && typeset->options().text == text;
      },
      "typeset \"" + text + "\"");
}

class SheetContentEditionTableViewTest : public SheetContentEditionViewTest {
 protected:
  // Looks up the first table at each call and gives null when there is none. Callers ask again
  // after an edit instead of keeping the pointer, because replacing the node puts another object
  // in the document.
  std::shared_ptr<const SheetContentTableNode> table() {
    for (const auto& node : editor()->document().nodes()) {
      if (auto t = std::dynamic_pointer_cast<const SheetContentTableNode>(node)) return t;
    }
    return nullptr;
  }
  // Cells are counted row by row, header row included. In the stored table, 2 is "1789" and 3 is
  // "Bastille", which matches rows()[1][0] and rows()[1][1]. A cell shown typeset has no field and
  // shifts the indexes after it.
  tk::testing::Finder cell(int index) { return tk::find::byType<tk::TextField>().at(index); }
};

TEST_F(SheetContentEditionTableViewTest, AFocusedCellsTextIsSavedWithoutLeavingTheCell) {
  ASSERT_TRUE(table());
  ASSERT_EQ(tester.count(tk::find::byType<tk::TextField>()), 4u);
  tester.enterText(cell(3), "Prise");
  tester.pump();
  // Still only in the field: the node takes it when the cell loses focus.
  EXPECT_EQ(table()->rows()[1][1], "Bastille");
  tester.tap(tk::find::byText("misc_save"));
  tester.pumpAndSettle();
  ASSERT_EQ(writes->calls.size(), 1u);
  // The write holds "Prise" although the cell still had the focus at the tap, so saving has to
  // collect the pending text of that cell before the document is serialised.
  EXPECT_NE(writes->calls[0].sheet.content()->find("| 1789 | Prise |"), std::string::npos)
      << *writes->calls[0].sheet.content();
}

TEST_F(SheetContentEditionTableViewTest, ATapOutsideTheTableEndsItsCellsEditingButOneOnTheToolbarDoesNot) {
  // The registry is one shared instance, asked afresh at each call, so the same lambda serves
  // before and after the focus changes.
  const auto cellFocused = [] { return SheetContentEditionTableFocusRegistry::instance().hasFocusedCell(); };
  tester.enterText(cell(3), "Prise");
  tester.pump();
  ASSERT_TRUE(cellFocused());
  // The toolbar is of the table's group: a finger down on it ends nothing.
  auto onToolbar = tester.startGesture(tk::find::byIcon(CustomImages::iconKeyboard()));
  EXPECT_TRUE(cellFocused());
  // The gesture is cancelled rather than lifted, so it does not end as a tap on the keyboard
  // button, which could change the focus for another reason.
  onToolbar.cancel();
  tester.pump();
  EXPECT_EQ(table()->rows()[1][1], "Bastille");
  // The title above the document is outside: the cell stops and the node takes its text.
  tester.tap(tk::find::byText("sheet_content_edition_content_title"));
  tester.pumpAndSettle();
  EXPECT_FALSE(cellFocused());
  EXPECT_EQ(table()->rows()[1][1], "Prise");
  // Ending the cell's editing hands the focus to the editor instead of dropping it.
  EXPECT_TRUE(editorOptions().focusNode->hasFocus());
}

TEST_F(SheetContentEditionTableViewTest, AddingARowOrAColumnWritesTheTableAndAnUndoShowsTheOldRows) {
  tester.tap(tk::find::byText("sheet_content_edition_table_add_row"));
  tester.pumpAndSettle();
  // The counts follow from the two-by-two table: a row makes 3 × 2 cells, then a column makes 3 ×
  // 3 = 9. The undo takes back the column alone, leaving 6 fields, so each addition is a step of
  // its own in the history.
  EXPECT_EQ(table()->rows().size(), 3u);
  tester.tap(tk::find::byText("sheet_content_edition_table_add_column"));
  tester.pumpAndSettle();
  EXPECT_EQ(table()->rows()[0].size(), 3u);
  EXPECT_EQ(tester.count(tk::find::byType<tk::TextField>()), 9u);
  editor()->undo();
  tester.pumpAndSettle();
  EXPECT_EQ(tester.count(tk::find::byType<tk::TextField>()), 6u);
}

TEST_F(SheetContentEditionTableViewTest, AnAllEmptyTableShowsNothing) {
  // Two ways to be empty: no rows at all, and two rows without a cell. The table node stays in the
  // document although nothing is drawn for it, which is why table() still finds it on the second
  // pass.
  for (const auto& rows : std::vector<SheetContentTableNode::Rows>{{}, {{}, {}}}) {
    editor()->execute(tk::editor::requests::ReplaceNode{table()->id(), table()->copyWithRows(rows)});
    tester.pumpAndSettle();
    EXPECT_EQ(tester.count(tk::find::byType<tk::TextField>()), 0u) << rows.size();
    EXPECT_FALSE(tester.any(tk::find::byText("sheet_content_edition_table_add_row"))) << rows.size();
  }
}

TEST_F(SheetContentEditionTableViewTest, TypingInACellThenTappingTheNextWritesTheFirstAndTheNextKeepsItsCaret) {
  tester.enterText(cell(2), "1790");
  tester.pump();
  // This tap does two things at once: the first cell loses the focus and writes its text to the
  // node, and the second cell gains it. The redraw caused by that write must not take the focus
  // from the cell just entered.
  tester.tap(cell(3));
  tester.pumpAndSettle();
  EXPECT_EQ(table()->rows()[1][0], "1790");
  EXPECT_TRUE(tester.widget<tk::TextField>(cell(3)).options().focusNode->hasFocus());
  EXPECT_TRUE(SheetContentEditionTableFocusRegistry::instance().hasFocusedCell());
}

TEST_F(SheetContentEditionTableViewTest, ACellHoldingMathsShowsItTypesetAndTakesNoCaret) {
  editor()->execute(
      tk::editor::requests::ReplaceNode{table()->id(), table()->copyWithRows({{"Année", "Fait"}, {"$x^2$", "Bastille"}})});
  tester.pumpAndSettle();
  // Four cells less the one holding maths leaves three fields. The formula is drawn in its place
  // and is looked up by its source instead.
  EXPECT_EQ(tester.count(tk::find::byType<tk::TextField>()), 3u);
  ASSERT_TRUE(tester.any(typesetText("$x^2$")));
  tester.tap(typesetText("$x^2$"));
  tester.pumpAndSettle();
  EXPECT_FALSE(SheetContentEditionTableFocusRegistry::instance().hasFocusedCell());
}

// The strip under a table sends the caret to the next block the editor can
// take, past a quote; with none, into a new empty paragraph.
TEST_F(SheetContentEditionTableViewTest, TheStripUnderTheTableSendsTheCaretBelowIt) {
  // The strip is the last 24 of the table's block.
  const auto tapStrip = [&] {
    // Measured at each call, as the block may have moved since the last tap. The point tapped is
    // 12 above the bottom, the middle of the 24-high strip.
    const auto box = *typing().layout().rectForNode(table()->id());
    tester.tapAt({box.left + 20, box.bottom() - 12});
    // A tap of its own, not the second of a double tap.
    tester.pump(std::chrono::milliseconds(500));
    tester.pumpAndSettle();
  };
  // Kept as a reference, so lastNode() and size() below follow the document through the edits made
  // by the taps.
  const auto& document = editor()->document();
  // The first half needs a table with nothing under it. If a block followed, the tap would go
  // there and no paragraph would be added.
  ASSERT_EQ(document.lastNode()->id(), table()->id());
  tapStrip();
  const auto added = document.lastNode();
  ASSERT_NE(added->id(), table()->id());
  EXPECT_EQ(dynamic_cast<const tk::editor::TextNode&>(*added).text().text(), "");
  ASSERT_TRUE(editor()->composer().selection());
  EXPECT_EQ(editor()->composer().selection()->extent.nodeId, added->id());

  // The quote goes between the table and the paragraph added by the first tap. The second tap
  // therefore has to step over the quote to reach a block that takes the caret.
  editor()->execute(tk::editor::requests::InsertNodeAfter{table()->id(), testing::quote("q", "Vivre libre")});
  // The keyboard goes down, so the strip shows again.
  editor()->execute(tk::editor::requests::ClearSelection{});
  editorOptions().focusNode->unfocus();
  tester.pumpAndSettle();
  // The size is taken before the tap so that an unchanged count proves the existing paragraph was
  // reused and no other one created.
  const auto count = document.size();
  tapStrip();
  EXPECT_EQ(document.size(), count);
  ASSERT_TRUE(editor()->composer().selection());
  EXPECT_EQ(editor()->composer().selection()->extent, tk::editor::DocumentPosition::text(added->id(), 0));
}

class SheetContentEditionQuoteViewTest : public SheetContentEditionViewTest {
 protected:
  // Inserts a quote after the block with the given text and waits for it to be drawn. The id is
  // fixed, so a test holds one such quote at a time and has to delete it before adding another.
  // The author entry is written even when empty.
  std::string addQuote(const std::string& body, const std::string& afterText, const std::string& author = "") {
    auto metadata = tk::editor::NodeMetadata{
        {std::string(tk::editor::metadata_keys::blockType), std::string(sheet_content_block_types::quote)},
        {std::string(tk::editor::metadata_keys::quoteAuthor), author}};
    auto node = tk::editor::ParagraphNode::make("quote-1", tk::editor::AttributedText(body), metadata);
    editor()->execute(tk::editor::requests::InsertNodeAfter{nodeWithText(afterText), node});
    tester.pumpAndSettle();
    return "quote-1";
  }
  // A quote's field, by the label of its focus node.
  static tk::testing::Finder quoteField(const std::string& label) {
    // The table's cells are text fields too, so the type alone would not single out a quote's
    // field. Fields without a focus node are skipped before the label is read.
    return tk::find::byWidgetPredicate(
        [label](const tk::Widget& w) {
          const auto* field = dynamic_cast<const tk::TextField*>(&w);
          return field != nullptr && field->options().focusNode != nullptr &&
                 field->options().focusNode->debugLabel() == label;
        },
        "the quote's field " + label);
  }
  tk::testing::Finder bodyField() { return quoteField("sheetQuoteBody"); }
  tk::testing::Finder authorField() { return quoteField("sheetQuoteAuthor"); }
  // Returns a marker instead of failing when the quote is no longer there, so a test can compare
  // against "<gone>" to check a removal.
  std::string quoteText() {
    const auto* t = dynamic_cast<const tk::editor::TextNode*>(editor()->document().nodeById("quote-1").get());
    return t != nullptr ? t->text().text() : "<gone>";
  }
};

TEST_F(SheetContentEditionQuoteViewTest, ATapOnTheQuoteFocusesItsBodyAndTheFirstLetterReplacesThePlaceholder) {
  // The placeholder is three characters long: two quotation marks and the space between. That is
  // the 0 to 3 selection checked below, counted in characters and not in bytes.
  addQuote("« »", "Le 14 juillet 1789.", "Danton");
  const auto field = [&] { return tester.widget<tk::TextField>(bodyField()).options(); };
  tester.tap(bodyField());
  tester.pump();
  // The editor holds no selection of its own while the quote's field is being edited, so the caret
  // is in one place at a time.
  EXPECT_FALSE(editor()->composer().selection());
  ASSERT_TRUE(field().focusNode->hasFocus());
  // The placeholder is selected after a delay of 400 ms, not on the tap itself. With the whole
  // text selected, the first letter typed takes its place.
  tester.pump(std::chrono::milliseconds(400));
  tester.pumpAndSettle();
  EXPECT_EQ(field().controller->selection().start(), 0);
  EXPECT_EQ(field().controller->selection().end(), 3);
  tester.enterText(bodyField(), "Liberté");
  tester.pumpAndSettle();
  EXPECT_EQ(quoteText(), "Liberté");
}

TEST_F(SheetContentEditionQuoteViewTest, LeavingTheBodyBeforeFourHundredMillisecondsCancelsThePlaceholderSelection) {
  addQuote("« »", "Le 14 juillet 1789.");
  // Focuses the body through the registry rather than with a tap, so the delay starts with no
  // gesture involved.
  ASSERT_TRUE(SheetContentEditionQuoteFocusRegistry::instance().focusBody("quote-1"));
  tester.pump(std::chrono::milliseconds(100));
  EXPECT_TRUE(tester.widget<tk::TextField>(bodyField()).options().controller->selection().isCollapsed());
  typing().tapInNode(nodeWithText("La Bastille tombe."), 0);
  // With the 100 ms already spent this makes 600, well past the 400 at which the selection would
  // have been made. A delay left running would show here as a selected placeholder in a field
  // without focus.
  tester.pump(std::chrono::milliseconds(500));
  tester.pumpAndSettle();
  const auto options = tester.widget<tk::TextField>(bodyField()).options();
  EXPECT_FALSE(options.focusNode->hasFocus());
  EXPECT_TRUE(options.controller->selection().isCollapsed());
}

TEST_F(SheetContentEditionQuoteViewTest, ALineBreakOrDoneInTheBodyLeavesForTheNextEditableBlockWithoutEnteringIt) {
  addQuote("Vivre libre", "Le 14 juillet 1789.");
  const std::vector<std::pair<std::string, std::function<void()>>> exits{
      {"line break", [&] { tester.enterText(bodyField(), "Vivre libre\nou mourir"); }},
      {"done", [&] { tester.testTextInputAction(bodyField(), tk::TextInputAction::done); }}};
  // Both exits run on the same quote, so the second pass also depends on the first having left its
  // text as it was.
  for (const auto& [name, leave] : exits) {
    tester.showKeyboard(bodyField());
    tester.pumpAndSettle();
    ASSERT_TRUE(tester.widget<tk::TextField>(bodyField()).options().focusNode->hasFocus()) << name;
    leave();
    tester.pumpAndSettle();
    // The line break and the words after it are both dropped: "Vivre libre\nou mourir" leaves
    // "Vivre libre". The break acts as a request to leave, not as text.
    EXPECT_EQ(quoteText(), "Vivre libre") << name;
    EXPECT_FALSE(tester.widget<tk::TextField>(bodyField()).options().focusNode->hasFocus()) << name;
    const auto& selection = editor()->composer().selection();
    ASSERT_TRUE(selection) << name;
    // The maths block after the quote is passed over.
    EXPECT_EQ(selection->extent.nodeId, nodeWithText("La Bastille tombe.")) << name;
  }
}

TEST_F(SheetContentEditionQuoteViewTest, ATapOutsideTheQuoteGivesTheKeyboardBackToTheEditor) {
  addQuote("Vivre libre", "Le 14 juillet 1789.");
  tester.showKeyboard(bodyField());
  tester.pumpAndSettle();
  tester.enterText(bodyField(), "Vivre libre ou mourir");
  ASSERT_TRUE(tester.widget<tk::TextField>(bodyField()).options().focusNode->hasFocus());
  // The title above the document lies outside the quote. The new text was entered without waiting
  // for a frame, and it still has to be in the node once the field has lost the focus.
  tester.tap(tk::find::byText("sheet_content_edition_content_title"));
  tester.pumpAndSettle();
  EXPECT_FALSE(tester.widget<tk::TextField>(bodyField()).options().focusNode->hasFocus());
  EXPECT_TRUE(editorOptions().focusNode->hasFocus());
  EXPECT_EQ(quoteText(), "Vivre libre ou mourir");
}

TEST_F(SheetContentEditionQuoteViewTest, BackspaceAtTheStartOfTheBlockAfterAQuoteRemovesTheQuote) {
  // The quote stands between two paragraphs here. That lets the last check tell a caret that
  // stayed in "after" from one that moved up into the block before the quote.
  addQuote("Vivre libre", "La Bastille tombe.");
  editor()->execute(tk::editor::requests::InsertNodeAfter{
      "quote-1", tk::editor::ParagraphNode::make("after", tk::editor::AttributedText("Fin"))});
  tester.pumpAndSettle();
  auto keys = typing();
  // At offset 0 there is nothing left to erase in the paragraph itself, so the backspace applies
  // to the block above.
  keys.tapInNode("after", 0);
  keys.pressBackspace();
  tester.pumpAndSettle();
  EXPECT_EQ(quoteText(), "<gone>");
  ASSERT_TRUE(editor()->composer().selection());
  EXPECT_EQ(editor()->composer().selection()->extent.nodeId, "after");
}

TEST_F(SheetContentEditionQuoteViewTest, TheStripUnderAQuoteRevealsItsAuthorFieldWhichStaysOnlyWithAnAuthor) {
  addQuote("Vivre libre", "Le 14 juillet 1789.");
  ASSERT_FALSE(tester.any(authorField()));
  const auto revealAuthor = [&] {
    const auto frame = tester.rectOf(tk::find::byType<SheetContentQuote>());
    tester.tapAt({frame.left + frame.width / 2, frame.bottom() - 10});
    // The pause keeps this tap apart from the next one, as two taps close together could count as
    // a double tap.
    tester.pump(std::chrono::milliseconds(500));
    tester.pumpAndSettle();
    // A fatal assertion in a lambda leaves the lambda, not the test. The steps after the call
    // still run, and the failure is reported all the same.
    ASSERT_TRUE(tester.any(authorField()));
    EXPECT_TRUE(tester.widget<tk::TextField>(authorField()).options().focusNode->hasFocus());
  };
  const auto tapOutside = [&] {
    tester.tap(tk::find::byText("sheet_content_edition_content_title"));
    tester.pumpAndSettle();
  };
  revealAuthor();
  tapOutside();
  EXPECT_FALSE(tester.any(authorField()));  // left empty: the slot goes
  revealAuthor();
  tester.enterText(authorField(), "Danton");
  tapOutside();
  EXPECT_TRUE(tester.any(authorField()));
  // The author is kept in the quote's metadata and not in its text, so it is read from there.
  EXPECT_EQ(editor()->document().nodeById("quote-1")->metadataString(tk::editor::metadata_keys::quoteAuthor), "Danton");
  // An undo brings the empty author back into the field.
  editor()->undo();
  tester.pumpAndSettle();
  ASSERT_TRUE(tester.any(authorField()));
  EXPECT_EQ(tester.widget<tk::TextField>(authorField()).options().controller->text(), "");
}

// The reveal strip lies under the text: a tap on any line of the body edits
// the body, even on a one-line quote without author.
TEST_F(SheetContentEditionQuoteViewTest, ATapOnTheLastLineOfAQuoteWithoutAuthorEditsTheBody) {
  for (const std::string body : {"Vivre libre", "Vivre libre\nou mourir\nsans phrase"}) {
    SCOPED_TRACE(body);
    addQuote(body, "Le 14 juillet 1789.");
    const auto field = tester.rectOf(bodyField());
    // Four above the field's bottom edge falls on the last line of text, the place closest to the
    // strip and so the likeliest to be taken for it.
    tester.tapAt({field.left + 20, field.bottom() - 4});
    tester.pump(std::chrono::milliseconds(500));
    tester.pumpAndSettle();
    EXPECT_TRUE(tester.widget<tk::TextField>(bodyField()).options().focusNode->hasFocus());
    EXPECT_FALSE(tester.any(authorField()));
    // The strip still reveals the author, from under the text.
    const auto frame = tester.rectOf(tk::find::byType<SheetContentQuote>());
    // At least 40 must remain between the text and the frame's bottom, so that the strip has an
    // area of its own to be tapped.
    EXPECT_GE(frame.bottom() - field.bottom(), 40);
    // The helper reuses the id "quote-1", so the quote is removed before the next pass adds its
    // own.
    editor()->execute(tk::editor::requests::DeleteNode{"quote-1"});
    tester.pumpAndSettle();
  }
}

TEST_F(SheetContentEditionQuoteViewTest, AQuoteHoldingMathsShowsItTypesetAndATapOnItChangesNothing) {
  addQuote("$E = mc^2$ !", "Le 14 juillet 1789.");
  EXPECT_FALSE(tester.any(bodyField()));
  ASSERT_TRUE(tester.any(typesetText("$E = mc^2$ !")));
  auto keys = typing();
  const auto paragraph = nodeWithText("La Bastille tombe.");
  // Sets a known caret, so that the check at the end can show the tap on the quote left it at the
  // same offset of the same block.
  keys.tapInNode(paragraph, 2);
  // Above the frame's bottom strip (which reveals the author field).
  const auto frame = tester.rectOf(tk::find::byType<SheetContentQuote>());
  tester.tapAt({frame.left + frame.width / 2, frame.top + 8});
  tester.pump(std::chrono::milliseconds(500));
  tester.pumpAndSettle();
  EXPECT_FALSE(SheetContentEditionQuoteFocusRegistry::instance().hasFocusedField());
  ASSERT_TRUE(editor()->composer().selection());
  EXPECT_EQ(editor()->composer().selection()->extent, tk::editor::DocumentPosition::text(paragraph, 2));
  EXPECT_EQ(quoteText(), "$E = mc^2$ !");
}

// A picture from the gallery, cut and uploaded, goes in where the caret was
// before the menu opened. The insertion's keyboard resync gives the editor the
// focus; once the picture's address is signed the screen takes it away, so the
// keyboard does not come up over the new picture.
class SheetContentEditionPictureImportTest : public testing::SheetContentEditionScreenFixture {
 protected:
  using Exchange = platform::testing::FakeHttpClient::Exchange;
  std::shared_ptr<platform::plugins::RecordingImagePicker> picker =
      std::make_shared<platform::plugins::RecordingImagePicker>();
  // A random name keeps each test in a folder of its own, so tests run side by side do not share
  // or delete one another's picture.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("quorvel-editor-picture-" + tk::uuidV4());
  bool holdSigning = false;

  void SetUp() override {
    std::filesystem::create_directories(dir);
    const auto jpeg = testing::makeTestJpeg(90, 60);
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before its path is handed to the picker.
    std::ofstream(dir / "photo.jpg", std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
    picker->answer((dir / "photo.jpg").string());
    openEditor(kViewStored, {.imagePicker = picker});
    // The upload answers its object key; a held signing waits in the queue for the test.
    http->setHandler([this](const platform::HttpRequest& request) -> std::optional<Answer> {
      static constexpr std::string_view kObjects = "/storage/v1/object/review-sheets/";
      const auto at = request.url.find(kObjects);
      // Signing addresses carry "/object/sign/" and do not match this prefix, so they fall through
      // to the lines below. For an upload the part after the prefix is echoed:
      // ".../review-sheets/1/a.jpeg" is answered with the key "review-sheets/1/a.jpeg".
      if (request.method == "POST" && at != std::string::npos) {
        return Answer::json(200, {{"Key", "review-sheets/" + request.url.substr(at + kObjects.size())}});
      }
      return holdSigning ? std::nullopt : signedAddresses(request);
    });
  }
  void TearDown() override {
    // The base fixture is torn down first, and the picture file stays in place until that is done.
    SheetContentEditionScreenFixture::TearDown();
    std::filesystem::remove_all(dir);
  }

  static tk::testing::Finder menuItem(const std::string& key) {
    return tk::find::byWidgetPredicate(
        [key](const tk::Widget& w) {
          const auto* i = dynamic_cast<const SheetContentEditionInsertBottomSheetItem*>(&w);
          return i != nullptr && i->labelKey() == key;
        },
        key);
  }
  // The document's blocks in order: the text of text nodes, "image" for pictures, else "other".
  std::vector<std::string> blocks() {
    // Gives the document as a flat list that a test can compare whole, so a block in the wrong
    // place or one too many fails. Titles and maths count as text and show their source, while the
    // table comes out as "other".
    std::vector<std::string> out;
    for (const auto& node : editor()->document().nodes()) {
      if (const auto* t = dynamic_cast<const tk::editor::TextNode*>(node.get())) {
        out.push_back(t->text().text());
      } else {
        out.push_back(dynamic_cast<const tk::editor::ImageNode*>(node.get()) != nullptr ? "image" : "other");
      }
    }
    return out;
  }
  bool editorFocused() { return editorOptions().focusNode->hasFocus(); }
  std::vector<std::shared_ptr<Exchange>> heldSignings() {
    std::vector<std::shared_ptr<Exchange>> held;
    for (const auto& exchange : http->exchanges()) {
      // Requests already answered are left out, so signings from an earlier case in the same test
      // do not add to the count of a later one.
      if (!exchange->isAnswered() && exchange->request().url.find("/object/sign/") != std::string::npos) {
        held.push_back(exchange);
      }
    }
    return held;
  }
  // From the caret, through the insert menu's gallery item and the crop sheet, to the upload.
  void importPicture(const std::string& paragraph, int offset) {
    // Each step waits for the one before, as each needs its widget on screen. A fatal assertion
    // here returns from the helper alone, so a broken step is followed by further failures in the
    // calling test.
    auto keys = typing();
    keys.tapInNode(nodeWithText(paragraph), offset);
    tester.pumpAndSettle();
    ASSERT_TRUE(editorFocused());
    ASSERT_TRUE(tester.tap(tk::find::byText("sheet_content_edition_insert_button")));
    tester.pumpAndSettle();
    ASSERT_TRUE(tester.tap(menuItem("sheet_content_edition_insert_gallery_label")));
    // The crop sheet is waited for rather than expected after one pump, since it comes up after
    // the picker has answered.
    ASSERT_TRUE(settleUntil([&] { return tester.any(tk::find::byType<SheetContentEditionImageCropViewport>()); }));
    tester.pumpAndSettle();  // the crop rectangle is set after the first frame
    ASSERT_TRUE(tester.tap(testing::classicButton("sheet_content_edition_image_crop_insert")));
  }
};

TEST_F(SheetContentEditionPictureImportTest, ThePictureGoesInThenTheEditorGivesUpTheKeyboardOnceItsAddressIsSigned) {
  struct Case {
    std::string name;
    std::string paragraph;  // where the caret is
    int offset;
    bool held;  // the signing waits for the test, else answers at once
    std::vector<std::string> blocks;  // afterwards
  };
  // The cases build on one another in the same document. The first offset, 19, is the full length
  // of its paragraph. The second cuts "La Bastille tombe." at 3, and the third starts from the
  // "Bastille tombe." this leaves and cuts it at 8. Reordering them or dropping one breaks the
  // expected lists. An empty paragraph follows each new picture.
  const std::vector<Case> cases = {
      {"caret at the end",
       "Le 14 juillet 1789.",
       19,
       true,
       {"Dates", "Le 14 juillet 1789.", "image", "", "$E = mc^2$", "La Bastille tombe.", "other"}},
      {"caret inside",
       "La Bastille tombe.",
       3,
       true,
       {"Dates", "Le 14 juillet 1789.", "image", "", "$E = mc^2$", "La ", "image", "", "Bastille tombe.", "other"}},
      // The caret's new block is laid out a frame later: its placement must not win.
      {"caret inside, signed at once",
       "Bastille tombe.",
       8,
       false,
       {"Dates", "Le 14 juillet 1789.", "image", "", "$E = mc^2$", "La ", "image", "", "Bastille", "image", "",
        " tombe.", "other"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    holdSigning = c.held;
    // The deferrals are queued before the import starts, as they apply to requests still to come.
    if (c.held) {
      http->deferNext();  // the screen's
      http->deferNext();  // the new block's
    }
    importPicture(c.paragraph, c.offset);
    if (c.held) {
      // Waiting for both signings makes sure that the two requests are pending, so answering them
      // below releases the screen and the block together.
      ASSERT_TRUE(settleUntil([&] { return heldSignings().size() == 2; }));
      tester.pumpAndSettle();
      // In, and laid out, while its address is being signed: the insertion's
      // resync has given the editor the keyboard.
      EXPECT_THAT(blocks(), ::testing::ElementsAreArray(c.blocks));
      EXPECT_FALSE(tester.any(tk::find::byType<SheetContentEditionImageImportOverlay>()));
      EXPECT_TRUE(editorFocused());
      // The helper returns a list of its own, so answering an exchange does not disturb the loop
      // even though that exchange no longer counts as held.
      for (const auto& exchange : heldSignings()) exchange->respond(*signedAddresses(exchange->request()));
    } else {
      // With nothing held back there is no pause to look at the page in between. The number of
      // blocks, from 10 to 13 in this case, tells when the picture is in.
      ASSERT_TRUE(settleUntil([&] { return blocks().size() == c.blocks.size(); }));
    }
    tester.pumpAndSettle();
    EXPECT_THAT(blocks(), ::testing::ElementsAreArray(c.blocks));
    EXPECT_FALSE(editorFocused());
    // Along with the focus, the toolbar has to be back in its classic mode, so no word or keyboard
    // state is left over from the insertion.
    EXPECT_EQ(tester.widget<SheetContentEditionToolbar>(tk::find::byType<SheetContentEditionToolbar>()).options().mode,
              SheetContentEditionMode::classic);
    // Nothing brings the keyboard back afterwards.
    tester.pump(std::chrono::seconds(2));
    tester.pumpAndSettle();
    EXPECT_FALSE(editorFocused());
  }
}

}  // namespace
}  // namespace quorvel

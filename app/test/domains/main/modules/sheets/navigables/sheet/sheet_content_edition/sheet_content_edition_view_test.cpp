// The editor screen as a user meets it: the real editor view on the sheets
// manager over the scripted backend, driven by taps and typing.
#include <gtest/gtest.h>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_view.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_header.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_markdown_document.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_table_node.hpp"
#include "toolkit/ui/widgets/text_field.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_choice_list.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_section_style_bottom_sheet.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_toolbar.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_desktop_cta_card.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_desktop_cta_dismissal.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_grand_title.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_horizontal_rule.hpp"
#include "toolkit/editor/horizontal_rule_node.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_quote_focus_registry.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_table_focus_registry.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_quote.hpp"
#include "toolkit/editor/paragraph_node.hpp"
#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/managers/review_sheet_folders_manager.hpp"
#include "app/test/domains/shared/ui/components/generation_relaunch/relaunch_view_support.hpp"
#include "app/test/domains/shared/ui/components/themed_test_app.hpp"
#include "app/test/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_screen_fixture.hpp"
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

constexpr const char* kViewStored =
    "## Dates\n\nLe 14 juillet 1789.\n\n$E = mc^2$\n\nLa Bastille tombe.\n\n| Année | Fait |\n| --- | --- |\n| 1789 | Bastille |";

class SheetContentEditionViewTest : public testing::SheetContentEditionScreenFixture {
 protected:
  void SetUp() override { openEditor(kViewStored, {.otherRows = {row(2)}}); }
  void tapBack() {
    tester.tap(tk::find::byIcon(CustomImages::iconArrowBack()));
    tester.pumpAndSettle();
  }
  bool onHome() { return tester.any(tk::find::byText("home")) && !tester.any(tk::find::byType<SheetContentEditionView>()); }
  bool prompting() { return tester.any(tk::find::byText("sheet_content_edition_unsaved_changes_title")); }
};

TEST_F(SheetContentEditionViewTest, WithoutChangesBackLeavesAtOnce) {
  ASSERT_TRUE(tester.any(tk::find::byType<SheetContentEditionView>()));
  tapBack();
  EXPECT_FALSE(prompting());
  EXPECT_TRUE(onHome());
  EXPECT_TRUE(writes->calls.empty());
}

TEST_F(SheetContentEditionViewTest, TypedTextReachesTheDocumentAndBackAsksBeforeDiscarding) {
  auto keys = typing();
  const auto id = nodeWithText("La Bastille tombe.");
  ASSERT_FALSE(id.empty());
  keys.tapInNode(id, 2);
  keys.typeText("x");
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
  EXPECT_FALSE(tester.pageBack());
  tester.pumpAndSettle();
  ASSERT_TRUE(prompting());
  tester.tap(tk::find::byText("sheet_content_edition_unsaved_changes_save"));
  tester.pumpAndSettle();
  ASSERT_EQ(writes->calls.size(), 1u);
  EXPECT_NE(writes->calls[0].sheet.content()->find("A La Bastille"), std::string::npos);
  EXPECT_TRUE(onHome());
  EXPECT_EQ(testing::shownBanners(tester),
            (std::vector<testing::ShownBanner>{{"sheet_edition_view_save_success_message", BannerType::success}}));
}

TEST_F(SheetContentEditionViewTest, AFailedSaveFromTheHeaderStaysWithTheErrorBanner) {
  auto keys = typing();
  keys.tapInNode(nodeWithText("La Bastille tombe."), 0);
  keys.typeText("A ");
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
  keys.tapInNode(nodeWithText("$E = mc^2$"));
  tester.pumpAndSettle();
  const auto& selection = editor()->composer().selection();
  ASSERT_TRUE(selection);
  EXPECT_EQ(selection->extent.nodeId, next);
  keys.typeText("Z");
  EXPECT_FALSE(nodeWithText("ZLa Bastille tombe.").empty());
  EXPECT_FALSE(nodeWithText("$E = mc^2$").empty());
}

TEST_F(SheetContentEditionViewTest, WordsSelectedInAParagraphShowTheWordRowAndBoldActsOnThem) {
  auto keys = typing();
  const auto id = nodeWithText("La Bastille tombe.");
  EXPECT_FALSE(tester.any(tk::find::byIcon(CustomImages::iconEmphasize())));
  keys.selectRange(id, 3, 11);
  tester.pumpAndSettle();
  ASSERT_TRUE(tester.any(tk::find::byIcon(CustomImages::iconEmphasize())));
  tester.tap(tk::find::byIcon(CustomImages::iconEmphasize()));
  tester.pumpAndSettle();
  const auto* text = dynamic_cast<const tk::editor::TextNode*>(editor()->document().nodeById(id).get());
  EXPECT_TRUE(text->text().hasAttributionsThroughout({tk::editor::Attribution::bold()}, 3, 11));
  // A heading's words keep the classic row.
  keys.selectRange(nodeWithText("Dates"), 0, 3);
  tester.pumpAndSettle();
  EXPECT_FALSE(tester.any(tk::find::byIcon(CustomImages::iconEmphasize())));
  EXPECT_TRUE(tester.any(tk::find::byIcon(CustomImages::iconPlus())));
}

TEST_F(SheetContentEditionViewTest, ALongPressStylesTextBlocksOnly) {
  editor()->execute(tk::editor::requests::InsertNodeAfter{
      nodeWithText("Le 14 juillet 1789."), tk::editor::HorizontalRuleNode::make("rule")});
  tester.pumpAndSettle();
  for (const auto& [name, finder] : std::vector<std::pair<std::string, tk::testing::Finder>>{
           {"rule", tk::find::byType<SheetContentHorizontalRule>()},
           {"table", tk::find::byText("sheet_content_edition_table_add_row")}}) {
    tester.longPress(finder);
    tester.pumpAndSettle();
    EXPECT_FALSE(tester.any(tk::find::byType<SheetContentEditionSectionStyleBottomSheet>())) << name;
  }
  tester.longPress(tk::find::byType<SheetContentGrandTitle>());
  tester.pumpAndSettle();
  EXPECT_TRUE(tester.any(tk::find::byType<SheetContentEditionSectionStyleBottomSheet>()));
  // The chapter becomes a title from the sheet.
  tester.tap(tk::find::byText("sheet_content_edition_insert_h2_label"));
  tester.pumpAndSettle();
  EXPECT_EQ(editor()->document().nodeById(nodeWithText("Dates"))->blockType(), "header3");
}

// The web-app card of the read screen, once a day per sheet.
class SheetContentEditionDesktopCtaTest : public testing::SheetContentEditionScreenFixture {
 protected:
  std::shared_ptr<tk::InMemoryPreferencesStore> viewPrefs = std::make_shared<tk::InMemoryPreferencesStore>();
  bool cardShown() { return tester.any(tk::find::byType<SheetContentDesktopCtaCard>()); }
};

TEST_F(SheetContentEditionDesktopCtaTest, TheCardShowsAboveTheToolbarUntilClosedForTheDay) {
  openEditor(kViewStored, {.preferences = viewPrefs});
  ASSERT_TRUE(cardShown());
  EXPECT_NEAR(tester.rectOf(tk::find::byType<SheetContentDesktopCtaCard>()).bottom() + 16,
              tester.rectOf(tk::find::byType<SheetContentEditionToolbar>()).top, 0.5);
  tester.tap(tk::find::byType<SheetContentDesktopCtaCardCloseButton>());
  tester.pumpAndSettle();
  EXPECT_FALSE(cardShown());
  EXPECT_TRUE(SheetContentDesktopCtaDismissal::isDismissedTodayForSheet(*viewPrefs, 1));
  EXPECT_TRUE(tester.any(tk::find::byType<SheetContentEditionView>()));
}

TEST_F(SheetContentEditionDesktopCtaTest, ACardClosedTodayStaysHidden) {
  SheetContentDesktopCtaDismissal::dismissForToday(*viewPrefs, 1);
  openEditor(kViewStored, {.preferences = viewPrefs});
  EXPECT_FALSE(cardShown());
}

class SheetContentEditionTableViewTest : public SheetContentEditionViewTest {
 protected:
  std::shared_ptr<const SheetContentTableNode> table() {
    for (const auto& node : editor()->document().nodes()) {
      if (auto t = std::dynamic_pointer_cast<const SheetContentTableNode>(node)) return t;
    }
    return nullptr;
  }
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
  EXPECT_NE(writes->calls[0].sheet.content()->find("| 1789 | Prise |"), std::string::npos)
      << *writes->calls[0].sheet.content();
}

TEST_F(SheetContentEditionTableViewTest, ATapOutsideTheTableEndsItsCellsEditingButOneOnTheToolbarDoesNot) {
  const auto cellFocused = [] { return SheetContentEditionTableFocusRegistry::instance().hasFocusedCell(); };
  tester.enterText(cell(3), "Prise");
  tester.pump();
  ASSERT_TRUE(cellFocused());
  // The toolbar is of the table's group: a finger down on it ends nothing.
  auto onToolbar = tester.startGesture(tk::find::byIcon(CustomImages::iconKeyboard()));
  EXPECT_TRUE(cellFocused());
  onToolbar.cancel();
  tester.pump();
  EXPECT_EQ(table()->rows()[1][1], "Bastille");
  // The title above the document is outside: the cell stops and the node takes its text.
  tester.tap(tk::find::byText("sheet_content_edition_content_title"));
  tester.pumpAndSettle();
  EXPECT_FALSE(cellFocused());
  EXPECT_EQ(table()->rows()[1][1], "Prise");
  EXPECT_TRUE(editorOptions().focusNode->hasFocus());
}

TEST_F(SheetContentEditionTableViewTest, AddingARowOrAColumnWritesTheTableAndAnUndoShowsTheOldRows) {
  tester.tap(tk::find::byText("sheet_content_edition_table_add_row"));
  tester.pumpAndSettle();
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
  editor()->execute(tk::editor::requests::ReplaceNode{table()->id(), table()->copyWithRows({})});
  tester.pumpAndSettle();
  EXPECT_EQ(tester.count(tk::find::byType<tk::TextField>()), 0u);
  EXPECT_FALSE(tester.any(tk::find::byText("sheet_content_edition_table_add_row")));
}

class SheetContentEditionQuoteViewTest : public SheetContentEditionViewTest {
 protected:
  std::string addQuote(const std::string& body, const std::string& afterText, const std::string& author = "") {
    auto metadata = tk::editor::NodeMetadata{
        {std::string(tk::editor::metadata_keys::blockType), std::string(sheet_content_block_types::quote)},
        {std::string(tk::editor::metadata_keys::quoteAuthor), author}};
    auto node = tk::editor::ParagraphNode::make("quote-1", tk::editor::AttributedText(body), metadata);
    editor()->execute(tk::editor::requests::InsertNodeAfter{nodeWithText(afterText), node});
    tester.pumpAndSettle();
    return "quote-1";
  }
  tk::testing::Finder bodyField() {
    return tk::find::byWidgetPredicate(
        [](const tk::Widget& w) {
          const auto* field = dynamic_cast<const tk::TextField*>(&w);
          return field != nullptr && field->options().focusNode != nullptr &&
                 field->options().focusNode->debugLabel() == "sheetQuoteBody";
        },
        "the quote's body field");
  }
  std::string quoteText() {
    const auto* t = dynamic_cast<const tk::editor::TextNode*>(editor()->document().nodeById("quote-1").get());
    return t != nullptr ? t->text().text() : "<gone>";
  }
};

TEST_F(SheetContentEditionQuoteViewTest, ATapOnTheQuoteFocusesItsBodyAndTheFirstLetterReplacesThePlaceholder) {
  // With an author the frame shows no reveal strip over the body.
  addQuote("« »", "Le 14 juillet 1789.", "Danton");
  const auto field = [&] { return tester.widget<tk::TextField>(bodyField()).options(); };
  tester.tap(bodyField());
  tester.pump();
  EXPECT_FALSE(editor()->composer().selection());
  ASSERT_TRUE(field().focusNode->hasFocus());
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
  ASSERT_TRUE(SheetContentEditionQuoteFocusRegistry::instance().focusBody("quote-1"));
  tester.pump(std::chrono::milliseconds(100));
  EXPECT_TRUE(tester.widget<tk::TextField>(bodyField()).options().controller->selection().isCollapsed());
  typing().tapInNode(nodeWithText("La Bastille tombe."), 0);
  tester.pump(std::chrono::milliseconds(500));
  tester.pumpAndSettle();
  const auto options = tester.widget<tk::TextField>(bodyField()).options();
  EXPECT_FALSE(options.focusNode->hasFocus());
  EXPECT_TRUE(options.controller->selection().isCollapsed());
}

TEST_F(SheetContentEditionQuoteViewTest, ALineBreakInTheBodyLeavesForTheNextEditableBlockWithoutEnteringIt) {
  addQuote("Vivre libre", "Le 14 juillet 1789.");
  tester.showKeyboard(bodyField());
  tester.pumpAndSettle();
  tester.enterText(bodyField(), "Vivre libre\nou mourir");
  tester.pumpAndSettle();
  EXPECT_EQ(quoteText(), "Vivre libre");
  const auto& selection = editor()->composer().selection();
  ASSERT_TRUE(selection);
  // The maths block after the quote is passed over.
  EXPECT_EQ(selection->extent.nodeId, nodeWithText("La Bastille tombe."));
}

TEST_F(SheetContentEditionQuoteViewTest, ATapOutsideTheQuoteGivesTheKeyboardBackToTheEditor) {
  addQuote("Vivre libre", "Le 14 juillet 1789.");
  tester.showKeyboard(bodyField());
  tester.pumpAndSettle();
  tester.enterText(bodyField(), "Vivre libre ou mourir");
  ASSERT_TRUE(tester.widget<tk::TextField>(bodyField()).options().focusNode->hasFocus());
  tester.tap(tk::find::byText("sheet_content_edition_content_title"));
  tester.pumpAndSettle();
  EXPECT_FALSE(tester.widget<tk::TextField>(bodyField()).options().focusNode->hasFocus());
  EXPECT_TRUE(editorOptions().focusNode->hasFocus());
  EXPECT_EQ(quoteText(), "Vivre libre ou mourir");
}

TEST_F(SheetContentEditionQuoteViewTest, BackspaceAtTheStartOfTheBlockAfterAQuoteRemovesTheQuote) {
  addQuote("Vivre libre", "La Bastille tombe.");
  editor()->execute(tk::editor::requests::InsertNodeAfter{
      "quote-1", tk::editor::ParagraphNode::make("after", tk::editor::AttributedText("Fin"))});
  tester.pumpAndSettle();
  auto keys = typing();
  keys.tapInNode("after", 0);
  keys.pressBackspace();
  tester.pumpAndSettle();
  EXPECT_EQ(quoteText(), "<gone>");
  ASSERT_TRUE(editor()->composer().selection());
  EXPECT_EQ(editor()->composer().selection()->extent.nodeId, "after");
}

}  // namespace
}  // namespace quorvel

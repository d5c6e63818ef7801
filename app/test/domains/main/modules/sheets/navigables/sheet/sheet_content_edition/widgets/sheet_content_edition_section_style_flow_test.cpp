// The section style sheet from the editor screen: what it marks, what a choice
// converts, and the screen's room, timing and focus around it; and the header's
// undo and save buttons.
#include <gtest/gtest.h>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_view.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_craft_bottom_sheet.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_header_history_button.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_section_style_bottom_sheet.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_section_style_option_button.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_grand_title.hpp"
#include "app/lib/domains/shared/ui/components/buttons/classic_button.hpp"
#include "app/test/domains/shared/ui/components/themed_test_app.hpp"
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

constexpr const char *kStored =
    "## Dates\n\nLe 14 juillet 1789.\n\nLa Bastille tombe.";

class SectionStyleFlowTest : public testing::SheetsManagerFixture {
protected:
  tk::testing::WidgetTester tester;
  std::shared_ptr<ReviewSheetsManager> sheets;
  std::shared_ptr<tk::Localizations> l10n;
  std::shared_ptr<tk::Router> router;

  void SetUp() override {
    signIn();
    sheets = makeManager();
    auto first = row(1);
    first["content"] = kStored;
    http->enqueue(
        Answer::json(200, nlohmann::json(Json(std::vector<Json>{first}))));
    auto loaded = sheets->fetchSheets();
    tester.idle();
    ASSERT_TRUE(loaded.isDone());
    sheets->selectSheet(1);
    l10n = tk::Localizations::create(
        {.supportedLocales = {tk::Locale("fr", "FR")},
         .fallbackLocale = tk::Locale("fr", "FR")},
        std::make_shared<tk::InMemoryTranslationLoader>(
            std::map<std::string, std::string>{{"fr-FR", "{}"}}),
        std::make_shared<tk::InMemoryPreferencesStore>());
    tester.setLocales({tk::Locale("fr", "FR")});
    l10n->init({tk::Locale("fr", "FR")}).ignore();
    router = tk::Router::create(
        {.routes = {
             tk::PathRoute{.path = "/",
                           .builder =
                               [](tk::BuildContext &, const tk::RouterState &) {
                                 return tk::WidgetPtr(tk::Text("home"));
                               }},
             tk::PathRoute{
                 .path = "/edit",
                 .builder = [](tk::BuildContext &, const tk::RouterState &) {
                   return tk::WidgetPtr(SheetContentEditionView());
                 }}}});
    tester.pumpWidget(tk::ProviderScope(
        {tk::Provide<ReviewSheetsManager>::value(sheets)},
        testing::themedTestApp(tk::ThemeMode::light,
                               tk::LocalizationsScope(l10n, router->view()))));
    tester.pumpAndSettle();
    router->push<bool>("/edit").ignore();
    tester.pumpAndSettle();
  }
  void TearDown() override { tester.pumpAndSettle(); }

  const ed::DocumentEditorOptions &editorOptions() {
    return tester
        .widget<ed::DocumentEditor>(tk::find::byType<ed::DocumentEditor>())
        .options();
  }
  std::shared_ptr<ed::Editor> editor() { return editorOptions().editor; }
  std::string nodeWithText(const std::string &text) {
    for (const auto &node : editor()->document().nodes()) {
      const auto *t = dynamic_cast<const ed::TextNode *>(node.get());
      if (t != nullptr && t->text().text() == text)
        return node->id();
    }
    return {};
  }
  void insertAfterChapter(ed::NodePtr node) {
    editor()->execute(
        ed::requests::InsertNodeAfter{nodeWithText("Dates"), std::move(node)});
    tester.pumpAndSettle();
  }
  double documentBottomPadding() {
    return editorOptions().stylesheet.documentPadding.bottom;
  }
  bool sheetOpen() {
    return tester.any(
        tk::find::byType<SheetContentEditionSectionStyleBottomSheet>());
  }
  void longPressText(const std::string &text) {
    tester.longPress(text == "Dates"
                         ? tk::find::byType<SheetContentGrandTitle>()
                         : tk::find::byTextContaining(text));
  }
  // The labels of the marked options, in the sheet's order.
  std::vector<std::string> marked() {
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
  static const std::vector<std::string> &optionNames() {
    static const std::vector<std::string> names{
        "chapter", "title", "subtitle", "body", "text block", "bullet list"};
    return names;
  }
  void tapOption(const std::string &name) {
    const auto it = std::find(optionNames().begin(), optionNames().end(), name);
    tester.tap(tk::find::byType<
                   SheetContentEditionSectionStyleBottomSheetOptionButton>()
                   .at(static_cast<std::size_t>(it - optionNames().begin())));
    tester.pumpAndSettle();
  }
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

TEST_F(SectionStyleFlowTest,
       EachKindMarksItsOptionsAndAChoiceConvertsTheBlock) {
  struct Case {
    std::string name;
    ed::NodePtr node;
    std::string text;
    std::vector<std::string> marked;
    std::string choice;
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
    insertAfterChapter(c.node);
    longPressText(c.text);
    tester.pumpAndSettle();
    ASSERT_TRUE(sheetOpen());
    EXPECT_EQ(marked(), c.marked);
    tapOption(c.choice);
    EXPECT_FALSE(sheetOpen());
    const auto node = editor()->document().nodeById(nodeWithText(c.text));
    ASSERT_TRUE(node);
    if (c.convertedTo == "unorderedListItem") {
      const auto *item = dynamic_cast<const ed::ListItemNode *>(node.get());
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->type(), ed::ListItemType::unordered);
    } else if (c.convertedTo == "paragraph") {
      EXPECT_TRUE(dynamic_cast<const ed::ParagraphNode *>(node.get()) !=
                  nullptr);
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
  tester.setSafeArea(tk::EdgeInsets::only(0, 47, 0, 34));
  tester.pumpAndSettle();
  const double base = documentBottomPadding();
  const auto id = nodeWithText("Dates");
  longPressText("Dates");
  tester.pumpAndSettle();
  ASSERT_TRUE(sheetOpen());
  EXPECT_DOUBLE_EQ(documentBottomPadding() - base, 242);
  EXPECT_TRUE(highlighted());
  tester.tap(
      tk::find::byType<SheetContentEditionCraftBottomSheetCloseButton>());
  tester.pumpAndSettle();
  EXPECT_FALSE(sheetOpen());
  EXPECT_DOUBLE_EQ(documentBottomPadding(), base);
  EXPECT_EQ(editor()->document().nodeById(id)->blockType(), "header2");
  EXPECT_FALSE(highlighted());
  EXPECT_TRUE(editorOptions().focusNode->hasFocus());
}

TEST_F(SectionStyleFlowTest,
       WithTheKeyboardUpTheSheetOpensAboutOneHundredFiftyMillisecondsLater) {
  const auto openAfter = [&](double keyboard) {
    auto metrics =
        tk::MediaQueryData{}.withSafeArea(tk::EdgeInsets::only(0, 47, 0, 34));
    metrics.viewInsets = tk::EdgeInsets::only(0, 0, 0, keyboard);
    tester.setMetrics(metrics);
    tester.pumpAndSettle();
    auto hold = tester.startGesture(tk::find::byType<SheetContentGrandTitle>());
    tester.pump(std::chrono::milliseconds(501)); // the long press fires
    const auto start = tester.clock().monotonic();
    hold.up();
    for (int i = 0; i < 300 && !sheetOpen(); ++i)
      tester.pump(std::chrono::milliseconds(5));
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        tester.clock().monotonic() - start);
    tester.pumpAndSettle();
    EXPECT_TRUE(sheetOpen());
    tester.tapAt({5, 5}); // the transparent barrier
    tester.pumpAndSettle();
    EXPECT_FALSE(sheetOpen());
    return elapsed.count();
  };
  const auto without = openAfter(0);
  const auto with = openAfter(300);
  EXPECT_GE(with - without, 150);
  EXPECT_LE(with - without, 200);
}

TEST_F(SectionStyleFlowTest,
       UndoIsDimmedAndInertUntilTheFirstEditAndSaveAlwaysWorks) {
  const auto undo = [&] {
    return tester.widget<SheetContentEditionHeaderHistoryButton>(
        tk::find::byType<SheetContentEditionHeaderHistoryButton>().at(0));
  };
  ASSERT_EQ(undo().tooltipKey(), "sheet_content_edition_undo");
  EXPECT_FALSE(undo().enabled());
  EXPECT_TRUE(tester.any(tk::find::byWidgetPredicate(
      [](const tk::Widget &w) {
        const auto *o = dynamic_cast<const tk::Opacity *>(&w);
        return o != nullptr &&
               o->opacity() ==
                   SheetContentEditionHeaderHistoryButton::kDisabledOpacity;
      },
      "dimmed history button")));
  tester.tap(tk::find::byType<SheetContentEditionHeaderHistoryButton>().at(0));
  tester.pumpAndSettle();
  EXPECT_EQ(nodeWithText("Dates").empty(), false);

  tk::editor::testing::DocumentEditorTester keys{
      tester, *editorOptions().layoutKey, editor()};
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
  keys.typeText("y");
  writes->autoAnswer.reset();
  tester.tap(tk::find::byType<ClassicButton>().at(0));
  tester.pump();
  EXPECT_TRUE(save().isLoading);
  ASSERT_EQ(writes->waiting(), 1u);
  writes->answer(true);
  tester.pumpAndSettle();
}

} // namespace
} // namespace quorvel

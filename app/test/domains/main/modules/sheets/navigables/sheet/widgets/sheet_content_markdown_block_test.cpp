/*
 * Turns sheet markdown into widgets and checks the result on three levels: the widgets found, the
 * nodes of the render tree and the items of the display list. The view fixture pumps a block or a
 * whole body inside a scroll view, and its helpers then read the tree of the latest pump. Formulas
 * go through a small typesetter installed before the first pump, which answers at once with a
 * fixed drawing or an error. A derived fixture pumps the same markdown as separate list items to
 * check lazy building. The last tests need no tree and call the image size, code fitting, table
 * width and blockquote functions directly.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_markdown_block.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_blockquote_markdown.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_chapter.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_blockquote.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_chapter_separator.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_code_block.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_horizontal_rule.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_image_display_dimensions.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_markdown_block_items.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_markdown_body.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_quote.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_read_table.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_table_layout.hpp"
#include "app/test/domains/shared/ui/components/themed_test_app.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/text/fixed_advance_text_measurer.hpp"
#include "toolkit/ui/math_typesetter.hpp"
#include "toolkit/ui/rendering/render_pipeline.hpp"
#include "toolkit/ui/widgets.hpp"

namespace quorvel {
namespace {

using tk::testing::WidgetTester;
namespace find = tk::find;

// Typesets every formula as a 30 x 20 drawing, or refuses those holding "\bad".
class TestTypesetter final : public tk::MathTypesetter {
 public:
  // Both outcomes are futures that are already complete, so a formula needs no waiting in the
  // tests. A refusal travels inside the future instead of being thrown, which lets the caller take
  // its fallback path.
  tk::Future<tk::TypesetMath> typeset(const tk::MathRequest& request) override {
    if (request.source.find("\\bad") != std::string::npos) {
      return tk::Future<tk::TypesetMath>::error(tk::MathTypesetError("Undefined control sequence"));
    }
    auto image = std::make_shared<tk::ImageData>();
    // The source includes the formula, so different formulas give images with different sources.
    image->source = "formula:" + request.source;
    image->svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
    image->naturalSize = {30, 20};
    return tk::Future<tk::TypesetMath>::value({image, {30, 20}, 14});
  }
};

// Visits a node before its children and the children in order, so the result follows the tree from
// top to bottom; tests that compare lists or take the first match rely on that. It appends to the
// list without clearing it, and the pointers are good only as long as the tree they point into.
void nodesOfKind(const tk::RenderNode& node, const std::string& kind, std::vector<const tk::RenderNode*>& out) {
  if (node.kind == kind) out.push_back(&node);
  for (const auto& child : node.children) nodesOfKind(child, kind, out);
}

class SheetContentViewTest : public ::testing::Test {
 protected:
  // The pipeline gets only the address of the typesetter, and gets it before a test can pump
  // anything.
  void SetUp() override { tester.binding().pipeline().setMathTypesetter(&typesetter); }

  // The padding of 20 added here matches none of the pairs the tests ask verticalPaddings for, so
  // it never enters their counts.
  void pump(tk::WidgetPtr view) {
    tester.pumpWidget(testing::themedTestApp(
        tk::ThemeMode::light, tk::SingleChildScrollView({}, tk::Padding(tk::EdgeInsets::symmetric(20, 0), std::move(view)))));
  }
  // The colour is fixed to pinky, and the highlight test looks for the colour that belongs to it.
  void pumpBody(const std::string& markdown) { pump(SheetContentMarkdownBody(markdown, FolderColor::pinky, nullptr)); }

  // Takes a new render tree on each call and stores it in the fixture so that the returned
  // pointers stay usable. The next call, also one made through verticalPaddings, replaces that
  // tree, so finish with one result before asking for another.
  std::vector<const tk::RenderNode*> nodes(const std::string& kind) {
    tree = tester.renderTree();
    std::vector<const tk::RenderNode*> out;
    nodesOfKind(tree, kind, out);
    return out;
  }
  // Paddings of exactly (top, bottom) with no side padding.
  std::size_t verticalPaddings(double top, double bottom) {
    std::size_t count = 0;
    for (const auto* p : nodes("padding")) {
      // All four sides must match exactly. A quote card's body, with 24 at the sides, is therefore
      // never counted, and its own test compares the sides itself.
      const auto& insets = p->props["padding"];
      if (insets["left"] == 0 && insets["right"] == 0 && insets["top"] == top && insets["bottom"] == bottom) ++count;
    }
    return count;
  }

  // Declared before the tester, so it is destroyed after it: the tester's pipeline keeps a pointer
  // to this object.
  TestTypesetter typesetter;
  WidgetTester tester;
  tk::RenderNode tree;
};

// Runs the whole path once: the text is parsed into an introduction and three chapters, each
// becomes its own block, and all blocks are pumped in one column. One formula is refused by the
// typesetter on purpose, and it must still appear among the math nodes.
TEST_F(SheetContentViewTest, AThreeChapterSheetDrawsFormulasTiltedBlockquotesAndTables) {
  const auto parsed = sheetContentParseChapters(
      "Intro with $x^2$ and $\\bad{y}$.\n"
      "## One\n"
      "$$\n$z$\n$$\n"
      "## Two\n"
      "> Think of a^2 **well**\n"
      "## Three\n"
      "| a | b |\n|---|---|\n| $c$ | d |\n");
  ASSERT_EQ(parsed.chapters.size(), 3u);
  tk::WidgetList blocks{SheetContentMarkdownBlock(parsed.introduction, FolderColor::mimosa, nullptr)};
  for (const auto& chapter : parsed.chapters) {
    blocks.push_back(SheetContentMarkdownBlock(chapter.body, FolderColor::mimosa, nullptr));
  }
  pump(tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::start, .mainAxisSize = tk::MainAxisSize::min},
                  std::move(blocks)));

  // Collected in tree order, which is the order of the text. A node without a fallback is recorded
  // as "-", so a lost fallback cannot pass for an empty one. The display formula loses its inner
  // dollars in the source but keeps them in the fallback, and a^2 in the blockquote becomes a
  // formula though it is written without dollars.
  std::vector<std::pair<std::string, std::string>> maths;
  for (const auto* m : nodes("math")) {
    maths.emplace_back(m->props["source"], m->props.value("fallback", std::string("-")));
  }
  // Sanitized sources, each with the formula as written for when it cannot be typeset.
  EXPECT_THAT(maths, ::testing::ElementsAre(std::pair<std::string, std::string>{"x^2", "x^2"},
                                            std::pair<std::string, std::string>{"\\bad{y}", "\\bad{y}"},
                                            std::pair<std::string, std::string>{"z", "$z$"},
                                            std::pair<std::string, std::string>{"a^2", "a^2"},
                                            std::pair<std::string, std::string>{"c", "c"}));
  ASSERT_EQ(tester.count(find::byType<SheetContentBlockquote>()), 1u);
  // One matching node is enough, as other transforms may be in the tree; those without a rotation
  // read as 0.
  bool tilted = false;
  for (const auto* t : nodes("transform")) tilted = tilted || t->props.value("rotation", 0.0) == SheetContentBlockquote::kTilt;
  EXPECT_TRUE(tilted);
  EXPECT_EQ(tester.count(find::byType<SheetContentReadTable>()), 1u);
  // The header is the first row and the line of dashes is dropped. Cells keep their raw markdown,
  // so "$c$" still has its dollars here while the math node above holds just "c".
  EXPECT_EQ(tester.widget<SheetContentReadTable>(find::byType<SheetContentReadTable>()).rows(),
            (SheetContentTableRows{{"a", "b"}, {"$c$", "d"}}));
  EXPECT_TRUE(tester.any(find::byText("b")));
}

// In standard Markdown, dashes right under a text line make that line a heading, and asterisks
// inside a fence are code. Here both lines become rules, hence two.
TEST_F(SheetContentViewTest, RuleLinesAreDrawnRulesEvenInFences) {
  pump(SheetContentMarkdownBlock("a\n---\n```\n***\n```", std::nullopt, nullptr));
  EXPECT_EQ(tester.count(find::byType<SheetContentHorizontalRule>()), 2u);
  // A single row with no line of dashes under it is no table and is shown as written.
  pump(SheetContentMarkdownBlock("| a |", std::nullopt, nullptr));
  EXPECT_EQ(tester.count(find::byType<SheetContentReadTable>()), 0u);
  EXPECT_TRUE(tester.any(find::byText("| a |")));
}

TEST_F(SheetContentViewTest, ATableBetweenParagraphsHas16AboveAnd32Below) {
  // The last paragraph follows the final row with no blank line between them, yet it must not be
  // taken as another row. That is what brings the paragraph count below to two.
  pump(SheetContentMarkdownBlock("p1\n\n| a | b |\n|---|---|\n| c | d |\np2", std::nullopt, nullptr));
  EXPECT_EQ(tester.count(find::byType<SheetContentReadTable>()), 1u);
  EXPECT_EQ(verticalPaddings(16, 32), 1u);
  EXPECT_EQ(verticalPaddings(0, 32), 2u);  // the two paragraphs
}

// The same image is pumped twice. Alone it leaves no padding of (0, 32); with a few words after it
// the paragraph gets its usual 32 below.
TEST_F(SheetContentViewTest, AParagraphHoldingOnlyAnImageHasNoSpaceBelow) {
  pumpBody("![a](https://x.org/a.png)");
  EXPECT_EQ(verticalPaddings(0, 32), 0u);
  pumpBody("![a](https://x.org/a.png) and text");
  EXPECT_EQ(verticalPaddings(0, 32), 1u);
}

// Numbers come from the position of the heading, not from its text. Two headings give one
// separator because the first has no chapter before it.
TEST_F(SheetContentViewTest, LevelTwoHeadingsAreNumberedWithASeparatorBeforeTheSecond) {
  pumpBody("## First\n\ntext\n\n## Second");
  EXPECT_TRUE(tester.any(find::byText("Chap. 1")));
  EXPECT_TRUE(tester.any(find::byText("Chap. 2")));
  EXPECT_EQ(tester.count(find::byType<SheetContentChapterSeparator>()), 1u);
}

// The numbers written in the text are ignored: 5 and 6 are shown as 1 and 2. Each item carries 14
// below it, so two items give two such paddings.
TEST_F(SheetContentViewTest, AnOrderedListIsNumberedFromOne) {
  pumpBody("5. five\n6. six");
  EXPECT_TRUE(tester.any(find::byText("1.")));
  EXPECT_TRUE(tester.any(find::byText("2.")));
  EXPECT_FALSE(tester.any(find::byText("5.")));
  EXPECT_EQ(verticalPaddings(0, 14), 2u);
}

TEST_F(SheetContentViewTest, QuoteCardsShowTheirAuthorOnlyWhenThereIsOne) {
  // With two quoted lines the first is the author and the second the text. With one line, as in
  // the second pump, that line is the text and no author slot is shown.
  pumpBody(">> Ada\n>> Numbers");
  EXPECT_TRUE(tester.any(find::byText("Ada")));
  EXPECT_TRUE(tester.widget<SheetContentQuote>(find::byType<SheetContentQuote>()).showsAuthorSlot());
  pumpBody(">> Alone");
  EXPECT_TRUE(tester.any(find::byText("Alone")));
  EXPECT_FALSE(tester.widget<SheetContentQuote>(find::byType<SheetContentQuote>()).showsAuthorSlot());
  // Counts in the tree of the second pump only, the card without an author.
  std::size_t bodyPaddings = 0;
  for (const auto* p : nodes("padding")) {
    const auto& i = p->props["padding"];
    if (i["left"] == 24 && i["right"] == 24 && i["top"] == 20 && i["bottom"] == 20) ++bodyPaddings;
  }
  EXPECT_EQ(bodyPaddings, 1u);
}

TEST_F(SheetContentViewTest, BoldTextLiesOnTheFolderHighlightButNotInTitles) {
  const tk::Color highlight(strongHighlightBackground(FolderColor::pinky));
  // Gathers the highlight rectangles and the bold runs from what is drawn at the time of the call,
  // so it must be called again after each pump.
  auto highlights = [&] {
    std::vector<tk::Rect> rects;
    std::vector<tk::TextRun> bold;
    // A lambda cannot name itself, so it receives itself as an argument to recurse. The return
    // type is spelled out because it could not be deduced while the body calls itself.
    auto walk = [&](auto& self, const std::vector<tk::DisplayItem>& items) -> void {
      for (const auto& item : items) {
        if (const auto* r = std::get_if<tk::DrawRect>(&item); r != nullptr && r->fill.color == highlight) rects.push_back(r->rect);
        if (const auto* t = std::get_if<tk::DrawText>(&item); t != nullptr && t->run.fontWeight == 700) bold.push_back(t->run);
        // Recorded pictures hold their own item lists; without this step whatever is drawn inside
        // one would be missed.
        if (const auto* pic = std::get_if<tk::DrawPicture>(&item)) self(self, pic->picture->items);
      }
    };
    walk(walk, tester.displayList().items);
    return std::make_pair(rects, bold);
  };
  pumpBody("plain **bold words** end");
  auto [rects, bold] = highlights();
  // Both words and the space between them form one run over one rectangle. The sizes are asserted
  // before the first elements are read.
  ASSERT_EQ(rects.size(), 1u);
  ASSERT_EQ(bold.size(), 1u);
  EXPECT_EQ(bold[0].text, "bold words");
  // The rectangle must start where the bold run starts and be exactly as wide, so it covers none
  // of the plain text around it.
  EXPECT_DOUBLE_EQ(rects[0].left, bold[0].origin.dx);
  EXPECT_DOUBLE_EQ(rects[0].width, bold[0].width);
  // Section titles draw their bold plainly.
  pumpBody("### A **title**");
  EXPECT_TRUE(highlights().first.empty());
}

// Reuses the view fixture's typesetter and node helpers, but shows the pieces of a block as rows
// of a lazy list instead of one column.
class SheetContentBlockItemsTest : public SheetContentViewTest {
 protected:
  // The builder captures the items by copy, since the list may ask for rows long after this
  // function has returned.
  void pumpItems(const SheetContentMarkdownBlockItems& items) {
    tester.pumpWidget(testing::themedTestApp(
        tk::ThemeMode::light,
        tk::ListView::builder({}, items.count(), [items](tk::BuildContext&, int index) { return items.item(index); })));
  }
};

// The separator before the second chapter is drawn but is no item of its own, so the count stays
// at two titles, one paragraph, one rule and one table.
TEST_F(SheetContentBlockItemsTest, ItemsAreTheBlocksPiecesWithTheirNumbersAndSpacing) {
  const SheetContentMarkdownBlockItems items(
      "## First\n\ntext\n\n## Second\n---\n| a | b |\n|---|---|\n| c | d |\n", FolderColor::pinky, nullptr);
  // Two titles and a paragraph, the rule, the table.
  ASSERT_EQ(items.count(), 5);
  pumpItems(items);
  EXPECT_TRUE(tester.any(find::byText("Chap. 1")));
  EXPECT_TRUE(tester.any(find::byText("Chap. 2")));
  EXPECT_EQ(tester.count(find::byType<SheetContentChapterSeparator>()), 1u);
  EXPECT_EQ(tester.count(find::byType<SheetContentHorizontalRule>()), 1u);
  EXPECT_EQ(tester.count(find::byType<SheetContentReadTable>()), 1u);
  EXPECT_EQ(verticalPaddings(16, 32), 1u);  // the table
  EXPECT_EQ(verticalPaddings(0, 32), 1u);   // the paragraph
}

// The count covers all 300 paragraphs, while widgets are made row by row. Each paragraph holds one
// formula, so the number of math nodes tells how many rows were built. The limit of 60 is a loose
// bound rather than the exact number on screen, and the first node proves that building starts at
// the top.
TEST_F(SheetContentBlockItemsTest, ALongBlockBuildsOnlyWhatTheViewportShows) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "Paragraph " + std::to_string(i) + " with $x_" + std::to_string(i) + "$\n\n";
  const SheetContentMarkdownBlockItems items(text, FolderColor::pinky, nullptr);
  ASSERT_EQ(items.count(), 300);
  pumpItems(items);
  EXPECT_TRUE(tester.any(find::byText("Paragraph ")));
  const auto maths = nodes("math");
  EXPECT_FALSE(maths.empty());
  EXPECT_LT(maths.size(), 60u);
  EXPECT_EQ(maths.front()->props["source"], "x_0");
}

TEST(SheetContentImageSizeTest, SizesFollowTheSuffixWithinTheColumn) {
  // A 300-wide column leaves 260.
  const auto sized = sheetContentImageResolveDisplayDimensions(500, 1000, 300 - 40);
  EXPECT_EQ(sized, (SheetContentImageDisplayDimensions{260, 130}));
  EXPECT_DOUBLE_EQ(sheetContentMarkdownImageAspectRatio(sized), 2);
  const auto unsized = sheetContentImageResolveDisplayDimensions(std::nullopt, std::nullopt, 634);
  EXPECT_EQ(unsized, (SheetContentImageDisplayDimensions{280, 210}));
  EXPECT_DOUBLE_EQ(sheetContentMarkdownImageAspectRatio(unsized), 4.0 / 3.0);
  // Ten is below the smallest width, so the image is widened to 80.
  EXPECT_EQ(sheetContentImageResolveDisplayDimensions(std::nullopt, 10, 634).width, 80);
  // Tall and narrow: drawn at 4/3.
  EXPECT_DOUBLE_EQ(sheetContentMarkdownImageAspectRatio({300, 900}), 4.0 / 3.0);
}

TEST(SheetContentCodeBlockTest, ShrinksToFitButNotBelowSixTenthsInThreeMeasuresAtMost) {
  int calls = 0;
  // 10 characters at 0.6 em each.
  auto width = [&](double size) {
    ++calls;
    return 10 * 0.6 * size;
  };
  // 90 fits into 200 at once, so the first measure settles it and the scale stays 1.
  const auto fits = SheetContentCodeBlock::fit(width, 15, 200);
  EXPECT_EQ(fits.scale, 1);
  EXPECT_EQ(fits.measures, 1);
  // 72 / 90 = 0.8 is the first guess, and the second measure, at size 12, confirms exactly 72.
  const auto shrunk = SheetContentCodeBlock::fit(width, 15, 72);  // 90 wide at 15
  EXPECT_DOUBLE_EQ(shrunk.scale, 0.8);
  EXPECT_EQ(shrunk.measures, 2);
  // Cleared because the two fits above were counted as well.
  calls = 0;
  // 10 / 90 would be about 0.11, so the scale stops at 0.6 even though the text is still too wide.
  const auto floor = SheetContentCodeBlock::fit(width, 15, 10);
  EXPECT_DOUBLE_EQ(floor.scale, 0.6);
  EXPECT_LE(calls, 3);
  // A measurer that keeps reporting more than fits is asked three times only.
  calls = 0;
  // The answers are 101, 102 and 103 whatever the size, all above the 99 available, so shrinking
  // never helps and only the limit on measures ends the search.
  const auto stubborn = SheetContentCodeBlock::fit([&](double) { return ++calls, 100.0 + calls; }, 15, 99);
  EXPECT_LE(stubborn.measures, 3);
  EXPECT_GE(stubborn.scale, 0.6);
}

TEST(SheetContentTableLayoutTest, ADollarSignWidensItsColumnBy48) {
  tk::FixedAdvanceTextMeasurer measurer;
  const tk::TextStyle style{.fontSize = 20.0};
  // At font size 20 each character advances 10, so two more characters make 220. The column adds
  // 24 around the text.
  const std::string wide(20, 'w');  // 200 wide
  const auto plain = SheetContentTableLayout::columnWidthsForRows({{"h"}, {wide + "xx"}}, style, style, measurer);
  // As long as the plain cell, 22 characters, so the whole difference in width comes from the
  // dollar sign.
  const auto dollar = SheetContentTableLayout::columnWidthsForRows({{"h"}, {wide + "$x"}}, style, style, measurer);
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_DOUBLE_EQ(plain[0], 220 + 24);
  EXPECT_DOUBLE_EQ(dollar[0] - plain[0], 48);
  // One character would need 10 + 24 = 34, so the result shows the smallest column width, 96.
  EXPECT_EQ(SheetContentTableLayout::columnWidthsForRows({{"a"}}, style, style, measurer), std::vector<double>{96});
}

TEST(SheetContentBlockquoteMarkdownTest, ABlockquoteIsWrittenBackAsMarkdown) {
  // The literal is split before the d because a hex escape takes in every hex digit that follows,
  // and d is one.
  const auto elements =
      SheetMarkdownParser::parse("> a **b** *c* \xC2\xAC" "d\xC2\xAC $x$\n>\n> e  \n> f\n>\n> - g", sheetContentReadMarkdownExtensionSet());
  // The whole quote must parse into a single element, which also makes reading the first one
  // valid.
  ASSERT_EQ(elements.size(), 1u);
  // Bold, italic and formula marks survive. The empty line between the paragraphs comes back as
  // one space, the two trailing spaces as a newline, and the list item as bare text after an empty
  // line.
  EXPECT_EQ(sheetContentMarkdownFromBlockquoteElement(elements.front()),
            "a **b** *c* \xC2\xAC" "d\xC2\xAC $x$ e\nf\n\ng");
}

}  // namespace
}  // namespace quorvel

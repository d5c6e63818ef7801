/*
 * Follows sheet markdown through the steps of the PDF export: markdown to HTML, HTML to styled
 * HTML with markers for rules, that HTML to PDF blocks, and blocks to bytes. The early steps are
 * checked as exact strings, the block builders by the kind, padding and size of the blocks they
 * return. Where only the finished page can tell, the blocks are saved and the bytes read back with
 * PdfProbe or as a pixel. Images come from an in-memory source filled with generated PNGs, and the
 * tests share one constant bundle of theme and styles.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_pdf_html_builder.hpp"
#include "platform/pdf/testing/pdf_probe.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/paint/raster_image.hpp"
#include "toolkit/text/font_collection.hpp"

namespace quorvel {
namespace {

using platform::pdf::PdfBlock;
using Kind = platform::pdf::PdfBlock::Kind;

std::vector<std::uint8_t> pngOf(int width, int height) {
  return tk::encodePng(tk::RasterImage(width, height, 0xFF3366CC));
}

// Built on the first call and shared by the tests. It is const, so a test that needs other fonts
// makes a bundle of its own.
const SheetPdfBuildBundle& bundle() {
  static const SheetPdfBuildBundle b = SheetPdfBuildBundle::forFolder(FolderColor::cucumber);
  return b;
}

// The bar after each block makes the borders visible: "A|B|" is two blocks, "AB|" would be one.
std::string allText(const SheetPdfBlocks& blocks) {
  std::string out;
  for (const auto& block : blocks) out += block.plainText() + "|";
  return out;
}

// An opening tag gets a style only if it has none: the red h3 keeps its own, and a class is left
// in place with the style added behind it. Level three headings also get a marker comment in
// front, and rules in either letter case are replaced by one. Code is left as it is.
TEST(SheetPdfMarkupTest, PostProcessingStylesOpeningTagsAndMarksRules) {
  struct Case {
    std::string html;
    std::string expected;
  };
  const std::vector<Case> cases{
      {"<h2>T</h2>", "<h2 style=\"margin:0.0px 0 16.0px 0\">T</h2>"},
      {"<h3>T</h3>", "<!--pdf-h3-separator--><h3 style=\"margin:0.0px 0 32.0px 0\">T</h3>"},
      {"<h3 style=\"color:red\">T</h3>", "<!--pdf-h3-separator--><h3 style=\"color:red\">T</h3>"},
      {"<h4>T</h4>", "<h4 style=\"margin:8.0px 0 32.0px 0\">T</h4>"},
      {"<p class=\"a\">x</p>", "<p class=\"a\" style=\"margin:0.0px 0 32.0px 0\">x</p>"},
      {"<pre><code>x</code></pre>", "<pre><code>x</code></pre>"},
      {"<ul><li>a</li></ul>",
       "<ul style=\"margin:0;padding-left:22px\"><li style=\"margin:0 0 14.0px 0\">a</li></ul>"},
      {"a<hr/>b<HR>c", "a<!--pdf-horizontal-rule-->b<!--pdf-horizontal-rule-->c"},
  };
  for (const auto& c : cases) EXPECT_EQ(sheetPdfPostProcessHtml(c.html), c.expected) << c.html;
}

TEST(SheetPdfMarkupTest, MarkdownBecomesOurOwnHtml) {
  const std::string html = sheetMarkdownToHtmlForPdf("# Title\n\nA **bold** ❤\xEF\xB8\x8F <latex>x</latex>\n");
  EXPECT_NE(html.find("<h1>Title</h1>"), std::string::npos) << html;
  EXPECT_NE(html.find("<strong>bold</strong>"), std::string::npos) << html;
  // These three bytes are U+FE0F, the selector that asks for the emoji form of the character
  // before it. It must go while the heart itself stays.
  EXPECT_EQ(html.find("\xEF\xB8\x8F"), std::string::npos);
  EXPECT_NE(html.find("❤"), std::string::npos);
  // Raw HTML of the content is text: it cannot forge a formula element.
  EXPECT_NE(html.find("&lt;latex&gt;x&lt;/latex&gt;"), std::string::npos) << html;
  EXPECT_EQ(html.back(), '\n');
}

// The two ways of writing a quote must give the same HTML, a blockquote with the author in a
// right-aligned paragraph. The HTML is stripped of unsupported tags first, so the check also shows
// that the quote survives that step.
TEST(SheetPdfMarkupTest, QuotesKeepTheirTextAndAuthor) {
  struct Case {
    std::string markdown;
    std::string author;  // as written below the quote
  };
  const std::vector<Case> cases{
      {">> Hugo\n>> Be bold\n", "Hugo"},
      {":::quote Victor Hugo\nBe bold\n:::\n", "Victor Hugo"},
      // The author is text: it cannot open an element of its own.
      {":::quote <b>Hugo</b>\nBe bold\n:::\n", "&lt;b&gt;Hugo&lt;/b&gt;"},
  };
  for (const auto& c : cases) {
    const std::string html = sheetPdfStripUnsupportedHtmlTags(sheetMarkdownToHtmlForPdf(c.markdown));
    EXPECT_NE(html.find("<blockquote>"), std::string::npos) << html;
    EXPECT_NE(html.find("Be bold"), std::string::npos) << html;
    EXPECT_NE(html.find("<p style=\"text-align:right;font-style:italic\">" + c.author + "</p>"), std::string::npos)
        << html;
  }
  // A latex element is removed together with its content, whatever the letter case, and also when
  // it closes itself.
  EXPECT_EQ(sheetPdfStripUnsupportedHtmlTags("a<latex MathStyle=\"text\">x</latex>b<LATEX/>c"), "abc");
}

TEST(SheetPdfMarkupTest, RulesAndLevelThreeHeadingsGetADash) {
  auto blocks = convertMarkdownBlockToPdfWidgets("before\n\n---\n\nafter\n\n### Part\n\ntext", bundle(), {});
  ASSERT_TRUE(blocks) << blocks.error();
  std::vector<const PdfBlock*> dashes;
  for (const auto& b : *blocks) {
    if (b.kind == Kind::svg) dashes.push_back(&b);
  }
  // The first dash comes from the "---" rule, the second from the level three heading. They
  // differ: only the rule reserves a minimum height, while the heading's dash has none and more
  // space above.
  ASSERT_EQ(dashes.size(), 2u);
  EXPECT_EQ(dashes[0]->minHeight, 52);
  EXPECT_EQ(dashes[0]->padding.top, 24);
  EXPECT_EQ(dashes[0]->padding.bottom, 24);
  EXPECT_EQ(dashes[1]->minHeight, 0);
  EXPECT_EQ(dashes[1]->padding.top, 32);
  const std::string text = allText(*blocks);
  EXPECT_LT(text.find("before"), text.find("after"));
  EXPECT_LT(text.find("after"), text.find("Part"));
  // The dash takes at least 52 pt between the texts around it in the PDF.
  platform::pdf::PdfTextStyle style;
  style.size = 15;
  // The rule's dash is laid out again between two single words, so the distance can be measured
  // from the bottom of the first to the top of the second. Half a point is allowed for rounding.
  auto bytes = sheetPdfSaveWidgetsToBytes(
      {PdfBlock::text({{"above", style}}), *dashes[0], PdfBlock::text({{"below", style}})}, bundle().theme.pageColor);
  ASSERT_TRUE(bytes) << bytes.error();
  const auto words = platform::pdf::testing::PdfProbe::read(*bytes).pages.at(0).words;
  ASSERT_EQ(words.size(), 2u);
  EXPECT_GE(words[1].y - (words[0].y + words[0].height), 52 - 0.5);
}

TEST(SheetPdfMarkupTest, LevelThreeHeadingsAreWrittenInTheAppsHandwritingFace) {
  const char* manifest = std::getenv("QUORVEL_FONT_MANIFEST");
  const char* assets = std::getenv("QUORVEL_ASSET_ROOT");
  // The two variables are required here: a run without them fails and is not skipped.
  ASSERT_TRUE(manifest != nullptr && assets != nullptr) << "QUORVEL_FONT_MANIFEST and QUORVEL_ASSET_ROOT are set by CTest";
  std::vector<std::filesystem::path> files;
  const auto appFonts = tk::FontCollection::fromManifest(manifest, assets);
  for (const auto& face : appFonts->faces()) files.push_back(face.file);
  auto fonts = platform::pdf::PdfFontMap::withFiles(files);
  ASSERT_TRUE(fonts) << fonts.error();
  SheetPdfBuildBundle withFonts = SheetPdfBuildBundle::forFolder(FolderColor::cucumber);
  // Blocks and bytes must both be made with this font map: the bundle carries it into the
  // conversion, and the save gets it as an argument of its own.
  withFonts.fonts = *fonts;

  auto blocks = convertMarkdownBlockToPdfWidgets("### Partie deux\n\ntexte", withFonts, {});
  ASSERT_TRUE(blocks) << blocks.error();
  // A PDF may put a tag in front of the name of an embedded font subset, so the face is looked for
  // anywhere in the name.
  const auto handwritten = [](const std::vector<std::uint8_t>& bytes) {
    const auto names = platform::pdf::testing::PdfProbe::read(bytes).fonts;
    return std::any_of(names.begin(), names.end(),
                       [](const std::string& name) { return name.find("FuzzyBubbles-Bold") != std::string::npos; });
  };
  auto bytes = sheetPdfSaveWidgetsToBytes(*blocks, withFonts.theme.pageColor, withFonts.fonts.get());
  ASSERT_TRUE(bytes) << bytes.error();
  EXPECT_TRUE(handwritten(*bytes));
  EXPECT_NE(platform::pdf::testing::PdfProbe::read(*bytes).allText().find("Partie deux"), std::string::npos);
  // The app's files went into the export's own font map, not the process's.
  auto plain = sheetPdfSaveWidgetsToBytes(*blocks, withFonts.theme.pageColor);
  ASSERT_TRUE(plain) << plain.error();
  EXPECT_FALSE(handwritten(*plain));
}

// An image cannot sit inside a text block, so the text before and after it is split off and the
// order kept.
TEST(SheetPdfMarkupTest, TextAroundAnImageBecomesSeparateBlocks) {
  SheetPdfImageSource images;
  images.bytesByPath["a.png"] = pngOf(40, 30);
  auto blocks = convertSheetHtmlSinglePass("A<img src=\"a.png\">B", bundle(), bundle().tagStyles, 15, images);
  ASSERT_TRUE(blocks) << blocks.error();
  ASSERT_EQ(blocks->size(), 3u);
  EXPECT_EQ((*blocks)[0].plainText(), "A");
  EXPECT_EQ((*blocks)[1].kind, Kind::image);
  EXPECT_EQ((*blocks)[2].plainText(), "B");
  // Without bytes the image is left out, the text stays.
  auto without = convertSheetHtmlSinglePass("A<img src=\"missing.png\">B", bundle(), bundle().tagStyles, 15, {});
  ASSERT_TRUE(without);
  EXPECT_EQ(allText(*without), "A|B|");
}

// The bitmaps are 90 x 20, a size that no case expects, so the results come from the tag and the
// fixed rules. Without a size an image is 280 x 210. A width of 900 is cut to 567.28 and the
// height stays 200. "=400x" gets three quarters of its width, 300, as height, while a height
// alone, "=x300", falls back to 280 x 210. The review-sheets image asks for 50 x 50 and gets 80 x
// 80.
TEST(SheetPdfMarkupTest, ImageSizes) {
  SheetPdfImageSource images;
  for (const auto* path : {"p.png", "q.png"}) images.bytesByPath[path] = pngOf(90, 20);
  struct Case {
    std::string tag;
    std::optional<std::pair<double, double>> size;
  };
  const std::vector<Case> cases{
      {R"(<img src="p.png" width="300" height="200">)", std::pair{300.0, 200.0}},
      {R"(<img src="p.png" width="900" height="200">)", std::pair{567.28, 200.0}},
      {R"(<img src="p.png">)", std::pair{280.0, 210.0}},
      {R"(<img src="<p.png =400x300>">)", std::pair{400.0, 300.0}},
      {R"(<img src="<p.png =400x>">)", std::pair{400.0, 300.0}},
      {R"(<img src="<p.png =x300>">)", std::pair{280.0, 210.0}},
      {R"(<img src="<review-sheets/q.png =50x50>">)", std::pair{80.0, 80.0}},
      // Whole attribute names: "data-src" is not the source.
      {R"(<img data-src="nothing.png" src="p.png">)", std::pair{280.0, 210.0}},
      {R"(<img data-src="p.png">)", std::nullopt},
      {R"(<img src="p.png" data-width="900" data-height="10">)", std::pair{280.0, 210.0}},
      {R"(<img src="data:image/png;base64,@@@">)", std::nullopt},
      {R"(<img src="unknown.png">)", std::nullopt},
      {R"(<img src="sheet-pdf-latex://eDp4">)", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto block = buildPdfImageFromHtmlTag(c.tag, images);
    ASSERT_EQ(block.has_value(), c.size.has_value()) << c.tag;
    // The assertion above made sure that no block was expected here either, so there is nothing to
    // measure.
    if (!block) continue;
    EXPECT_NEAR(block->width, c.size->first, 0.01) << c.tag;
    EXPECT_NEAR(block->height, c.size->second, 0.01) << c.tag;
    EXPECT_EQ(block->padding.bottom, 8);
  }
  // A data URI carries its own bytes, so it gives an image even with an empty source.
  const std::string dataUri = "data:image/png;base64," + tk::base64Encode(pngOf(10, 10));
  EXPECT_TRUE(buildPdfImageFromHtmlTag("<img src=\"" + dataUri + "\">", {}));
}

// The font size goes down only when the longest line needs it: 80 characters bring 15 down to
// about 11.485, while short lines keep 15.
TEST(SheetPdfMarkupTest, CodeBlocksFitTheirLongestLine) {
  EXPECT_NEAR(sheetPdfCodeBlockFontSize(std::string(80, 'x'), 15), 11.485, 0.001);
  EXPECT_EQ(sheetPdfCodeBlockFontSize("short\nlines", 15), 15);
  // A tab becomes four spaces and the line breaks at the end are dropped. The checks below replace
  // box-drawing characters with ASCII of the same width, which keeps the columns aligned, and turn
  // entities back into characters.
  EXPECT_EQ(sheetPdfCodeBlockText("<pre><code>a\tb\n\n</code></pre>"), "a    b");
  EXPECT_EQ(sheetPdfCodeBlockText("<pre>├── x\n│   └→ y</pre>"), "+-- x\n|   +> y");
  EXPECT_EQ(sheetPdfCodeBlockText("<pre>&lt;a&gt;</pre>"), "<a>");

  const auto lines = buildPdfCodeBlock("<pre>" + std::string(80, 'w') + "\n\nend</pre>", tk::Color(0xFF373633), {}, 15);
  // One block for each line of code. The empty line in the middle holds a single space, so it is
  // still a line of its own.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].plainText(), " ");
  auto bytes = sheetPdfSaveWidgetsToBytes(lines, bundle().theme.pageColor);
  ASSERT_TRUE(bytes) << bytes.error();
  const auto probe = platform::pdf::testing::PdfProbe::read(*bytes);
  ASSERT_EQ(probe.pages.size(), 1u);
  ASSERT_FALSE(probe.pages[0].words.empty());
  EXPECT_NEAR(probe.pages[0].words[0].fontSize, 11.485, 0.05);
  // All 80 letters come back as one word, so the reduced size really kept the line whole.
  EXPECT_EQ(probe.pages[0].words[0].text, std::string(80, 'w'));
}

TEST(SheetPdfMarkupTest, TablesShadeAndRepeatTheirHeader) {
  std::vector<std::vector<SheetPdfTableCellInput>> rows{{{"Name"}, {"Value"}}};
  // Forty body rows are enough to run over to a second page, which the check of the repeated
  // header needs. Their second cells are empty on purpose.
  for (int i = 0; i < 40; ++i) rows.push_back({{"row" + std::to_string(i)}, {""}});
  // Row 0 is the header, so this is the second cell of the first body row, read back below as
  // rows[1].cells[1].
  rows[1][1].align = platform::pdf::PdfAlign::end;
  auto table = buildSheetPdfTable(rows, bundle(), {});
  ASSERT_TRUE(table) << table.error();
  ASSERT_EQ(table->kind, Kind::box);
  EXPECT_EQ(table->padding.top, 16);
  EXPECT_EQ(table->padding.bottom, 32);
  // The outer box only carries the space around the table; the grid is its first child.
  const auto& grid = table->children.at(0);
  ASSERT_EQ(grid.kind, Kind::table);
  EXPECT_EQ(grid.rows[0].cells[0].fill, tk::Color(0xFFEDE9DE));
  EXPECT_TRUE(grid.rows[0].repeat);
  EXPECT_FALSE(grid.rows[1].repeat);
  EXPECT_FALSE(grid.rows[1].cells[0].fill);
  EXPECT_EQ(grid.rows[1].cells[1].align, platform::pdf::PdfAlign::end);
  // An empty cell holds a no-break space.
  EXPECT_EQ(grid.rows[2].cells[1].content.at(0).plainText(), "\u00a0");

  auto bytes = sheetPdfSaveWidgetsToBytes({*table}, bundle().theme.pageColor);
  ASSERT_TRUE(bytes);
  const auto probe = platform::pdf::testing::PdfProbe::read(*bytes);
  ASSERT_GE(probe.pages.size(), 2u);
  EXPECT_NE(probe.pages[1].text.find("Name"), std::string::npos);
  // Pages count from 0 here, so this is a point near the top left corner of the second page. It
  // has the header's colour only if the shading is repeated along with the text.
  EXPECT_EQ(platform::pdf::testing::pdfPixel(*bytes, 1, 20, 20), tk::Color(0xFFEDE9DE));

  // Short rows are completed with empty cells, shaded only in the header row.
  const std::vector<std::vector<std::vector<SheetPdfTableCellInput>>> ragged{
      {{{"A"}, {"B"}, {"C"}}, {{"1"}}},
      {{{"A"}}, {{"1"}, {"2"}}},
  };
  for (const auto& shape : ragged) {
    auto padded = buildSheetPdfTable(shape, bundle(), {});
    ASSERT_TRUE(padded) << padded.error();
    const auto& paddedRows = padded->children.at(0).rows;
    ASSERT_EQ(paddedRows.size(), 2u);
    for (std::size_t r = 0; r < 2; ++r) {
      const std::size_t given = shape[r].size();
      // Each row is filled up to the longer of the two. With {A} above {1, 2} the width is 2: the
      // header gains one cell at index 1 and the body row none. With three headers above one
      // value, the body row gains two.
      ASSERT_EQ(paddedRows[r].cells.size(), std::max(shape[0].size(), shape[1].size()));
      for (std::size_t c = given; c < paddedRows[r].cells.size(); ++c) {
        const auto& empty = paddedRows[r].cells[c];
        EXPECT_TRUE(empty.content.empty());
        EXPECT_EQ(empty.fill.has_value(), r == 0);
        EXPECT_EQ(empty.padding.left, 10);
        EXPECT_EQ(empty.padding.top, 9);
      }
    }
  }

  // Eight columns: a cell image gets the column's width, 567.28 / 8.
  SheetPdfImageSource images;
  images.bytesByPath["i.png"] = pngOf(20, 20);
  std::vector<std::vector<SheetPdfTableCellInput>> wide(2, std::vector<SheetPdfTableCellInput>(8, {"x"}));
  // An image without a size would be 280 wide, as in ImageSizes, so the narrow column is what
  // limits it here.
  wide[1][0].markdown = "![](i.png)";
  auto eight = buildSheetPdfTable(wide, bundle(), images);
  ASSERT_TRUE(eight) << eight.error();
  const auto& cell = eight->children.at(0).rows[1].cells[0];
  ASSERT_FALSE(cell.content.empty());
  EXPECT_EQ(cell.content[0].kind, Kind::image);
  EXPECT_NEAR(cell.content[0].width, 70.91, 0.01);
}

TEST(SheetPdfMarkupTest, ChapterSlicesStartWithSpacingAndTheirBadge) {
  // The number 3 is what the badge shows as "Chap. 3". The slice starts out as not the first one,
  // which decides the space above it.
  SheetPdfChapterSlice third{SheetPdfChapterSliceKind::chapter, "T\nbody", false, std::nullopt, 3, "T", "body"};
  auto blocks = buildSheetPdfWidgetsForChapterSlice(third, bundle(), {});
  ASSERT_TRUE(blocks) << blocks.error();
  // The blocks are read by position below, so a shorter list has to end the test here.
  ASSERT_GE(blocks->size(), 6u);
  EXPECT_EQ((*blocks)[0].kind, Kind::gap);
  EXPECT_EQ((*blocks)[0].height, 48);
  EXPECT_EQ((*blocks)[1].kind, Kind::bar);
  EXPECT_EQ((*blocks)[1].height, 4);
  EXPECT_EQ((*blocks)[1].color, tk::Color(0xFFE5E1D2));
  EXPECT_EQ((*blocks)[3].plainText(), "Chap. 3");
  EXPECT_EQ((*blocks)[3].fill, tk::Color(0xFFABF5BC));
  EXPECT_EQ((*blocks)[3].children[0].spans[0].style.color, tk::Color(0xFF0C561D));
  EXPECT_NE(allText(*blocks).find("body"), std::string::npos);

  // At the top of the document the gap shrinks from 48 to 16. The blank body is changed in the
  // same step: spaces alone add no text, so the last block is a gap.
  third.isFirst = true;
  third.body = "  ";
  auto first = buildSheetPdfWidgetsForChapterSlice(third, bundle(), {});
  ASSERT_TRUE(first);
  EXPECT_EQ((*first)[0].height, 16);
  EXPECT_EQ(first->back().kind, Kind::gap);

  const SheetPdfChapterSlice preamble{SheetPdfChapterSliceKind::preamble, "Intro", true, "Intro", {}, {}, {}};
  auto intro = buildSheetPdfWidgetsForChapterSlice(preamble, bundle(), {});
  ASSERT_TRUE(intro);
  // A preamble has no chapter number, so it starts straight with its text, without the gap, bar
  // and badge of a chapter.
  EXPECT_EQ(intro->front().kind, Kind::text);
}

}  // namespace
}  // namespace quorvel

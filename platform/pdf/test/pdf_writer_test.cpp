/*
 * Writes small documents and reads them back to check what reached the pages: PdfProbe gives
 * sizes, text, word boxes and fonts, pdfPixel gives a colour at 72 dpi, where one pixel is one
 * point. Expected positions therefore follow from the 14-point margin plus the heights of the
 * blocks above. Further tests cover merging in memory and on disk, turning HTML into blocks,
 * drawing SVG and loading font files. Tests that need files work in a temporary directory named
 * after the process id, so that parallel runs stay apart, and remove it at the end.
 */
#include "platform/pdf/pdf_writer.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "platform/pdf/html_pdf_converter.hpp"
#include "platform/pdf/pdf_merge.hpp"
#include "platform/pdf/pdf_rasterizer.hpp"
#include "platform/pdf/svg_png.hpp"
#include "platform/pdf/testing/pdf_probe.hpp"
#include "toolkit/paint/raster_image.hpp"

namespace {

using namespace platform::pdf;
using platform::pdf::testing::PdfProbe;
using platform::pdf::testing::pdfPixel;

// The off-white background differs from the format's white default and from the zero colour
// pdfPixel returns on failure, so a match proves that the page was really painted.
PdfPageFormat a4() {
  PdfPageFormat format;
  format.background = tk::Color(0xFFFBFAF8);
  return format;
}

PdfBlock paragraph(std::string text, double size = 15) {
  PdfTextStyle style;
  style.size = size;
  return PdfBlock::text({PdfSpan{std::move(text), style}});
}

// A failed write is recorded as a test failure but does not stop the caller, which gets empty
// bytes. PdfProbe reads those as no pages, so callers assert the page count before they index into
// pages.
std::vector<std::uint8_t> writeOrFail(const std::vector<PdfBlock>& blocks, const PdfPageFormat& format = a4()) {
  auto bytes = writePdf(blocks, format);
  EXPECT_TRUE(bytes) << (bytes ? "" : bytes.error());
  return bytes ? *bytes : std::vector<std::uint8_t>{};
}

TEST(PdfWriterTest, PagesAreA4WithTheBackgroundOverTheMargins) {
  // An empty block list still has to give one page.
  const auto bytes = writeOrFail({});
  const auto probe = PdfProbe::read(bytes);
  ASSERT_EQ(probe.pages.size(), 1u);
  EXPECT_NEAR(probe.pages[0].width, 595.2756, 0.01);
  EXPECT_NEAR(probe.pages[0].height, 841.8898, 0.01);
  // Both points lie in the margins: (2, 2) near the top left corner and (590, 838) near the bottom
  // right one of a 595 × 841 page.
  EXPECT_EQ(pdfPixel(bytes, 0, 2, 2), tk::Color(0xFFFBFAF8));
  EXPECT_EQ(pdfPixel(bytes, 0, 590, 838), tk::Color(0xFFFBFAF8));
}

TEST(PdfWriterTest, LongTextBreaksBetweenLinesAcrossPages) {
  std::string text;
  // Numbering the words lets the test look for the start, the middle and the end of the text
  // separately.
  for (int i = 0; i < 400; ++i) text += "word" + std::to_string(i) + " lorem ipsum dolor sit amet ";
  const auto probe = PdfProbe::read(writeOrFail({paragraph(text)}));
  ASSERT_GE(probe.pages.size(), 3u);
  const std::string all = probe.allText();
  // The trailing space makes the match exact: without it "word0" or "word150" could also match the
  // beginning of a longer number.
  for (const int i : {0, 150, 399}) EXPECT_NE(all.find("word" + std::to_string(i) + " "), std::string::npos) << i;
  // No line is cut: every page's words sit inside the margins.
  for (const auto& page : probe.pages) {
    for (const auto& word : page.words) {
      // The margin is 14, so 13 leaves one point of slack for the word boxes.
      EXPECT_GE(word.y, 13.0);
      EXPECT_LE(word.y + word.height, 841.8898 - 13.0);
    }
  }
}

TEST(PdfWriterTest, AMissingFallbackFontIsSkipped) {
  PdfTextStyle style;
  // The first family is meant to be missing, so the emoji can only be drawn if the search goes on
  // to the second.
  style.fallback = {"No Such Emoji Font", "Noto Color Emoji"};
  const auto bytes = writeOrFail({PdfBlock::text({{"smile \xF0\x9F\x98\x80 on", style}})});
  const auto probe = PdfProbe::read(bytes);
  ASSERT_EQ(probe.pages.size(), 1u);
  EXPECT_NE(probe.pages[0].text.find("smile"), std::string::npos);
  EXPECT_NE(probe.pages[0].text.find("on"), std::string::npos);
  // The emoji itself comes from the next family in the list: a colour glyph
  // on the first line, where the text is otherwise grey on the page colour.
  auto page = PdfRasterizer::load(bytes).value().renderPagePng(0, 72);
  ASSERT_TRUE(page);
  const auto image = tk::decodePng(*page).value();
  bool coloured = false;
  // The scan starts at the margin corner, covers the first line and stops at the first coloured
  // pixel.
  for (int y = 14; y < 40 && !coloured; ++y) {
    for (int x = 14; x < 140 && !coloured; ++x) {
      const tk::Color c = image.pixel(x, y);
      // Red well above blue marks a warm colour. Grey has them about equal, and the page colour
      // differs by only 3 (0xFB against 0xF8).
      coloured = c.red() - c.blue() > 80;
    }
  }
  EXPECT_TRUE(coloured);
}

TEST(PdfWriterTest, TableRepeatsItsHeaderRowAtopTheNextPage) {
  std::vector<PdfTableRow> rows;
  auto cell = [](std::string text, std::optional<tk::Color> fill) {
    PdfTableCell c;
    c.content.push_back(paragraph(std::move(text)));
    c.fill = fill;
    return c;
  };
  // The two flags are set on this row alone, the one that is expected again on page 2.
  rows.push_back(PdfTableRow{{cell("Head A", tk::Color(0xFFEDE9DE)), cell("Head B", tk::Color(0xFFEDE9DE))}, true, true});
  // Forty rows are enough to run past the first page, which the page count below confirms.
  for (int i = 0; i < 40; ++i) rows.push_back(PdfTableRow{{cell("row" + std::to_string(i), {}), cell("v", {})}});
  const auto bytes = writeOrFail({PdfBlock::table(std::move(rows), tk::Color(0xFFC9C5B6))});
  const auto probe = PdfProbe::read(bytes);
  ASSERT_GE(probe.pages.size(), 2u);
  EXPECT_NE(probe.pages[1].text.find("Head A"), std::string::npos);
  // The header row's fill at the top of page 2, inside the first cell.
  EXPECT_EQ(pdfPixel(bytes, 1, 30, 20), tk::Color(0xFFEDE9DE));
  // The last row must survive the page break as well.
  EXPECT_NE(probe.allText().find("row39"), std::string::npos);
}

TEST(PdfWriterTest, ImagesFitTheirBoxAndScaleDownToAPage) {
  tk::RasterImage red(40, 20, 0xFFFF0000);
  const auto png = tk::encodePng(red);
  // 200 × 100 box: a 2:1 picture fills it.
  const auto bytes = writeOrFail({PdfBlock::image(png, 200, 100)});
  // The box spans 14 to 214 across and 14 to 114 down. (204, 104) is 10 points inside its far
  // corner, and (224, 64) is 10 points past its right edge, where the page colour must show.
  EXPECT_EQ(pdfPixel(bytes, 0, 14 + 190, 14 + 90), tk::Color(0xFFFF0000));
  EXPECT_EQ(pdfPixel(bytes, 0, 14 + 210, 14 + 50), tk::Color(0xFFFBFAF8));
  // Taller than a page: one page, scaled.
  const auto tall = writeOrFail({PdfBlock::image(png, 300, 3000)});
  EXPECT_EQ(PdfProbe::read(tall).pages.size(), 1u);
  // Bytes that are no image fail the document.
  EXPECT_FALSE(writePdf({PdfBlock::image({1, 2, 3}, 10, 10)}, a4()));
}

TEST(PdfWriterTest, FilledBoxesAndBarsPaintTheirColours) {
  PdfBlock badge = PdfBlock::box({paragraph("Chap. 3", 18)}, PdfInsets::symmetric(8, 4));
  badge.fill = tk::Color(0xFFDDCEFF);
  badge.radius = 6;
  badge.shrinkWrap = true;
  // The bar covers 14 to 18 and the gap ends at 28, so the badge starts there. The point (16, 30)
  // checked below is 2 points in from the badge's corner, which is still inside the 6-point
  // rounding.
  const auto bytes = writeOrFail({PdfBlock::bar(4, tk::Color(0xFFE5E1D2)), PdfBlock::gap(10), badge});
  EXPECT_EQ(pdfPixel(bytes, 0, 300, 15), tk::Color(0xFFE5E1D2));
  EXPECT_EQ(pdfPixel(bytes, 0, 16, 30), tk::Color(0xFFDDCEFF));
  // Shrink-wrapped: the fill stops well before the page's width.
  EXPECT_EQ(pdfPixel(bytes, 0, 300, 30), tk::Color(0xFFFBFAF8));
  EXPECT_NE(PdfProbe::read(bytes).allText().find("Chap. 3"), std::string::npos);
}

TEST(PdfMergeTest, JoinsPagesInOrderKeepingTheirSizes) {
  // The small cases first: no documents give empty bytes, and a single document comes back byte
  // for byte.
  EXPECT_TRUE(mergePdfDocuments({}).value().empty());
  const auto first = writeOrFail({paragraph("first chapter")});
  EXPECT_EQ(mergePdfDocuments({first}).value(), first);

  PdfPageFormat landscape = a4();
  // Swapping the sides gives the middle page a size of its own, so a merge that applied one size
  // to all pages would show.
  std::swap(landscape.width, landscape.height);
  const auto wide = writeOrFail({paragraph("wide page")}, landscape);
  const auto third = writeOrFail({paragraph("third chapter")});
  const auto merged = mergePdfDocuments({first, wide, third});
  ASSERT_TRUE(merged) << merged.error();
  const auto probe = PdfProbe::read(*merged);
  ASSERT_EQ(probe.pages.size(), 3u);
  EXPECT_NE(probe.pages[0].text.find("first chapter"), std::string::npos);
  EXPECT_NE(probe.pages[1].text.find("wide page"), std::string::npos);
  EXPECT_NE(probe.pages[2].text.find("third chapter"), std::string::npos);
  EXPECT_NEAR(probe.pages[1].width, 841.8898, 0.01);
  EXPECT_NEAR(probe.pages[1].height, 595.2756, 0.01);
  EXPECT_NEAR(probe.pages[2].width, 595.2756, 0.01);
  EXPECT_EQ(pdfPixel(*merged, 2, 2, 2), tk::Color(0xFFFBFAF8));

  // One unreadable document fails the whole merge here, whereas mergePdfFileList skips it and
  // reports its index.
  EXPECT_FALSE(mergePdfDocuments({first, {'n', 'o'}}));
}

// Many files written once: inputs are released as their pages are copied,
// so the pages must still draw after their documents are gone.
TEST(PdfMergeTest, JoinsFilesInOneWriteSkippingUnreadableOnes) {
  const auto directory = std::filesystem::temp_directory_path() /
                         ("pdf_merge_files_" + std::to_string(::getpid()));
  std::filesystem::create_directories(directory);
  // Writes one input and returns its path. The stream is a temporary that closes at the end of its
  // statement, so the file is complete before the path is handed on.
  const auto write = [&](const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(directory / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                            static_cast<std::streamsize>(bytes.size()));
    return (directory / name).string();
  };
  PdfPageFormat landscape = a4();
  std::swap(landscape.width, landscape.height);
  // Good and bad inputs alternate: index 1 holds bytes that are no PDF and index 3 is never
  // created, so pages must stay in order across both gaps.
  const std::vector<std::string> inputs{write("a.pdf", writeOrFail({paragraph("first chapter")})),
                                        write("broken.pdf", {'n', 'o'}),
                                        write("b.pdf", writeOrFail({paragraph("wide page")}, landscape)),
                                        (directory / "missing.pdf").string(),
                                        write("c.pdf", writeOrFail({paragraph("third chapter")}))};
  const auto output = (directory / "out.pdf").string();
  const auto merged = mergePdfFileList(inputs, output);
  ASSERT_TRUE(merged) << merged.error();
  // Skipped files are reported as positions in `inputs`, not in the merged result.
  EXPECT_EQ(merged->skipped, (std::vector<std::size_t>{1, 3}));
  std::ifstream in(output, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto probe = PdfProbe::read(bytes);
  ASSERT_EQ(probe.pages.size(), 3u);
  EXPECT_NE(probe.pages[0].text.find("first chapter"), std::string::npos);
  EXPECT_NE(probe.pages[1].text.find("wide page"), std::string::npos);
  EXPECT_NE(probe.pages[2].text.find("third chapter"), std::string::npos);
  EXPECT_NEAR(probe.pages[1].width, 841.8898, 0.01);
  EXPECT_NEAR(probe.pages[2].height, 841.8898, 0.01);
  EXPECT_EQ(pdfPixel(bytes, 2, 2, 2), tk::Color(0xFFFBFAF8));

  // When no input can be read there is nothing to write, and the call fails instead of reporting
  // two skips.
  EXPECT_FALSE(mergePdfFileList({inputs[1], inputs[3]}, (directory / "none.pdf").string()));
  std::filesystem::remove_all(directory);
}

TEST(HtmlPdfConverterTest, ReadsTagsStylesAndLists) {
  PdfTagStyles tags;
  tags.paragraph = PdfStyleOverride{.color = tk::Color(0xFF373633)};
  // Index 1 is the style the h2 below picks up, so the index is one less than the heading's level.
  tags.headings[1] = PdfStyleOverride{.size = 22};
  tags.bold = PdfStyleOverride{.background = tk::Color(0x3D7BE894)};
  tags.bulletColor = tk::Color(0xFFB4B1A5);
  const auto blocks = HtmlPdfConverter().convert(
      "<body><h2 style=\"margin:0.0px 0 16.0px 0\">Title</h2><p>A <strong>bold</strong> &amp; <em>it</em></p>"
      "<ul style=\"margin:0;padding-left:22px\"><li>one</li><li>two</li></ul>"
      "<p style=\"text-align:center\">mid</p><img src=\"x.png\"><latex>x</latex></body>",
      {"Manrope", "Noto Color Emoji"}, tags, 15);
  ASSERT_TRUE(blocks) << blocks.error();
  // Gaps are left out so that the indexes below count text blocks only. The pointers reach into
  // `blocks`, which must stay unchanged while they are used.
  std::vector<const PdfBlock*> texts;
  for (const auto& b : *blocks) {
    if (b.kind == PdfBlock::Kind::text) texts.push_back(&b);
  }
  // Title, paragraph, two list items and the centred line make five; the img and latex elements
  // add no text block.
  ASSERT_EQ(texts.size(), 5u);
  EXPECT_EQ(texts[0]->plainText(), "Title");
  EXPECT_EQ(texts[0]->spans[0].style.size, 22);
  // The style given for this heading sets only a size, so the weight of 700 comes from the
  // converter itself.
  EXPECT_EQ(texts[0]->spans[0].style.weight, 700);
  EXPECT_EQ(texts[1]->plainText(), "A bold & it");
  // The paragraph splits into "A ", "bold", " & " and "it", so span 1 is the bold one and span 3
  // the italic one.
  EXPECT_EQ(texts[1]->spans[1].style.background, tk::Color(0x3D7BE894));
  EXPECT_TRUE(texts[1]->spans[3].style.italic);
  // Of the families passed in, the first is the main one and only the rest become fallbacks.
  EXPECT_EQ(texts[1]->spans[0].style.fallback, std::vector<std::string>{"Noto Color Emoji"});
  EXPECT_EQ(texts[2]->marker, "•");
  // The indent comes from the list's padding-left of 22px.
  EXPECT_EQ(texts[2]->indent, 22);
  EXPECT_EQ(texts[2]->markerColor, tk::Color(0xFFB4B1A5));
  EXPECT_EQ(texts[4]->align, PdfAlign::center);
  // The heading's margin: 16 below it, none above.
  EXPECT_EQ((*blocks)[0].kind, PdfBlock::Kind::text);
  EXPECT_EQ((*blocks)[1].kind, PdfBlock::Kind::gap);
  EXPECT_EQ((*blocks)[1].height, 16);
  // Entities are decoded, and the no-break space stays U+00A0 instead of becoming a plain space.
  EXPECT_EQ(htmlTextContent("a&nbsp;b &lt;c&gt;"), "a\u00a0b <c>");
  // Blocks without text take no room.
  const auto empty = HtmlPdfConverter().convert("<body><p></p><ul><li></li></ul><h2> </h2></body>", {}, tags, 15);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

TEST(SvgPngTest, DrawsAtThePixelRatio) {
  const std::string svg =
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10"><rect width="20" height="10" fill="#00f"/></svg>)";
  auto png = renderSvgToPng(svg, 20, 10, 1.75);
  ASSERT_TRUE(png) << png.error();
  auto image = tk::decodePng(*png);
  ASSERT_TRUE(image);
  // 20 × 1.75 is exactly 35, while 10 × 1.75 is 17.5 and rounds up to 18.
  EXPECT_EQ(image->width, 35);
  EXPECT_EQ(image->height, 18);
  EXPECT_EQ(image->pixel(10, 5), tk::Color(0xFF0000FF));
  EXPECT_FALSE(renderSvgToPng("not svg", 20, 10, 1));
}

}  // namespace

// Both cases must fail with a message that ends in the file's full path, and the wording tells a
// file that is absent from one that exists but holds no font.
TEST(PdfFontMapTest, RefusesMissingFilesAndFilesThatAreNoFont) {
  const auto folder = std::filesystem::temp_directory_path() / ("pdf_font_map_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "notes.ttf") << "not a font";
  struct Case {
    std::filesystem::path file;
    std::string message;
  };
  for (const Case& c : {Case{folder / "absent.ttf", "font file not found: "}, Case{folder / "notes.ttf", "not a font file: "}}) {
    const auto fonts = PdfFontMap::withFiles({c.file});
    ASSERT_FALSE(fonts) << c.file;
    EXPECT_EQ(fonts.error(), c.message + c.file.string());
  }
  std::filesystem::remove_all(folder);
}

// An empty file list is valid and leaves the system's fonts usable. The test needs DejaVu Sans
// installed on the machine that runs it.
TEST(PdfFontMapTest, AMapWithoutAppFilesStillHasTheSystemFaces) {
  const auto fonts = PdfFontMap::withFiles({});
  ASSERT_TRUE(fonts) << fonts.error();
  PdfTextStyle style;
  style.family = "DejaVu Sans";
  // `fonts` keeps ownership of the map; writePdf only borrows the pointer for the call.
  auto bytes = writePdf({PdfBlock::text({PdfSpan{"Révisions", style}})}, a4(), fonts->get());
  ASSERT_TRUE(bytes) << bytes.error();
  const auto probe = PdfProbe::read(*bytes);
  EXPECT_NE(probe.allText().find("Révisions"), std::string::npos);
  // Exactly one font means that the accented letter was drawn from the same face and no fallback
  // was embedded.
  ASSERT_EQ(probe.fonts.size(), 1u);
  // Searches within the name because an embedded subset may carry a tag in front of it.
  EXPECT_NE(probe.fonts[0].find("DejaVuSans"), std::string::npos) << probe.fonts[0];
}

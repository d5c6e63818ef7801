/*
 * Checks how TeX formulas end up in an exported sheet: as italic Unicode text where they can be
 * written that way, as an image where they must be drawn, and as monospace TeX where no drawing
 * comes back. The cache works in passes: a first process() notes the formulas it wants,
 * renderWanted() has them drawn, and a second process() puts the images into the HTML. Most tests
 * use a fake renderer or typesetter that answers at once, while the last fixture runs the real
 * MathJax worker and is skipped where that is not installed.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_pdf_latex.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_pdf_chapter_generator.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_pdf_html_builder.hpp"
#include "platform/maths/mathjax_typesetter.hpp"
#include "platform/maths/node_math_worker.hpp"
#include "platform/pdf/testing/pdf_probe.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/paint/raster_image.hpp"

namespace quorvel {
namespace {

// Draws every formula as a small blue PNG, or refuses those it is told to.
class FakeTexRenderer final : public SheetPdfTexRenderer {
 public:
  // Both answers are futures that are already complete. A refusal is a successful result holding
  // no raster, which is different from the error string the type also allows.
  tk::Future<tl::expected<std::optional<SheetPdfLatexRaster>, std::string>> render(std::string tex, bool display,
                                                                                   double pixelRatio) override {
    using Result = tl::expected<std::optional<SheetPdfLatexRaster>, std::string>;
    calls.push_back({tex, display});
    lastRatio = pixelRatio;
    if (refuse) return tk::Future<Result>::value(Result(std::nullopt));
    // The raster matches a 20 x 10 pt formula at the ratio 1.75: 20 * 1.75 = 35 pixels wide, and
    // 10 * 1.75 = 17.5, rounded up to 18.
    return tk::Future<Result>::value(
        Result(SheetPdfLatexRaster{tk::encodePng(tk::RasterImage(35, 18, 0xFF0000FF)), 20, 10}));
  }
  std::vector<std::pair<std::string, bool>> calls;
  double lastRatio = 0;
  bool refuse = false;
};

// Runs both passes and returns the HTML of the second. The result of the first process() is
// dropped, because at that point the formulas are only wanted, not drawn. startLayout() comes
// before each pass, and the loop must go idle in between so that the second pass finds the
// drawings.
std::string process(SheetPdfLatexCache& cache, FakeTexRenderer& renderer, const std::string& html) {
  cache.startLayout();
  cache.process(html);
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  auto drawn = cache.renderWanted(renderer);
  loop.runUntilIdle();
  EXPECT_TRUE(drawn.isDone());
  cache.startLayout();
  return cache.process(html);
}

// A lone dollar, as in a price, is no formula, and neither is an unknown command followed by plain
// words. Paired dollars, known commands, an environment, or a command with braces and a subscript
// all ask for the cache.
TEST(SheetPdfLatexTest, WhetherASliceNeedsFormulaImages) {
  struct Case {
    std::string markdown;
    bool needed;
  };
  const std::vector<Case> cases{
      {"plain text", false},         {"costs $5", false},      {"$x$", true},
      {"\\sinh x", true},            {"\\inf E", true},        {"\\foo{a}_b", true},
      {"\\foo bar", false},          {"", false},              {"\\begin{pmatrix}a\\end{pmatrix}", true},
  };
  for (const auto& c : cases) EXPECT_EQ(SheetPdfLatexCache::needsCache(c.markdown), c.needed) << c.markdown;
}

// The same formula stands in the HTML twice but is drawn once: both images share one source, built
// from a key that is the style letter, a colon and the TeX. Here "d:" goes with display style, and
// "i:" appears below in a key of the other kind.
TEST(SheetPdfLatexTest, DisplayFormulasBecomeCentredImagesOnce) {
  SheetPdfLatexCache cache;
  FakeTexRenderer renderer;
  const std::string html =
      R"(<p><latex MathStyle="display">\frac{a}{b}</latex></p><p><latex MathStyle="display">\frac{a}{b}</latex></p>)";
  const std::string out = process(cache, renderer, html);
  const std::string source = sheetPdfLatexSourceForKey("d:\\frac{a}{b}");
  EXPECT_EQ(out, "<p style=\"text-align:center;margin:0 0 32.0px 0\"><img src=\"" + source + "\"></p><img src=\"" +
                     source + "\">");
  EXPECT_EQ(renderer.calls.size(), 1u);
  EXPECT_EQ(renderer.lastRatio, 1.75);
  EXPECT_TRUE(source.starts_with("sheet-pdf-latex://"));
  ASSERT_NE(cache.assetForUri(source), nullptr);
  EXPECT_EQ(sheetPdfDecodeLatexStorageKey(source.substr(18)), "d:\\frac{a}{b}");
  EXPECT_EQ(sheetPdfDecodeLatexStorageKey("i%3Ax"), "i:x");

  // The image block is the formula's size.
  SheetPdfImageSource images;
  images.latex = &cache;
  auto block = buildPdfImageFromHtmlTag("<img src=\"" + source + "\">", images);
  ASSERT_TRUE(block);
  EXPECT_EQ(block->width, 20);
  EXPECT_EQ(block->height, 10);
  // After dispose() the source no longer leads to an asset, so image blocks have to be built
  // before it.
  cache.dispose();
  EXPECT_EQ(cache.assetForUri(source), nullptr);
}

// Three outcomes in turn: x^2 + 1 has a Unicode form and does not reach the renderer, a matrix has
// none and becomes an image, and a formula the renderer refuses is shown as its TeX source.
TEST(SheetPdfLatexTest, InlineFormulasReadAsTextUnlessTheyCannot) {
  SheetPdfLatexCache cache;
  FakeTexRenderer renderer;
  EXPECT_EQ(process(cache, renderer, R"(a <latex MathStyle="text">x^2 + 1</latex> b)"),
            "a <span style=\"font-style:italic\">x² + 1</span> b");
  EXPECT_TRUE(renderer.calls.empty());
  const std::string matrix = process(cache, renderer, R"(<latex MathStyle="text">\begin{pmatrix}a\\b\end{pmatrix}</latex>)");
  EXPECT_TRUE(matrix.starts_with("<img src=\"sheet-pdf-latex://")) << matrix;
  ASSERT_EQ(renderer.calls.size(), 1u);
  // A matrix is tried in display style first.
  EXPECT_TRUE(renderer.calls[0].second);

  // Not drawn: monospace TeX, and not kept.
  SheetPdfLatexCache refused;
  FakeTexRenderer refusing;
  refusing.refuse = true;
  const std::string fallback = process(refused, refusing, R"(<latex MathStyle="text">\overline{x}</latex>)");
  EXPECT_EQ(fallback, "<span style=\"font-family:monospace;font-size:0.9em\">\\overline{x}</span>");
  // renderWanted() runs once in process(), so both calls belong to the same formula: after a first
  // refusal it is tried once more before the fallback.
  EXPECT_EQ(refusing.calls.size(), 2u);
}

// Dollar pairs left in the text of the HTML are still read as formulas. Those inside a tag's
// attribute stay untouched, as do a pair written straight after an equals sign and a pair with
// only a space between.
TEST(SheetPdfLatexTest, OrphanDollarsOutsideTags) {
  SheetPdfLatexCache cache;
  FakeTexRenderer renderer;
  EXPECT_EQ(process(cache, renderer, "<p>so $x^2$ here</p>"), "<p>so <span style=\"font-style:italic\">x²</span> here</p>");
  EXPECT_EQ(process(cache, renderer, "<a title=\"$x$\">t</a>"), "<a title=\"$x$\">t</a>");
  EXPECT_EQ(process(cache, renderer, "<p>a=$x$</p>"), "<p>a=$x$</p>");
  EXPECT_EQ(process(cache, renderer, "<p>$ $</p>"), "<p>$ $</p>");
}

// A display formula alone in its paragraph takes the paragraph over, and its TeX line break
// becomes a br element. With text around it, it stays a span in the line. Entities such as &lt;
// must remain escaped, since the result is HTML again.
TEST(SheetPdfLatexTest, WithoutACacheFormulasAreItalicText) {
  EXPECT_EQ(latexNodesToMonospaceHtmlForPdf(R"(<p><latex MathStyle="display">a \\ b</latex></p>)"),
            "<p style=\"text-align:center;font-style:italic;font-size:1.12em;line-height:1.4\">a<br/>b</p>");
  EXPECT_EQ(latexNodesToMonospaceHtmlForPdf(R"(x <latex MathStyle="display">a &lt; b</latex> y)"),
            "x <span style=\"font-style:italic;font-size:1.05em\">a &lt; b</span> y");
}

// A typesetter whose worker gives no answer for formulas holding
// `\overline` (it died or timed out) and draws a small SVG for the others.
class HangingTypesetter final : public tk::MathTypesetter {
 public:
  tk::Future<tk::TypesetMath> typeset(const tk::MathRequest& request) override {
    sources.push_back(request.source);
    if (request.source.find("\\overline") != std::string::npos) {
      // The failure travels inside the future, as an error to be handled by whoever reads it, and
      // is not thrown from this call.
      return tk::Future<tk::TypesetMath>::error(tk::MathTypesetError("no answer from the typesetter in time"));
    }
    auto image = std::make_shared<tk::ImageData>();
    image->svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="30" height="12"><rect width="30" height="12" fill="#00f"/></svg>)";
    return tk::Future<tk::TypesetMath>::value(tk::TypesetMath{image, tk::Size{30, 12}, 10});
  }
  std::vector<std::string> sources;
};

// A formula the worker cannot answer loses only its own image: it shows as
// monospace TeX, the other formula keeps its picture and the slice exports.
TEST(SheetPdfLatexTest, AFormulaTheWorkerCannotAnswerFallsBackAlone) {
  // The typesetter is declared before the renderer that is built on it, and so is destroyed after
  // it. The same order holds for the clock and the loop.
  HangingTypesetter typesetter;
  SheetPdfTypesetterTexRenderer renderer(typesetter);
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  const SheetPdfBuildBundle bundle = SheetPdfBuildBundle::forFolder(FolderColor::evian);
  SheetPdfChapterGenerator generator(bundle, &renderer);
  const std::string markdown = "Before\n\n$$\\frac{a}{b}$$\n\n$$\\overline{x}$$\n\nafter\n";
  const SheetPdfChapterSlice slice{SheetPdfChapterSliceKind::fullDocument, markdown, true, markdown, {}, {}, {}};
  auto future = generator.generateSlicePdf(slice, {});
  loop.runUntil([&] { return future.isDone(); });
  const auto bytes = future.get();
  ASSERT_TRUE(bytes) << bytes.error();
  // Both formulas must have reached the typesetter, otherwise the checks below would pass without
  // a failure having been met.
  EXPECT_GE(typesetter.sources.size(), 2u);
  const auto text = platform::pdf::testing::PdfProbe::read(*bytes).allText();
  EXPECT_NE(text.find("\\overline{x}"), std::string::npos) << text;
  // "a/b" is how this fraction reads as Unicode text. Its absence shows that the fraction was not
  // written out as text, while \overline{x} must be found as its source.
  EXPECT_EQ(text.find("a/b"), std::string::npos) << text;
  EXPECT_NE(text.find("after"), std::string::npos) << text;
}

class SheetPdfRealTypesetterTest : public ::testing::Test {
 protected:
  // The null checks come first because a path cannot be built from a null pointer. A skip here
  // leaves out the test body, but TearDown() still runs, with both pointers empty, which reset()
  // accepts.
  void SetUp() override {
    const char* modules = std::getenv("QUORVEL_NODE_MODULES");
    const char* script = std::getenv("QUORVEL_MATHS_WORKER");
    if (modules == nullptr || script == nullptr ||
        !std::filesystem::exists(std::filesystem::path(modules) / "mathjax-full")) {
      GTEST_SKIP() << "mathjax-full is not installed";
    }
    _typesetter = std::make_unique<platform::MathJaxTypesetter>(platform::MathJaxTypesetterOptions{
        .launcher = platform::NodeMathWorker::launcher({.script = script, .nodeModules = modules})});
    _renderer = std::make_unique<SheetPdfTypesetterTexRenderer>(*_typesetter);
  }
  void TearDown() override {
    // The renderer was built on *_typesetter, so it has to go first.
    _renderer.reset();
    _typesetter.reset();
  }

  // Exports one slice through the real typesetter. The generator is a local, so the loop is run
  // here until the future is done and the result is taken before the generator goes out of scope.
  tl::expected<std::vector<std::uint8_t>, std::string> generate(const std::string& markdown) {
    SheetPdfChapterGenerator generator(_bundle, _renderer.get());
    const SheetPdfChapterSlice slice{SheetPdfChapterSliceKind::fullDocument, markdown, true, markdown, {}, {}, {}};
    auto future = generator.generateSlicePdf(slice, {});
    _loop.runUntil([&] { return future.isDone(); });
    return future.get();
  }

  tk::FakeClock _clock;
  tk::EventLoop _loop{_clock};
  SheetPdfBuildBundle _bundle = SheetPdfBuildBundle::forFolder(FolderColor::evian);
  std::unique_ptr<platform::MathJaxTypesetter> _typesetter;
  std::unique_ptr<SheetPdfTypesetterTexRenderer> _renderer;
};

TEST_F(SheetPdfRealTypesetterTest, DrawsAFractionAndIgnoresFileCommands) {
  auto drawn = _renderer->render("\\frac{a}{b}", true, 1.75);
  _loop.runUntil([&] { return drawn.isDone(); });
  const auto raster = drawn.get();
  ASSERT_TRUE(raster);
  ASSERT_TRUE(raster->has_value());
  EXPECT_GT((*raster)->widthPt, 3);
  EXPECT_GT((*raster)->heightPt, 10);
  auto image = tk::decodePng((*raster)->png);
  ASSERT_TRUE(image);
  // The bitmap has 1.75 pixels to the point, and the tolerance of one pixel leaves room for
  // rounding to whole pixels.
  EXPECT_NEAR(image->width, (*raster)->widthPt * 1.75, 1.0);

  // TeX commands that name a file or a shell command must not stop the export: the words on both
  // sides are still expected. "root:" is how the named file usually begins, so finding it would
  // mean its content had been read into the PDF.
  auto bytes = generate("Before\n\n$$\\frac{a}{b}$$\n\n$\\input{/etc/passwd}$ and $\\write18{rm -rf /}$ after\n");
  ASSERT_TRUE(bytes) << bytes.error();
  const auto text = platform::pdf::testing::PdfProbe::read(*bytes).allText();
  EXPECT_NE(text.find("Before"), std::string::npos);
  EXPECT_NE(text.find("after"), std::string::npos);
  EXPECT_EQ(text.find("root:"), std::string::npos);
}

}  // namespace
}  // namespace quorvel

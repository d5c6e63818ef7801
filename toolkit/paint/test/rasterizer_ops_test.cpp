/*
 * Draws short item lists with the cairo rasterizer and checks chosen pixels. The drawing ops are
 * covered by a table: opCases pairs each list with probes, and one loop renders and compares them.
 * Text is tested apart, through a painter callback that fills a box instead of glyphs and records
 * the runs it receives, so the tests see both what the rasterizer asks for and what ends up on the
 * surface.
 */
#include "toolkit/paint/cairo_rasterizer.hpp"

#include <numbers>
#include <string>

#include <cairo.h>
#include <gtest/gtest.h>

#include "toolkit/paint/test/paint_test_support.hpp"

namespace tk {
namespace {

using namespace paint_test;

// One expected pixel. Positions are device pixels, which equal logical units in the table because
// its lists are drawn at ratio 1.
struct Probe {
  int x, y;
  Color color;
  int tolerance = 2;
};

// One row of the table: a list drawn on its own fresh canvas, and the pixels expected of it. The
// name appears in failure messages.
struct OpCase {
  std::string name;
  std::vector<DisplayItem> items;
  std::vector<Probe> probes;
};

Path squareWithHole(bool evenOdd) {
  Path p;
  // Both rects run in the same direction, so the inner area is wound twice. The non-zero rule
  // fills it, and the even-odd rule leaves a hole at 10..30.
  p.addRect({0, 0, 40, 40}).addRect({10, 10, 20, 20});
  p.evenOdd = evenOdd;
  return p;
}

DrawBorder squareBorder(StrokeAlign align) {
  // On the left edge at x = 10 a width of 4 covers pixels 10..13 when inside, 8..11 when centred
  // and 6..9 when outside. The border rows probe these ends and the pixels next to them.
  return DrawBorder{{{10, 10, 20, 20}, {}}, black, Stroke{.width = 4, .align = align}};
}

Shader twoColors(Shader::Kind kind) {
  // Sets the fields of several shader kinds at once, and each kind reads its own. The radial one
  // reaches the middle colour 25 units from the centre (50, 50) and blue at 50. The sweep starts
  // to the right at angle 0 and turns clockwise, so (50, 90), straight below, is a quarter of the
  // way: 0xBF red and 0x40 blue.
  return Shader{.kind = kind, .from = {0, 0}, .to = {100, 0}, .center = {50, 50}, .radius = 50, .colors = {red, blue}};
}

// Red to blue over the first half of a 100-wide rect; the tile mode paints the rest.
Shader halfWay(TileMode mode) {
  // Pixel 90 has its centre at 90.5. Repeating maps it to 40.5 of 50, or 0.81, which gives 0x30
  // red and 0xCF blue. Mirroring runs the second half backwards, so the same pixel lies at 0.19
  // and the two channels swap. Clamping keeps blue there, and a decal leaves it empty.
  return Shader{.kind = Shader::Kind::linear, .from = {0, 0}, .to = {50, 0}, .colors = {red, blue}, .tileMode = mode};
}

// The left half is red and the right half blue. Drawn 40 wide, the colours meet at x = 20, between
// the probes at 10 and 30.
const std::string svgHalves =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10">)"
    R"(<rect width="5" height="10" fill="#ff0000"/><rect x="5" width="5" height="10" fill="#0000ff"/></svg>)";

std::shared_ptr<const ImageData> svgImage() {
  auto image = std::make_shared<ImageData>();
  image->source = "halves.svg";
  image->naturalSize = {10, 10};
  // Holds markup but no pixels, so the image has to be rendered from the SVG.
  image->svg = svgHalves;
  return image;
}

// Red, green / blue, white.
std::shared_ptr<const ImageData> quadImage(Size natural) {
  return pixelImage(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}, natural);
}

// The same quarters, 2 × 2 pixels each, at two pixels per logical pixel.
std::shared_ptr<const ImageData> denseQuadImage() {
  // Four rows of four pixels, index y * 4 + x. The natural size is 2 × 2, so a source rect of {1,
  // 0, 1, 1} in logical units means pixels 2..3 across and 0..1 down, the green quarter. Read as
  // raw pixels it would hit red instead.
  std::vector<std::uint32_t> argb(16);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      argb[y * 4 + x] = y < 2 ? (x < 2 ? 0xFFFF0000 : 0xFF00FF00) : (x < 2 ? 0xFF0000FF : 0xFFFFFFFF);
    }
  }
  return pixelImage(4, 4, std::move(argb), {2, 2});
}

// A recorded sub-list that pops more than it pushed and leaves a layer open.
std::shared_ptr<const Picture> unrulyPicture() {
  auto picture = std::make_shared<Picture>();
  // Drawn at offset (5, 5), the red box covers 5..15 both ways and the green one y 25..35 at half
  // opacity. The surplus pops must not remove the caller's clip, which still hides (35, 20), and
  // the open opacity layer must end with the picture, so the caller's next rect is fully blue.
  picture->items = {DrawRect{{0, 0, 10, 10}, solid(red)}, Pop{}, Pop{}, PushOpacity{0.5},
                    DrawRect{{0, 20, 10, 10}, solid(green)}};
  return picture;
}

// Probes sit in pairs on both sides of an edge where possible, so a shift of one pixel fails.
// Several rows draw a small blue rect after the pop: it shows that the clip or transform is gone
// again. Tolerances rise for gradients, because a pixel is sampled at its centre and not at its
// left edge, and are 1 where only a layer's alpha rounds.
std::vector<OpCase> opCases() {
  // Angles are in radians and turn clockwise on screen. A quarter turn followed by a shift of 20
  // maps (x, y) to (20 - y, x), so the 10 × 5 rect lands on x 15..20 and y 0..10. The partial
  // sweep ends at pi: straight down is its midpoint, the left side already blue, and the upper
  // half stays blue.
  constexpr double pi = std::numbers::pi;
  // The middle of a red to blue gradient, 127.5 in each channel rounded up to 0x80. It also fits
  // red at half strength over blue, as in the mask row.
  const Color halfRedBlue{0xFF800080};
  // The outer shadow row moves 10..30 by 5 and widens it by 2 on each side, so it fills 13..36;
  // the box itself is left out of it. An inset shadow works the other way round: a spread of 5
  // leaves a band 5 wide along the inside, and an offset of 10 to the right uncovers only x 0..9.
  // Multiplying cyan by yellow keeps just the green channel. In the stops row, x = 62.5 lies
  // halfway between the stops at 0.25 and 1.
  return {
      {"rect",
       {DrawRect{{10, 10, 20, 20}, solid(red)}},
       {{15, 15, red}, {29, 29, red}, {30, 15, clear}, {9, 9, clear}}},
      {"rrect corners",
       {DrawRRect{{{0, 0, 40, 40}, BorderRadius::circular(16)}, solid(blue)}},
       {{1, 1, clear}, {38, 38, clear}, {20, 0, blue}, {39, 20, blue}, {20, 20, blue}}},
      {"rrect elliptical corner",
       {DrawRRect{{{0, 0, 40, 40}, BorderRadius::only(Radius::elliptical(30, 10))}, solid(blue)}},
       {{2, 2, clear}, {25, 2, blue}, {2, 12, blue}, {39, 0, blue}, {0, 39, blue}}},
      {"path even-odd hole",
       {DrawPath{.path = squareWithHole(true), .fill = solid(red)}},
       {{5, 5, red}, {20, 20, clear}, {35, 35, red}}},
      {"path non-zero fills the hole", {DrawPath{.path = squareWithHole(false), .fill = solid(red)}}, {{20, 20, red}}},
      {"path stroke",
       {DrawPath{Path().moveTo({0, 20}).lineTo({40, 20}), solid(red), Stroke{.width = 4}}},
       {{20, 18, red}, {20, 21, red}, {20, 23, clear}, {20, 16, clear}}},
      {"border inside",
       {squareBorder(StrokeAlign::inside)},
       {{10, 20, black}, {13, 20, black}, {9, 20, clear}, {14, 20, clear}}},
      {"border center",
       {squareBorder(StrokeAlign::center)},
       {{8, 20, black}, {11, 20, black}, {7, 20, clear}, {12, 20, clear}}},
      {"border outside",
       {squareBorder(StrokeAlign::outside)},
       {{6, 20, black}, {9, 20, black}, {5, 20, clear}, {10, 20, clear}}},
      {"rounded border keeps its corner",
       {DrawBorder{
           {{0, 0, 40, 40}, BorderRadius::circular(10)}, black, Stroke{.width = 2, .align = StrokeAlign::inside}}},
       {{0, 0, clear}, {20, 0, black}, {20, 2, clear}, {3, 3, black}}},
      {"dashed line",
       {DrawLine{{0, 10}, {40, 10}, black, Stroke{.width = 4, .dashes = {10, 10}}}},
       {{5, 10, black}, {15, 10, clear}, {25, 10, black}, {35, 10, clear}, {5, 13, clear}}},
      {"dashed border",
       {DrawBorder{{{0, 0, 40, 40}, {}}, black, Stroke{.width = 2, .align = StrokeAlign::inside, .dashes = {8, 8}}}},
       {{4, 0, black}, {13, 0, clear}, {20, 1, black}, {20, 20, clear}}},
      {"linear gradient",
       {DrawRect{{0, 0, 100, 10}, twoColors(Shader::Kind::linear)}},
       {{0, 5, red, 4}, {99, 5, blue, 4}, {50, 5, halfRedBlue, 4}}},
      {"linear gradient stops",
       {DrawRect{{0, 0, 100, 10},
                 Shader{.kind = Shader::Kind::linear,
                        .from = {0, 0},
                        .to = {100, 0},
                        .colors = {red, green, blue},
                        .stops = {0, 0.25, 1}}}},
       {{25, 5, green, 4}, {62, 5, Color(0xFF00807F), 4}}},
      {"linear gradient clamps past its end",
       {DrawRect{{0, 0, 100, 10}, halfWay(TileMode::clamp)}},
       {{25, 5, halfRedBlue, 6}, {75, 5, blue}, {99, 5, blue}}},
      {"linear gradient repeated past its end",
       {DrawRect{{0, 0, 100, 10}, halfWay(TileMode::repeated)}},
       {{25, 5, halfRedBlue, 6}, {75, 5, halfRedBlue, 6}, {90, 5, Color(0xFF3000CF), 6}}},
      {"linear gradient mirrored past its end",
       {DrawRect{{0, 0, 100, 10}, halfWay(TileMode::mirror)}},
       {{75, 5, halfRedBlue, 6}, {90, 5, Color(0xFFCF0030), 6}}},
      {"linear gradient as a decal: nothing past its end",
       {DrawRect{{0, 0, 100, 10}, halfWay(TileMode::decal)}},
       {{25, 5, halfRedBlue, 6}, {75, 5, clear}}},
      {"radial gradient",
       {DrawRect{{0, 0, 100, 100}, twoColors(Shader::Kind::radial)}},
       {{50, 50, red, 4}, {75, 50, halfRedBlue, 4}, {50, 25, halfRedBlue, 4}, {0, 0, blue}}},
      {"sweep gradient",
       {DrawRect{{0, 0, 100, 100}, twoColors(Shader::Kind::sweep)}},
       // Mesh patches are not anti-aliased: the seam at angle 0 may take a pixel row.
       {{90, 52, red, 6},
        {90, 47, blue, 6},
        {50, 90, Color(0xFFBF0040), 6},
        {9, 50, halfRedBlue, 6},
        {50, 9, Color(0xFF4000BF), 6}}},
      {"partial sweep clamps outside its angles",
       {DrawRect{{0, 0, 100, 100},
                 Shader{.kind = Shader::Kind::sweep, .center = {50, 50}, .endAngle = pi, .colors = {red, blue}}}},
       {{90, 52, red, 6}, {50, 90, halfRedBlue, 6}, {9, 50, blue, 6}, {50, 9, blue}, {90, 47, blue}}},
      {"outer shadow, spread and offset, no blur",
       {DrawShadow{{{10, 10, 20, 20}, {}}, black, {5, 5}, 0, 2}},
       {{12, 12, clear}, {13, 13, black}, {36, 36, black}, {37, 37, clear}}},
      {"inset shadow, no blur",
       {DrawShadow{{{0, 0, 40, 40}, {}}, black, {}, 0, 5, true}},
       {{2, 20, black}, {20, 37, black}, {20, 20, clear}, {6, 20, clear}, {45, 20, clear}}},
      {"inset shadow offset",
       {DrawShadow{{{0, 0, 40, 40}, {}}, black, {10, 0}, 0, 0, true}},
       {{5, 20, black}, {15, 20, clear}, {38, 20, clear}}},
      {"clip rrect",
       {PushClip{.rrect = {{10, 10, 20, 20}, {}}}, DrawRect{{0, 0, 40, 40}, solid(red)}, Pop{},
        DrawRect{{0, 0, 4, 4}, solid(blue)}},
       {{15, 15, red}, {5, 5, clear}, {35, 20, clear}, {1, 1, blue}}},
      {"clip path",
       {PushClip{{}, Path().addOval({10, 10, 20, 20})}, DrawRect{{0, 0, 40, 40}, solid(red)}, Pop{}},
       {{20, 20, red}, {11, 11, clear}, {20, 11, red}}},
      {"transform",
       {PushTransform{Matrix::translation(10, 10) * Matrix::scaling(2, 2)}, DrawRect{{0, 0, 5, 5}, solid(red)}, Pop{},
        DrawRect{{0, 0, 2, 2}, solid(blue)}},
       {{15, 15, red}, {19, 19, red}, {21, 21, clear}, {5, 5, clear}, {0, 0, blue}}},
      {"rotation",
       {PushTransform{Matrix::translation(20, 0) * Matrix::rotation(pi / 2)}, DrawRect{{0, 0, 10, 5}, solid(red)},
        Pop{}},
       {{17, 5, red}, {21, 5, clear}, {17, 11, clear}}},
      {"singular transform hides its content only",
       {PushTransform{Matrix::scaling(0, 1)}, DrawRect{{0, 0, 40, 40}, solid(red)}, Pop{},
        DrawRect{{0, 0, 4, 4}, solid(blue)}},
       {{1, 1, blue}, {20, 20, clear}}},
      {"opacity layer halves alpha once for overlapping content",
       {PushOpacity{0.5}, DrawRect{{0, 0, 30, 30}, solid(red)}, DrawRect{{10, 10, 30, 30}, solid(red)}, Pop{}},
       {{5, 5, Color(0x80FF0000), 1}, {20, 20, Color(0x80FF0000), 1}, {35, 35, Color(0x80FF0000), 1}}},
      {"zero opacity hides its content",
       {PushOpacity{0}, DrawRect{{0, 0, 40, 40}, solid(red)}, Pop{}},
       {{20, 20, clear}}},
      {"blend multiply",
       {DrawRect{{0, 0, 40, 40}, solid(Color(0xFF00FFFF))}, PushBlend{BlendMode::multiply},
        DrawRect{{0, 0, 20, 40}, solid(Color(0xFFFFFF00))}, Pop{}},
       {{10, 20, green}, {30, 20, Color(0xFF00FFFF)}}},
      {"blend dstOut cuts a hole",
       {DrawRect{{0, 0, 40, 40}, solid(red)}, PushBlend{BlendMode::dstOut}, DrawRect{{10, 10, 20, 20}, solid(black)},
        Pop{}},
       {{20, 20, clear}, {5, 5, red}}},
      {"mask keeps its layer as far as the shader's alpha goes, the backdrop untouched",
       {DrawRect{{0, 0, 100, 100}, solid(blue)},
        PushMask{{0, 0, 100, 50},
                 Shader{.kind = Shader::Kind::linear, .from = {0, 0}, .to = {0, 50}, .colors = {black, clear}}},
        DrawRect{{0, 0, 100, 100}, solid(red)}, Pop{}},
       {{50, 0, red, 8}, {50, 25, halfRedBlue, 8}, {50, 49, blue, 8}, {50, 75, blue}}},
      {"masks nest",
       {PushMask{{0, 0, 100, 100}, solid(Color(0x80000000))}, PushMask{{0, 0, 50, 100}, solid(black)},
        DrawRect{{0, 0, 100, 100}, solid(red)}, Pop{}, Pop{}},
       {{25, 50, Color(0x80FF0000), 1}, {75, 50, clear}}},
      {"image scaled from src to dst",
       {DrawImage{.image = quadImage({2, 2}), .src = {0, 0, 2, 2}, .dst = {0, 0, 40, 40}}},
       {{2, 2, red}, {37, 2, green}, {2, 37, blue}, {37, 37, white}}},
      {"image src within a high-density image",
       {DrawImage{.image = denseQuadImage(), .src = {1, 0, 1, 1}, .dst = {10, 10, 20, 20}}},
       {{15, 15, green}, {25, 15, green}, {9, 15, clear}, {31, 15, clear}, {15, 31, clear}}},
      {"image opacity",
       {DrawImage{.image = quadImage({2, 2}), .dst = {0, 0, 40, 40}, .opacity = 0.5}},
       {{2, 2, Color(0x80FF0000), 1}}},
      {"image tint keeps alpha",
       {DrawImage{pixelImage(2, 1, {0xFFFF0000, 0x00000000}, {2, 1}), {}, {0, 0, 40, 20}, 1, blue}},
       {{2, 10, blue}, {37, 10, clear}}},
      {"image blend multiply within dst",
       {DrawRect{{0, 0, 40, 40}, solid(Color(0xFF00FFFF))},
        DrawImage{pixelImage(1, 1, {0xFFFFFF00}, {1, 1}), {}, {0, 0, 20, 40}, 1, std::nullopt, BlendMode::multiply}},
       {{10, 20, green}, {30, 20, Color(0xFF00FFFF)}}},
      {"image srcIn stays within dst",
       {DrawRect{{0, 0, 40, 40}, solid(red)},
        DrawImage{pixelImage(1, 1, {0xFF0000FF}, {1, 1}), {}, {0, 0, 20, 40}, 1, std::nullopt, BlendMode::srcIn}},
       {{10, 20, blue}, {30, 20, red}}},
      {"picture at its offset, its pops kept inside",
       {PushClip{.rrect = {{0, 0, 30, 40}, {}}}, DrawPicture{unrulyPicture(), {5, 5}},
        DrawRect{{20, 0, 20, 40}, solid(blue)}, Pop{}},
       {{7, 7, red}, {4, 4, clear}, {7, 27, Color(0x8000FF00), 1}, {25, 20, blue}, {35, 20, clear}}},
      {"svg image", {DrawImage{.image = svgImage(), .dst = {0, 0, 40, 40}}}, {{10, 20, red}, {30, 20, blue}}},
      {"svg image tinted", {DrawImage{svgImage(), {}, {0, 0, 40, 40}, 1, green}}, {{10, 20, green}, {30, 20, green}}},
      {"svg image half opacity",
       {DrawImage{.image = svgImage(), .src = {5, 0, 5, 10}, .dst = {0, 0, 40, 40}, .opacity = 0.5}},
       {{10, 20, Color(0x800000FF), 1}, {30, 20, Color(0x800000FF), 1}}},
  };
}

TEST(CairoRasterizerOpsTest, EachOpPaintsItsPixels) {
  // One rasterizer serves all rows, so state that leaks from one list into the next would show up
  // as a failure.
  CairoRasterizer rasterizer;
  for (const OpCase& c : opCases()) {
    SCOPED_TRACE(c.name);
    const RasterImage image = rasterizer.rasterize(listOf({100, 100}, c.items));
    // A wrong size ends the test before pixels are read outside the image.
    ASSERT_EQ(image.width, 100);
    for (const Probe& p : c.probes) {
      EXPECT_TRUE(colorNear(image.pixel(p.x, p.y), p.color, p.tolerance)) << "at (" << p.x << ", " << p.y << ")";
    }
  }
}

TEST(CairoRasterizerOpsTest, TextRunsGoThroughTheTextPainter) {
  // Declared before the rasterizer, whose callback keeps a reference to it.
  std::vector<TextRun> painted;
  CairoRasterizer rasterizer([&painted](cairo_t* cr, const TextRun& run) {
    painted.push_back(run);
    // Stands in for glyphs: the run's box in its colour, through the cairo context given.
    cairo_set_source_rgba(cr, run.color.red() / 255.0, run.color.green() / 255.0, run.color.blue() / 255.0, 1);
    // The origin lies on the baseline, so the box starts one ascent above it. For the run below
    // that is y 2..12 and x 0..10.
    cairo_rectangle(cr, run.origin.dx, run.origin.dy - run.ascent, run.width, run.ascent + run.descent);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 0, 1, 0, 1);  // left for the rasterizer to restore
  });
  const TextRun run{.text = "Hi", .color = blue, .origin = {0, 10}, .width = 10, .ascent = 8, .descent = 2};
  const DisplayList list = listOf(
      {40, 40}, {PushTransform{Matrix::translation(20, 20)}, DrawText{run}, Pop{}, DrawRect{{0, 0, 4, 4}, solid(red)}});
  const RasterImage image = rasterizer.rasterize(list);
  ASSERT_EQ(painted.size(), 1u);
  // The run arrives in its own coordinates. The translation is applied through the cairo context,
  // not added to the origin.
  EXPECT_EQ(painted[0], run);
  // The transform moves the box to x 20..30 and y 22..32.
  EXPECT_TRUE(colorNear(image.pixel(25, 25), blue, 0));
  EXPECT_TRUE(colorNear(image.pixel(15, 25), clear, 0));
  // Drawn after the text, so it must not pick up the green source that the painter left set.
  EXPECT_TRUE(colorNear(image.pixel(1, 1), red, 0));

  // Without a painter, runs are left out.
  EXPECT_TRUE(colorNear(rasterize(list).pixel(25, 25), clear, 0));
}

// The glyphs act as a stencil: the painter supplies only their shape, and the shader supplies the
// colour. The run's own translucent green must not show in the result.
TEST(CairoRasterizerOpsTest, ARunWithAForegroundShowsTheShaderThroughItsGlyphs) {
  std::vector<TextRun> painted;
  CairoRasterizer rasterizer([&painted](cairo_t* cr, const TextRun& run) {
    painted.push_back(run);
    cairo_set_source_rgba(cr, run.color.red() / 255.0, run.color.green() / 255.0, run.color.blue() / 255.0,
                          run.color.alpha() / 255.0);
    cairo_rectangle(cr, run.origin.dx, run.origin.dy - run.ascent, run.width, run.ascent + run.descent);
    cairo_fill(cr);
  });
  // A translucent green run over x 0..100 whose foreground runs red to blue over x 0..50.
  const TextRun run{.text = "Hi",
                    .color = Color(0x4000FF00),
                    .origin = {0, 10},
                    .width = 100,
                    .ascent = 8,
                    .descent = 2,
                    .foreground = halfWay(TileMode::clamp)};
  const RasterImage image = rasterizer.rasterize(listOf({100, 20}, {DrawText{run}}));
  // The painter drew coverage only: opaque, without the shader.
  ASSERT_EQ(painted.size(), 1u);
  // The run is handed over without its shader, so the painter needs no knowledge of foregrounds,
  // and with full alpha, as 0x40 would thin the stencil and with it the gradient.
  EXPECT_FALSE(painted[0].foreground.has_value());
  EXPECT_EQ(painted[0].color.alpha(), 255);
  EXPECT_TRUE(colorNear(image.pixel(1, 5), red, 8));
  EXPECT_TRUE(colorNear(image.pixel(25, 5), Color(0xFF800080), 6));
  // Past the shader's end at 50 the clamped blue continues, fully opaque.
  EXPECT_TRUE(colorNear(image.pixel(80, 5), blue, 0));
  EXPECT_TRUE(colorNear(image.pixel(50, 15), clear, 0));  // below the glyphs
}

// Stands in for glyphs: the run's box in its colour, alpha included.
void paintRunBox(cairo_t* cr, const TextRun& run) {
  // The alpha matters here: transparent text must leave no mark while its shadow still does.
  cairo_set_source_rgba(cr, run.color.red() / 255.0, run.color.green() / 255.0, run.color.blue() / 255.0,
                        run.color.alpha() / 255.0);
  cairo_rectangle(cr, run.origin.dx, run.origin.dy - run.ascent, run.width, run.ascent + run.descent);
  cairo_fill(cr);
}

// Each shadow is the same run painted again in another colour and place, before the run itself.
// Three renderings follow: no shadows, two crisp ones, and a blurred one under invisible text.
TEST(CairoRasterizerOpsTest, TextShadowsAreTheGlyphsMovedAndBlurredUnderTheText) {
  std::vector<TextRun> painted;
  CairoRasterizer rasterizer([&painted](cairo_t* cr, const TextRun& run) {
    painted.push_back(run);
    paintRunBox(cr, run);
  });
  // Glyphs over x 10..20, y 12..22.
  const TextRun plain{.text = "Hi", .color = blue, .origin = {10, 20}, .width = 10, .ascent = 8, .descent = 2};

  // Without shadows the painter draws the run once, as it is.
  const RasterImage unshadowed = rasterizer.rasterize(listOf({60, 40}, {DrawText{plain}}));
  ASSERT_EQ(painted.size(), 1u);
  EXPECT_EQ(painted[0], plain);

  // Blur 0: a crisp copy in the shadow's colour; the one overlapping the glyphs lies under them.
  painted.clear();
  // The red copy covers x 25..35 and y 12..22, the green one x 15..25 and y 17..27. Only the green
  // one overlaps the glyphs at x 10..20.
  TextRun shadowed = plain;
  shadowed.shadows = {{.color = red, .offset = {15, 0}}, {.color = green, .offset = {5, 5}}};
  const RasterImage crisp = rasterizer.rasterize(listOf({60, 40}, {DrawText{shadowed}}));
  // Two shadows and the text make three calls, in list order with the text last. Guards the
  // indexed reads below.
  ASSERT_EQ(painted.size(), 3u);
  EXPECT_EQ(painted[0].color, red);
  EXPECT_EQ(painted[0].origin, (Offset{25, 20}));
  // The copy carries no shadows of its own, so a painter that looked at them would not draw them
  // twice.
  EXPECT_TRUE(painted[0].shadows.empty());
  EXPECT_EQ(painted[1].origin, (Offset{15, 25}));
  EXPECT_EQ(painted[2], shadowed);  // the glyphs last, in their own colour
  for (const Probe& p : std::vector<Probe>{{25, 12, red, 0},
                                           {34, 21, red, 0},
                                           {35, 17, clear, 0},
                                           {24, 26, green, 0},  // the second shadow, where the first is not
                                           {19, 21, blue, 0},   // the glyphs over both
                                           {22, 12, clear, 0}}) {
    EXPECT_TRUE(colorNear(crisp.pixel(p.x, p.y), p.color, p.tolerance)) << "at (" << p.x << ", " << p.y << ")";
  }
  // Compared with the rendering without shadows, pixel by pixel, so that a shadow bleeding through
  // the glyphs is caught.
  for (int y = 12; y < 22; ++y) {  // the glyphs' own pixels are what they were
    for (int x = 10; x < 20; ++x) ASSERT_EQ(crisp.pixel(x, y), unshadowed.pixel(x, y)) << x << "," << y;
  }

  // A blurred shadow of transparent text at 2x: tinted under its box, fading past
  // its edge; the text itself draws nothing.
  painted.clear();
  // The shadow has to use its own colour and full coverage. If it took over the text's alpha of 0,
  // nothing would be drawn.
  TextRun ghost = plain;
  ghost.color = clear;
  ghost.shadows = {{.color = red, .offset = {0, 10}, .blurRadius = 4}};
  const RasterImage soft = rasterizer.rasterize(listOf({60, 40}, {DrawText{ghost}}, 2));
  // Shadow box x 10..20, y 22..32: 20..40, 44..64 in pixels, sigma 4 pixels.
  const Color centre = soft.pixel(30, 54);
  // The centre is 10 pixels, or 2.5 sigma, from each side, so a little is lost and alpha stays
  // near 249.
  EXPECT_GT(centre.alpha(), 200);
  // Blurring may change the alpha but not the hue, so the colour is compared as if opaque.
  EXPECT_TRUE(colorNear(centre.withAlpha(255), red, 2));
  // The centre of pixel 41 is 1.5 pixels beyond the edge at 40, where a blur of sigma 4 leaves
  // about a third of the alpha, near 90. The wide bounds tell a soft edge from a hard one without
  // fixing the exact blur.
  const int edge = soft.pixel(41, 54).alpha();
  EXPECT_GT(edge, 40);
  EXPECT_LT(edge, 200);
  // This row is about 18 pixels above the shadow's top at 44, more than four sigma away, so what
  // appeared here could only come from the text.
  EXPECT_EQ(soft.pixel(30, 26).alpha(), 0);  // where the transparent glyphs are
  EXPECT_EQ(soft.pixel(60, 54).alpha(), 0);  // beyond three sigma
}

}  // namespace
}  // namespace tk

/*
 * Checks what surrounds the single drawing ops: surface size and scale, background, partial
 * repaint, unbalanced lists and PNG storage. Most tests draw a small list and probe pixels on both
 * sides of an edge, where an error of one pixel shows. The damage test reuses one frame through
 * successive repaints, so its steps depend on their order. At the end a list mixing many ops is
 * compared with a stored image.
 */
#include "toolkit/paint/cairo_rasterizer.hpp"

#include <cstdlib>
#include <filesystem>
#include <numbers>

#include <gtest/gtest.h>

#include "toolkit/paint/test/paint_test_support.hpp"
#include "toolkit/paint/testing/golden.hpp"

namespace tk {
namespace {

using namespace paint_test;

TEST(CairoRasterizerFramesTest, DevicePixelRatioScalesTheSurfaceAndTheDrawing) {
  // Logical x 10..20 and y 10..15 become pixels 20..39 and 20..29 at ratio 2. The probes take the
  // first and last pixel inside and their neighbours outside.
  const DisplayList list = listOf({30, 20}, {DrawRect{{10, 10, 10, 5}, solid(red)}}, 2);
  const RasterImage image = rasterize(list);
  ASSERT_EQ(image.width, 60);
  ASSERT_EQ(image.height, 40);
  EXPECT_TRUE(colorNear(image.pixel(20, 20), red, 0));
  EXPECT_TRUE(colorNear(image.pixel(39, 29), red, 0));
  EXPECT_TRUE(colorNear(image.pixel(19, 20), clear, 0));
  EXPECT_TRUE(colorNear(image.pixel(40, 20), clear, 0));
  EXPECT_TRUE(colorNear(image.pixel(20, 30), clear, 0));

  // The ratio passed here overrides the list's own 2: 30 * 3 = 90 pixels across, and the rect
  // starts at 10 * 3 = 30.
  const RasterImage three = rasterize(list, 3.0);
  EXPECT_EQ(three.width, 90);
  EXPECT_EQ(three.height, 60);
  EXPECT_TRUE(colorNear(three.pixel(30, 30), red, 0));
  EXPECT_TRUE(colorNear(three.pixel(29, 30), clear, 0));

  // A fractional size rounds up to the pixel that holds its last part.
  EXPECT_EQ(CairoRasterizer::pixelSize(listOf({10.5, 3}, {}), 1.0), (std::pair<int, int>{11, 3}));
  // Without an explicit ratio the list's own counts: 390 * 3 = 1170 and 844 * 3 = 2532.
  EXPECT_EQ(CairoRasterizer::pixelSize(listOf({390, 844}, {}, 3)), (std::pair<int, int>{1170, 2532}));
}

TEST(CairoRasterizerFramesTest, BackgroundFillsTheFrame) {
  DisplayList list = listOf({4, 4}, {DrawRect{{0, 0, 2, 2}, solid(Color(0x80FF0000))}});
  list.background = white;
  const RasterImage image = rasterize(list);
  EXPECT_TRUE(colorNear(image.pixel(3, 3), white, 0));
  // Red at alpha 0x80 over white leaves 255 - 128 = 127, or 0x7F, in green and blue. Rounding may
  // shift that by one.
  EXPECT_TRUE(colorNear(image.pixel(0, 0), Color(0xFFFF7F7F), 1));
}

TEST(CairoRasterizerFramesTest, DamageRepaintsOnlyItsPixels) {
  CairoRasterizer rasterizer;
  // At ratio 2 the frame is 80 pixels wide and starts out all green, so a pixel that stays green
  // was not repainted.
  DisplayList first = listOf({40, 40}, {DrawRect{{0, 0, 40, 40}, solid(green)}}, 2);
  RasterImage frame = rasterizer.rasterize(first);
  ASSERT_EQ(frame.width, 80);

  // The next list would paint everything red but only two areas changed; the
  // second rounds out to whole device pixels.
  DisplayList next =
      listOf({40, 40}, {DrawRect{{0, 30, 40, 10}, solid(red)}, DrawRect{{0, 0, 20, 20}, solid(blue)}}, 2);
  // The first area covers pixels 0..9 both ways. The second covers x 20..29 and y 60..79 once its
  // edges at 20.4 and 29.6 are widened.
  next.damage = {{0, 0, 5, 5}, {10.2, 30, 4.6, 10}};
  rasterizer.rasterizeInto(frame, next);
  EXPECT_TRUE(colorNear(frame.pixel(1, 1), blue, 0));
  EXPECT_TRUE(colorNear(frame.pixel(9, 9), blue, 0));
  EXPECT_TRUE(colorNear(frame.pixel(10, 10), green, 0));  // blue in the list, outside the damage
  EXPECT_TRUE(colorNear(frame.pixel(20, 70), red, 0));    // 10.2 × 2 rounds down to 20
  EXPECT_TRUE(colorNear(frame.pixel(29, 70), red, 0));    // 14.8 × 2 rounds up to 30
  EXPECT_TRUE(colorNear(frame.pixel(19, 70), green, 0));
  EXPECT_TRUE(colorNear(frame.pixel(30, 70), green, 0));
  // Red in the list, but right of the damaged area.
  EXPECT_TRUE(colorNear(frame.pixel(60, 70), green, 0));

  // Damaged pixels are repainted from the background, not drawn over the old frame.
  DisplayList cleared = listOf({40, 40}, {}, 2);
  cleared.damage = {{0, 0, 5, 5}};
  rasterizer.rasterizeInto(frame, cleared);
  EXPECT_TRUE(colorNear(frame.pixel(1, 1), clear, 0));

  // No damage: nothing to do.
  const RasterImage before = frame;
  // An empty damage list on a frame of matching size means that nothing changed, even though this
  // list would paint it red.
  rasterizer.rasterizeInto(frame, listOf({40, 40}, {DrawRect{{0, 0, 40, 40}, solid(red)}}, 2));
  EXPECT_EQ(frame, before);

  // Another size: drawn whole.
  DisplayList resized = listOf({20, 20}, {DrawRect{{0, 0, 20, 20}, solid(red)}}, 2);
  // The new list needs 40 × 40 pixels and the frame has 80 × 80, so the small damage area no
  // longer applies. The last pixel, far outside it, must be red too.
  resized.damage = {{0, 0, 1, 1}};
  rasterizer.rasterizeInto(frame, resized);
  ASSERT_EQ(frame.width, 40);
  EXPECT_TRUE(colorNear(frame.pixel(39, 39), red, 0));
}

TEST(CairoRasterizerFramesTest, UnbalancedListsDrawWhatTheyCan) {
  // Pops without pushes are ignored; layers left open are closed at the end.
  const DisplayList list =
      listOf({20, 20},
             {Pop{}, Pop{}, PushClip{.rrect = {{0, 0, 10, 20}, {}}}, PushOpacity{0.5}, PushBlend{BlendMode::multiply},
              PushBlur{.sigma = 0.1}, PushTransform{Matrix::translation(1, 0)}, DrawRect{{-1, 0, 20, 20}, solid(red)}});
  EXPECT_FALSE(list.balanced());
  const RasterImage image = rasterize(list);
  // Multiply over an empty backdrop leaves the source as it is, the tiny blur does not reach this
  // pixel, and the shift by 1 moves the rect to start at 0. What remains is red at half opacity.
  EXPECT_TRUE(colorNear(image.pixel(5, 5), Color(0x80FF0000), 1));
  // Inside the rect but beyond the clip's right edge at 10.
  EXPECT_TRUE(colorNear(image.pixel(15, 5), clear, 0));

  const RasterImage popped =
      rasterize(listOf({20, 20}, {PushOpacity{0}, Pop{}, Pop{}, DrawRect{{0, 0, 20, 20}, solid(red)}}));
  // The first pop ends the invisible layer and the second has nothing to close, so the rect is
  // drawn at full strength.
  EXPECT_TRUE(colorNear(popped.pixel(5, 5), red, 0));
}

TEST(RasterImageTest, PngRoundTripKeepsPixels) {
  RasterImage image(3, 2);
  // Stored premultiplied, so no colour channel exceeds its alpha: half-transparent pure red is
  // 0x80800000.
  image.argb = {0xFFFF0000, 0x80800000, 0x00000000, 0xFF123456, 0x40102030, 0xFFFFFFFF};
  const std::vector<std::uint8_t> png = encodePng(image);
  // The PNG signature alone takes 8 bytes, and its second to fourth bytes spell PNG.
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png[1], 'P');
  const auto decoded = decodePng(png);
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(decoded->width, 3);
  EXPECT_EQ(decoded->height, 2);
  for (int y = 0; y < 2; ++y) {
    // PNG stores colours without premultiplication. Converting there and back rounds, most visibly
    // at low alpha, hence the tolerance of 2.
    for (int x = 0; x < 3; ++x) EXPECT_TRUE(colorNear(decoded->pixel(x, y), image.pixel(x, y), 2)) << x << "," << y;
  }
  EXPECT_EQ(image.pixel(1, 0), Color(0x80FF0000));  // unpremultiplied

  const auto path = std::filesystem::temp_directory_path() / "tk_paint_round_trip.png";
  ASSERT_TRUE(writePng(image, path));
  const auto read = readPng(path);
  // Removed before the check below, so that a failed read leaves no file behind.
  std::filesystem::remove(path);
  ASSERT_TRUE(read) << read.error();
  // The file must decode to exactly what the bytes in memory gave; rounding has already happened
  // in both.
  EXPECT_EQ(*read, *decoded);

  // Half a file must be reported as an error, not returned as a partly filled image.
  const std::vector<std::uint8_t> truncated(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2));
  EXPECT_FALSE(decodePng(truncated));
  EXPECT_FALSE(decodePng(std::vector<std::uint8_t>{1, 2, 3}));
}

// One list using every op, drawn at 2×: catches what the probes miss (seams,
// anti-aliasing, misplaced corners) when cairo, the blur or the mapping changes.
DisplayList galleryList() {
  constexpr double pi = std::numbers::pi;
  Path star;
  for (int i = 0; i < 5; ++i) {
    // Starts at the top, as y points down, and moves on by 4 / 5 of pi, or 144 degrees. That skips
    // one of the five corners each time, so the lines cross and form a star.
    const double a = -pi / 2 + i * 4 * pi / 5;
    const Offset p{150 + 28 * std::cos(a), 40 + 28 * std::sin(a)};
    if (i == 0) {
      star.moveTo(p);
    } else {
      star.lineTo(p);
    }
  }
  star.close();
  // The lines wind twice around the middle, so the even-odd rule leaves the inner pentagon empty.
  star.evenOdd = true;
  auto svg = std::make_shared<ImageData>();
  svg->naturalSize = {10, 10};
  svg->svg =
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><circle cx="5" cy="5" r="4" fill="#3366cc"/></svg>)";
  // Logical coordinates: 200 × 160 at ratio 2 makes an image of 400 × 320 pixels. The clip,
  // transform and opacity layers are closed by three pops in a row. The first blur layer holds no
  // items because it acts on the backdrop already painted. A visible change to this list needs a
  // new golden image.
  DisplayList list = listOf(
      {200, 160},
      {
          DrawShadow{{{10, 10, 60, 40}, BorderRadius::circular(8)}, Color(0x66000000), {0, 4}, 12, 1},
          DrawRRect{
              {{10, 10, 60, 40}, BorderRadius::circular(8)},
              Shader{
                  .kind = Shader::Kind::linear, .from = {10, 10}, .to = {70, 50}, .colors = {0xFF6A5ACD, 0xFF20B2AA}}},
          DrawBorder{{{10, 10, 60, 40}, BorderRadius::circular(8)},
                     Color(0xFF222222),
                     Stroke{.width = 2, .align = StrokeAlign::inside}},
          DrawPath{.path = star, .fill = solid(Color(0xFFFFB000))},
          DrawPath{star, solid(Color(0xFF804000)), Stroke{.width = 1.5, .cap = StrokeCap::round, .dashes = {6, 3}}},
          DrawRRect{{{90, 80, 40, 40}, BorderRadius::circular(20)},
                    Shader{.kind = Shader::Kind::sweep,
                           .center = {110, 100},
                           .colors = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFF0000}}},
          DrawShadow{{{10, 70, 60, 40}, BorderRadius::circular(6)}, Color(0x80000000), {2, 2}, 8, 0, true},
          DrawLine{{10, 130},
                   {190, 150},
                   Color(0xFF008800),
                   Stroke{.width = 3, .cap = StrokeCap::square, .dashes = {10, 5}}},
          PushClip{.rrect = {{140, 80, 50, 40}, BorderRadius::only(Radius::elliptical(20, 10))}},
          DrawRect{{140, 80, 50, 40},
                   Shader{.kind = Shader::Kind::radial,
                          .center = {165, 100},
                          .radius = 30,
                          .colors = {0xFFFFFFFF, 0xFF000080}}},
          PushTransform{Matrix::translation(165, 100) * Matrix::rotation(pi / 6)},
          PushOpacity{0.6},
          DrawRect{{-15, -8, 30, 16}, solid(Color(0xFFFF4040))},
          Pop{},
          Pop{},
          Pop{},
          DrawImage{.image = svg, .dst = {80, 10, 30, 30}},
          DrawImage{.image = pixelImage(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x00000000}, {2, 2}),
                    .dst = {115, 60, 20, 12},
                    .opacity = 0.8},
          PushBlur{2, true, {10, 70, 30, 20}},
          Pop{},
          PushBlur{.sigma = 1.5},
          DrawRect{{75, 60, 10, 10}, solid(Color(0xFF000000))},
          Pop{},
      },
      2);
  list.background = Color(0xFFF4F4F0);
  return list;
}

TEST(CairoRasterizerFramesTest, GalleryMatchesItsGolden) {
  const char* dir = std::getenv("QUORVEL_PAINT_GOLDENS_DIR");
  // Has to stop the test, since a path can't be built from a null pointer.
  ASSERT_NE(dir, nullptr) << "QUORVEL_PAINT_GOLDENS_DIR is set by CTest";
  const RasterImage image = rasterize(galleryList());
  // Of 128000 pixels at most 128 may differ by more than 2 in a channel. This absorbs small
  // differences at edges while a moved shape still fails.
  EXPECT_TRUE(testing::matchesGolden(image, std::filesystem::path(dir) / "gallery.png",
                                     {.channelTolerance = 2, .maxDifferentFraction = 0.001}));
}

}  // namespace
}  // namespace tk

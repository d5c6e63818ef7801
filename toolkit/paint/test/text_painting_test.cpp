/*
 * Rasterizes short text runs through a painter built from the manifest's fonts and checks the
 * pixels that come out, with no stored image to compare against. One test counts ink in and around
 * the run's box; the other draws the same run with and without a shadow and compares the images
 * pixel by pixel. Both read the manifest path from the environment and stop at once when it is
 * unset, because the font collection is loaded from it.
 */
#include "toolkit/paint/font_text_painter.hpp"

#include <cstdlib>

#include <gtest/gtest.h>

#include "toolkit/paint/test/paint_test_support.hpp"

namespace tk {
namespace {

using namespace paint_test;

// Ink pixels (any alpha) inside and outside a device-pixel box.
struct InkCount {
  int inside = 0;
  int outside = 0;
};

// Also checks color as it counts: any pixel above alpha 100 has to be near `color`. Fainter edge
// pixels still count as ink but their color is not checked.
InkCount countInk(const RasterImage& image, int x0, int y0, int x1, int y1, Color color) {
  InkCount count;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const Color c = image.pixel(x, y);
      if (c.alpha() == 0) continue;
      const bool in = x >= x0 && x < x1 && y >= y0 && y < y1;
      (in ? count.inside : count.outside)++;
      if (c.alpha() > 100) EXPECT_TRUE(colorNear(c.withAlpha(255), color, 8)) << x << "," << y;
    }
  }
  return count;
}

TEST(FontTextPainterTest, RunsAreDrawnWithTheCollectionsFontsAtTheirBaseline) {
  const char* manifest = std::getenv("QUORVEL_FONT_MANIFEST");
  ASSERT_NE(manifest, nullptr) << "QUORVEL_FONT_MANIFEST is set by CTest";
  const auto fonts = FontCollection::fromManifest(manifest);
  ASSERT_NE(fonts, nullptr);
  CairoRasterizer rasterizer(fontTextPainter(fonts));
  const TextRun run{.text = "Hello",
                    .fontFamily = "Manrope",
                    .fontWeight = 700,
                    .fontSize = 20,
                    .color = blue,
                    .origin = {10, 30},
                    .width = 52,
                    .ascent = 21,
                    .descent = 6};
  // Translated by (0, 40) and drawn at 2×: the run's box is x 20..124, y 98..152 in pixels.
  const RasterImage image =
      rasterizer.rasterize(listOf({100, 100}, {PushTransform{Matrix::translation(0, 40)}, DrawText{run}, Pop{}}, 2));
  // The box is wider than the run's own by 4 to 8 pixels a side, so glyph edges that overhang
  // their metrics still count as inside.
  const InkCount ink = countInk(image, 16, 90, 130, 156, blue);
  EXPECT_GT(ink.inside, 300);
  EXPECT_EQ(ink.outside, 0);
  // Glyphs sit on the baseline: "Hello" has no descender, so nothing goes far below it.
  const InkCount belowBaseline = countInk(image, 0, 142, 200, 200, blue);
  // The baseline is at (30 + 40) * 2 = 140 pixels; starting at row 142 leaves two rows for round
  // letters that dip slightly under it.
  EXPECT_EQ(belowBaseline.inside, 0);

  // Without a collection the painter comes back empty and tests false.
  EXPECT_FALSE(fontTextPainter(nullptr));
}

TEST(FontTextPainterTest, TextShadowsRepeatTheGlyphsOffsetAndBlurred) {
  const char* manifest = std::getenv("QUORVEL_FONT_MANIFEST");
  ASSERT_NE(manifest, nullptr) << "QUORVEL_FONT_MANIFEST is set by CTest";
  const auto fonts = FontCollection::fromManifest(manifest);
  ASSERT_NE(fonts, nullptr);
  CairoRasterizer rasterizer(fontTextPainter(fonts));
  const TextRun run{.text = "Hello",
                    .fontFamily = "Manrope",
                    .fontWeight = 700,
                    .fontSize = 20,
                    .color = blue,
                    .origin = {10, 30},
                    .width = 52,
                    .ascent = 21,
                    .descent = 6};
  const RasterImage plain = rasterizer.rasterize(listOf({80, 120}, {DrawText{run}}));
  auto withShadow = [&](double blur) {
    TextRun shadowed = run;
    shadowed.shadows = {{.color = red, .offset = {0, 50}, .blurRadius = blur}};
    return rasterizer.rasterize(listOf({80, 120}, {DrawText{shadowed}}));
  };

  // Blur 0: every glyph pixel again 50 lower, in red at the glyph's coverage;
  // the glyphs themselves unchanged.
  const RasterImage crisp = withShadow(0);
  double glyphAlpha = 0;
  // The run covers rows 9 to 36 (30 - 21 to 30 + 6) and its crisp shadow the same rows plus 50, so
  // the halves never overlap.
  for (int y = 0; y < 50; ++y) {
    for (int x = 0; x < 80; ++x) {
      const Color glyph = plain.pixel(x, y);
      ASSERT_EQ(crisp.pixel(x, y), glyph) << x << "," << y;
      const Color shadow = crisp.pixel(x, y + 50);
      ASSERT_NEAR(shadow.alpha(), glyph.alpha(), 1) << x << "," << y + 50;
      if (shadow.alpha() > 100) ASSERT_TRUE(colorNear(shadow.withAlpha(255), red, 8)) << x << "," << y + 50;
      glyphAlpha += glyph.alpha();
    }
  }
  // As much ink as 150 opaque pixels; a blank image would pass the loop above.
  EXPECT_GT(glyphAlpha, 150 * 255);

  // Blurred: the same ink spread wider, the glyphs still untouched.
  const RasterImage soft = withShadow(12);
  double softAlpha = 0;
  int softInked = 0, crispInked = 0;
  for (int y = 50; y < 120; ++y) {
    for (int x = 0; x < 80; ++x) {
      softAlpha += soft.pixel(x, y).alpha();
      softInked += soft.pixel(x, y).alpha() > 0 ? 1 : 0;
      crispInked += crisp.pixel(x, y).alpha() > 0 ? 1 : 0;
    }
  }
  // Stops at row 30 because the blurred shadow also spreads upwards.
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 80; ++x) ASSERT_EQ(soft.pixel(x, y), plain.pixel(x, y)) << x << "," << y;
  }
  EXPECT_GT(softInked, crispInked * 3 / 2);
  // Blur moves alpha around without adding any, so the sums agree within 5%.
  EXPECT_NEAR(softAlpha, glyphAlpha, glyphAlpha * 0.05);
}

}  // namespace
}  // namespace tk

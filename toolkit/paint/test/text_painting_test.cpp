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
  const InkCount ink = countInk(image, 16, 90, 130, 156, blue);
  EXPECT_GT(ink.inside, 300);
  EXPECT_EQ(ink.outside, 0);
  // Glyphs sit on the baseline: "Hello" has no descender, so nothing goes far below it.
  const InkCount belowBaseline = countInk(image, 0, 142, 200, 200, blue);
  EXPECT_EQ(belowBaseline.inside, 0);

  EXPECT_FALSE(fontTextPainter(nullptr));
}

}  // namespace
}  // namespace tk

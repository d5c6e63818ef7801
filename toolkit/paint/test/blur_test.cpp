#include "toolkit/paint/detail/box_blur.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "toolkit/paint/cairo_rasterizer.hpp"
#include "toolkit/paint/detail/mask_upscale.hpp"
#include "toolkit/paint/test/paint_test_support.hpp"

namespace tk {
namespace {

using namespace paint_test;

TEST(BoxBlurTest, StepEdgeFollowsTheGaussianIntegral) {
  constexpr int w = 64, h = 3;
  constexpr double sigma = 4;
  std::vector<std::uint8_t> plane(w * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) plane[y * w + x] = x >= w / 2 ? 255 : 0;
  }
  detail::BoxBlur blur;
  blur.blur(plane.data(), w, h, w, 1, sigma, detail::BoxBlur::Edges::clamp);
  for (int x = 20; x < 44; ++x) {
    const double d = (x + 0.5 - w / 2) / sigma;  // pixel centre from the edge, in sigmas
    const double gaussian = 255 * 0.5 * std::erfc(-d / std::sqrt(2.0));
    EXPECT_NEAR(plane[w + x], gaussian, 255 * 0.03) << "x " << x;
  }
  // Clamped edges repeat the edge: the far ends are untouched, and a row blurs alone.
  EXPECT_EQ(plane[0], 0);
  EXPECT_EQ(plane[w - 1], 255);
  EXPECT_EQ(plane[1], plane[w + 1]);

  int sizes[3];
  detail::BoxBlur::boxSizes(sigma, sizes);
  double variance = 0;
  for (int s : sizes) variance += (s * s - 1) / 12.0;
  EXPECT_NEAR(std::sqrt(variance), sigma, 0.35);
}

TEST(BoxBlurTest, TransparentEdgesFadeAndFourChannelsStayPremultiplied) {
  // A 4×4 opaque-red block in an 8×8 ARGB image: its blur spreads and stays premultiplied.
  std::vector<std::uint32_t> argb(64, 0);
  for (int y = 2; y < 6; ++y) {
    for (int x = 2; x < 6; ++x) argb[y * 8 + x] = 0xFFFF0000;
  }
  detail::BoxBlur blur;
  blur.blur(reinterpret_cast<std::uint8_t*>(argb.data()), 8, 8, 32, 4, 1.5, detail::BoxBlur::Edges::transparent);
  for (std::uint32_t p : argb) {
    EXPECT_LE((p >> 16) & 0xff, p >> 24);
    EXPECT_EQ(p & 0xffff, 0u);
  }
  EXPECT_GT(argb[0] >> 24, 0u);
  EXPECT_LT(argb[3 * 8 + 3] >> 24, 255u);
  EXPECT_GT(argb[3 * 8 + 3] >> 24, argb[0] >> 24);

  // Under half a pixel: untouched.
  const std::vector<std::uint32_t> before = argb;
  blur.blur(reinterpret_cast<std::uint8_t*>(argb.data()), 8, 8, 32, 4, 0.4, detail::BoxBlur::Edges::transparent);
  EXPECT_EQ(argb, before);
}

TEST(BoxBlurTest, MasksScaleBackUpBilinearly) {
  // Texel centres land at 1, 3 and 5; beyond the first and last the edge repeats.
  const std::uint8_t ramp[4] = {0, 128, 255, 0};
  std::uint8_t out[2][8] = {};
  detail::UpscaleScratch scratch;
  detail::upscaleBilinear(ramp, 3, 1, 4, 2, &out[0][0], 6, 2, 8, scratch);
  const int expected[6] = {0, 32, 96, 160, 223, 255};
  for (int row = 0; row < 2; ++row) {
    for (int x = 0; x < 6; ++x) EXPECT_NEAR(out[row][x], expected[x], 1) << row << "," << x;
  }
  EXPECT_EQ(out[0][6], 0);  // past dstWidth: untouched
}

TEST(ShadowTest, OuterShadowIsDarkestAtTheBoxAndFadesAway) {
  const DisplayList list = listOf({100, 100}, {DrawShadow{{{40, 40, 20, 20}, {}}, black, {}, 10, 0}});
  const RasterImage image = rasterize(list);
  EXPECT_GT(image.pixel(50, 50).alpha(), 230);  // sigma 5, 10 px from every edge
  int previous = 256;
  for (int x = 50; x <= 71; x += 3) {
    const int alpha = image.pixel(x, 50).alpha();
    EXPECT_LT(alpha, previous) << "x " << x;
    previous = alpha;
  }
  EXPECT_NEAR(image.pixel(60, 50).alpha(), 128, 20);  // half at the edge
  EXPECT_EQ(image.pixel(78, 50).alpha(), 0);          // past 3 sigma
  EXPECT_EQ(image.pixel(50, 50).red(), 0);

  // Scaled by the device ratio: the same shape at twice the pixels.
  const RasterImage twice = rasterize(list, 2.0);
  EXPECT_NEAR(twice.pixel(120, 100).alpha(), image.pixel(60, 50).alpha(), 8);
  EXPECT_NEAR(twice.pixel(140, 100).alpha(), image.pixel(70, 50).alpha(), 8);

  // Offset and spread move and grow the shape before the blur.
  const RasterImage moved = rasterize(listOf({100, 100}, {DrawShadow{{{40, 40, 20, 20}, {}}, black, {10, 0}, 10, 5}}));
  EXPECT_NEAR(moved.pixel(75, 50).alpha(), 128, 20);
  EXPECT_GT(moved.pixel(70, 50).alpha(), image.pixel(60, 50).alpha() + 40);
}

TEST(ShadowTest, InsetShadowDarkensTheInsideEdgesOnly) {
  const DisplayList list =
      listOf({60, 60}, {DrawShadow{{{10, 10, 40, 40}, BorderRadius::circular(4)}, black, {}, 8, 0, true}});
  const RasterImage image = rasterize(list);
  const int edge = image.pixel(10, 30).alpha(), inner = image.pixel(14, 30).alpha(),
            middle = image.pixel(30, 30).alpha();
  EXPECT_GT(edge, 100);
  EXPECT_GT(edge, inner);
  EXPECT_GT(inner, middle);
  EXPECT_EQ(middle, 0);
  EXPECT_EQ(image.pixel(8, 30).alpha(), 0);   // clipped to the box
  EXPECT_EQ(image.pixel(10, 10).alpha(), 0);  // the rounded corner
}

TEST(BlurLayerTest, LayerBlurSoftensItsContent) {
  const RasterImage image = rasterize(listOf({60, 20}, {PushBlur{.sigma = 3}, DrawRect{{0, 0, 30, 20}, solid(red)},
                                                        Pop{}, DrawRect{{50, 0, 10, 20}, solid(blue)}}));
  EXPECT_NEAR(image.pixel(30, 10).alpha(), 128, 25);
  EXPECT_EQ(image.pixel(10, 10), red);
  EXPECT_GT(image.pixel(33, 10).alpha(), 0);
  EXPECT_EQ(image.pixel(45, 10).alpha(), 0);
  EXPECT_EQ(image.pixel(50, 10), blue);  // after the layer: sharp
}

TEST(BlurLayerTest, BackdropBlurBlursOnlyBehindItsBounds) {
  // Inside a clipped layer, whose pixels start at the clip's left edge rather than at 0.
  const DisplayList list = listOf(
      {80, 40}, {PushClip{.rrect = {{10, 0, 70, 40}, {}}}, PushOpacity{0.99}, DrawRect{{0, 0, 40, 40}, solid(red)},
                 DrawRect{{40, 0, 40, 40}, solid(blue)}, PushBlur{4, true, {20, 0, 40, 20}},
                 DrawRect{{58, 18, 2, 2}, solid(green)}, Pop{}, Pop{}, Pop{}});
  const RasterImage image = rasterize(list);
  const Color mixed = image.pixel(40, 10);
  EXPECT_GT(mixed.red(), 60);
  EXPECT_GT(mixed.blue(), 60);
  EXPECT_GE(mixed.alpha(), 250);
  EXPECT_TRUE(colorNear(image.pixel(40, 30), Color(0xFC0000FF), 1));  // below the bounds: sharp
  EXPECT_TRUE(colorNear(image.pixel(39, 30), Color(0xFCFF0000), 1));
  EXPECT_TRUE(colorNear(image.pixel(21, 10), Color(0xFCFF0000), 3));  // far from the edge: still red
  EXPECT_TRUE(colorNear(image.pixel(59, 19), Color(0xFC00FF00), 3));  // the content is drawn over the blur
  EXPECT_EQ(image.pixel(5, 10).alpha(), 0);
}

}  // namespace
}  // namespace tk

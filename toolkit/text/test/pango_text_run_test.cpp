/*
 * Draws laid-out runs on in-memory Cairo surfaces and checks the resulting pixels. The fixture's
 * measurer makes the layout, draw() paints its runs one at a time with the same font collection,
 * and pixel() reads single values back. From these the tests work out where the ink lies, how much
 * of it is coloured or how far two images differ, and compare that with the positions the layout
 * reported.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

#include <cairo.h>

#include "toolkit/text/pango_text_run.hpp"
#include "toolkit/text/test/fonts_fixture.hpp"

namespace {

constexpr double kOpenWidth = std::numeric_limits<double>::infinity();

// Lets a unique_ptr own the surface, so it is released even when an ASSERT leaves the test early.
struct SurfaceDestroy {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDestroy>;

// Channels from 0 to 255, with the colours premultiplied by alpha: half-transparent pure red has
// about 128 in both a and r. Signed ints let the tests subtract them without wrapping.
struct Pixel {
  int a, r, g, b;
};

class DrawTextRunTest : public tk::testing::AppFontsTest {
 protected:
  // The layout's runs drawn one by one on a transparent surface.
  SurfacePtr draw(const tk::TextLayout& layout, int width, int height) const {
    // A new ARGB32 image surface starts fully transparent, so any pixel with alpha above 0 was
    // drawn.
    SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    cairo_t* cr = cairo_create(surface.get());
    for (const tk::TextRun& run : layout.runs) tk::drawTextRun(cr, *fonts(), run);
    cairo_destroy(cr);
    // Cairo must finish pending drawing before the pixel memory is read directly.
    cairo_surface_flush(surface.get());
    return surface;
  }

  static Pixel pixel(cairo_surface_t* surface, int x, int y) {
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Rows can be padded, so they are stepped by the stride, not by four times the width.
    const int stride = cairo_image_surface_get_stride(surface);
    std::uint32_t argb = 0;
    // An ARGB32 pixel is a 32-bit number in the machine's byte order. Copying its bytes into an
    // integer and shifting gives the right channels on either order: 0xFFFF0000 becomes a 255, r
    // 255, g 0, b 0.
    std::copy_n(data + y * stride + x * 4, 4, reinterpret_cast<unsigned char*>(&argb));
    return {static_cast<int>(argb >> 24), static_cast<int>((argb >> 16) & 0xff), static_cast<int>((argb >> 8) & 0xff),
            static_cast<int>(argb & 0xff)};
  }

  // Opaque pixels far from grey: black or tinted text has none.
  static int colouredPixels(const SurfacePtr& surface, int width, int height) {
    int coloured = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const Pixel p = pixel(surface.get(), x, y);
        // The spread between the strongest and weakest channel is 0 for grey and black. A yellow
        // of 255, 200, 0 has a spread of 255 and is counted.
        if (p.a > 200 && std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}) > 80) ++coloured;
      }
    }
    return coloured;
  }
};

TEST_F(DrawTextRunTest, EmojiAreMeasuredAndDrawnInColour) {
  const auto layout = measurer->layout(request("\xF0\x9F\x98\x80", kOpenWidth, {.fontSize = 40}));
  ASSERT_EQ(layout->runs.size(), 1U);
  EXPECT_GT(layout->runs[0].width, 30);
  const SurfacePtr surface = draw(*layout, 80, 80);
  const int coloured = colouredPixels(surface, 80, 80);
  EXPECT_GT(coloured, 100);  // black text would be grey at most
}

TEST_F(DrawTextRunTest, ColourEmojiComeBeforeOtherSystemFonts) {
  // U+263A: the system's text fonts have a monochrome smiley too.
  const auto layout = measurer->layout(request("\xE2\x98\xBA", kOpenWidth, {.fontSize = 40}));
  const SurfacePtr surface = draw(*layout, 80, 80);
  const int coloured = colouredPixels(surface, 80, 80);
  EXPECT_GT(coloured, 100);
}

TEST_F(DrawTextRunTest, TextIsDrawnInItsColourWhereLayoutPutIt) {
  const auto layout = measurer->layout(request("Hello", kOpenWidth, {.fontSize = 30, .color = tk::Color(0xFFFF0000)}));
  ASSERT_EQ(layout->runs.size(), 1U);
  const tk::TextRun& run = layout->runs[0];
  const SurfacePtr surface = draw(*layout, 120, 60);
  // Each bound starts beyond the surface on its far side, so the first inked pixel replaces it. If
  // nothing is drawn they stay there and the checks below fail.
  int left = 1000, right = -1, top = 1000, bottom = -1;
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 120; ++x) {
      const Pixel p = pixel(surface.get(), x, y);
      if (p.a == 0) continue;
      EXPECT_EQ(p.g, 0);
      EXPECT_EQ(p.b, 0);
      EXPECT_EQ(p.r, p.a);  // premultiplied pure red
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  // One pixel of slack outside the run is for antialiasing. Up to five inside allow for the blank
  // margin beside the first and last glyph.
  EXPECT_GE(left, run.origin.dx - 1);
  EXPECT_LE(left, run.origin.dx + 5);
  EXPECT_LE(right, run.origin.dx + run.width + 1);
  EXPECT_GE(right, run.origin.dx + run.width - 5);
  EXPECT_GE(top, run.origin.dy - run.ascent - 1);
  EXPECT_LE(bottom, run.origin.dy + 1);  // "Hello" has no descender
}

TEST_F(DrawTextRunTest, AScaledContextDrawsTheSameRunLarger) {
  const auto layout = measurer->layout(request("Hello", kOpenWidth, {.fontSize = 30}));
  // Finds the rightmost column with ink. The threshold ignores faint antialiased edges, and the
  // size is read from the surface because the two differ.
  const auto inkRight = [](cairo_surface_t* surface) {
    int right = -1;
    for (int y = 0; y < cairo_image_surface_get_height(surface); ++y) {
      for (int x = 0; x < cairo_image_surface_get_width(surface); ++x) {
        if (pixel(surface, x, y).a > 128) right = std::max(right, x);
      }
    }
    return right;
  };
  const SurfacePtr plain = draw(*layout, 120, 60);
  SurfacePtr doubled(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 240, 120));
  cairo_t* cr = cairo_create(doubled.get());
  // The run itself is unchanged. The context doubles its position and its size, so the ink must
  // end about twice as far right.
  cairo_scale(cr, 2, 2);
  for (const tk::TextRun& run : layout->runs) tk::drawTextRun(cr, *fonts(), run);
  cairo_destroy(cr);
  cairo_surface_flush(doubled.get());
  EXPECT_NEAR(inkRight(doubled.get()), 2 * inkRight(plain.get()), 3);
  // And back at scale 1, the kept run layout follows the context again.
  const SurfacePtr again = draw(*layout, 120, 60);
  EXPECT_EQ(inkRight(again.get()), inkRight(plain.get()));
}

TEST_F(DrawTextRunTest, RunsDrawnAloneReproduceTheParagraph) {
  // The same words as one run and as two (a colour change splits them), letter-spaced:
  // each run alone must land exactly where it was in the line.
  const tk::ResolvedTextStyle style{.fontSize = 24, .letterSpacing = 3};
  // One step of blue is enough to split the text into two runs.
  tk::ResolvedTextStyle almostBlack = style;
  almostBlack.color = tk::Color(0xFF000001);
  tk::TextLayoutRequest split;
  split.segments = {{"Hello ", style}, {"world", almostBlack}};
  split.maxWidth = kOpenWidth;
  const auto whole = measurer->layout(request("Hello world", kOpenWidth, style));
  const auto pieces = measurer->layout(split);
  ASSERT_EQ(whole->runs.size(), 1U);
  ASSERT_EQ(pieces->runs.size(), 2U);
  EXPECT_NEAR(pieces->size.width, whole->size.width, 0.01);

  const SurfacePtr a = draw(*whole, 240, 40);
  const SurfacePtr b = draw(*pieces, 240, 40);
  int worst = 0;
  for (int y = 0; y < 40; ++y) {
    // Only alpha is compared, so the slightly different colour doesn't count. What is left is
    // where the glyphs lie.
    for (int x = 0; x < 240; ++x) worst = std::max(worst, std::abs(pixel(a.get(), x, y).a - pixel(b.get(), x, y).a));
  }
  EXPECT_LE(worst, 8);
}

}  // namespace

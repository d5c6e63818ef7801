/*
 * Renders small view trees into bitmaps and checks single pixels or whole buffers against what the
 * tree should show. Each case builds views, passes the root to ViewRasterizer::render with a scale
 * and an opaque flag, and reads the result back. Positions given to pixel are bitmap pixels, so a
 * point has to be multiplied by the scale first. Colours are compared with a small tolerance,
 * while text is checked by comparing one rendering with another, which avoids fixed glyph shapes.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <array>
#include <string>
#include <vector>

#include "platform/uikit/tk_surface_view.hpp"
#include "platform/uikit/ui_image_view.hpp"
#include "platform/uikit/ui_label.hpp"
#include "platform/uikit/ui_text_field.hpp"
#include "platform/uikit/ui_text_view.hpp"
#include "platform/uikit/ui_window.hpp"
#include "platform/uikit/view_rasterizer.hpp"
#include "platform/uikit/testing/rasterizer_fonts_release.hpp"

namespace ios {
namespace {

// The initialiser is called for its side effect during static initialisation, before the tests
// run; the value itself is not read.
[[maybe_unused]] const bool fontsReleased = testing::releaseRasterizerFontsAfterTests();

// Blue, green, red, alpha of one pixel.
std::array<int, 4> pixel(const CGImage& image, int x, int y) {
  // Rows are packed without padding, so in an 80 pixel wide image (5, 45) starts at byte (45 * 80
  // + 5) * 4 = 14420. The cast widens the product before it could overflow an int.
  const auto* p = &image.bgrx[(static_cast<std::size_t>(y) * image.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

void expectNear(std::array<int, 4> actual, std::array<int, 4> expected) {
  // The tolerance absorbs rounding in blending: half-transparent red over white gives 127.5 for
  // blue and green, which may be stored as 127 or 128.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], 2) << "component " << i;
}

std::shared_ptr<UIView> filled(CGRect frame, UIColor color) {
  auto view = std::make_shared<UIView>(frame);
  view->setBackgroundColor(color);
  return view;
}

constexpr UIColor kWhite{1, 1, 1, 1};
constexpr UIColor kRed{1, 0, 0, 1};

TEST(ViewRasterizerTest, SizeIsTheBoundsAtTheScaleRoundedUp) {
  struct Case {
    CGRect frame;
    double scale;
    std::optional<std::pair<int, int>> size;
  };
  // Each side is points times scale, rounded up: 100.2 at scale 1 becomes 101, while 390.5 at
  // scale 2 is exactly 781. An empty side or a zero scale gives no image at all.
  const Case cases[] = {
      {CGRect::make(0, 0, 390, 844), 2, std::pair{780, 1688}},
      {CGRect::make(0, 0, 390.5, 10), 2, std::pair{781, 20}},
      {CGRect::make(0, 0, 100.2, 10), 1, std::pair{101, 10}},
      {CGRect::make(0, 0, 0, 100), 2, std::nullopt},
      {CGRect::make(0, 0, 10, 10), 0, std::nullopt},
  };
  for (const auto& c : cases) {
    UIView view(c.frame);
    const auto image = ViewRasterizer::render(view, c.scale, true);
    ASSERT_EQ(image.has_value(), c.size.has_value()) << c.frame.width() << " at " << c.scale;
    if (!image) continue;
    EXPECT_EQ(std::pair(image->width, image->height), *c.size);
    EXPECT_TRUE(image->isValid());
  }
}

TEST(ViewRasterizerTest, DrawsBackgroundsAtTheirPlaceWithAlphaClipsAndScrolling) {
  auto root = filled(CGRect::make(0, 0, 40, 40), kWhite);
  // Half-transparent red over white.
  auto faded = filled(CGRect::make(0, 0, 10, 10), kRed);
  faded->setAlpha(0.5);
  root->addSubview(faded);
  // A clipping parent keeps its child inside.
  auto clip = std::make_shared<UIView>(CGRect::make(20, 0, 10, 10));
  clip->setClipsToBounds(true);
  clip->addSubview(filled(CGRect::make(0, 0, 20, 20), UIColor{0, 0, 1, 1}));
  root->addSubview(clip);
  // A scrolled parent shows its child moved up by the scroll.
  auto scrolled = std::make_shared<UIView>(CGRect::make(0, 20, 20, 20));
  // With the bounds starting at y 5, the child at y 5 appears at 5 - 5 = 0 in its parent, so it
  // covers points 20 to 30 of the root.
  scrolled->setBoundsOrigin({0, 5});
  scrolled->addSubview(filled(CGRect::make(0, 5, 10, 10), UIColor{0, 1, 0, 1}));
  root->addSubview(scrolled);
  // A hidden view draws nothing.
  auto hidden = filled(CGRect::make(30, 30, 10, 10), kRed);
  hidden->setHidden(true);
  root->addSubview(hidden);

  const auto image = ViewRasterizer::render(*root, 2, true);
  ASSERT_TRUE(image);
  // At scale 2, pixel (45, 5) lies near point (22, 2) inside the clipping view, and (45, 25) near
  // (22, 12), below that view's edge at 10 but within its 20 point child.
  expectNear(pixel(*image, 5, 5), {128, 128, 255, 255});
  expectNear(pixel(*image, 45, 5), {255, 0, 0, 255});
  expectNear(pixel(*image, 45, 25), {255, 255, 255, 255});  // clipped away
  expectNear(pixel(*image, 5, 45), {0, 255, 0, 255});       // scrolled to the parent's top
  expectNear(pixel(*image, 5, 65), {255, 255, 255, 255});
  // The hidden view would cover pixels 60 to 80 both ways, so white here shows that it was left
  // out.
  expectNear(pixel(*image, 70, 70), {255, 255, 255, 255});
}

TEST(ViewRasterizerTest, OpaqueImagesAreBlackWhereNothingIsDrawnOthersTransparent) {
  UIView empty(CGRect::make(0, 0, 4, 4));
  // The same view is rendered twice, so only the opaque flag can account for the different alpha.
  expectNear(pixel(*ViewRasterizer::render(empty, 1, true), 1, 1), {0, 0, 0, 255});
  expectNear(pixel(*ViewRasterizer::render(empty, 1, false), 1, 1), {0, 0, 0, 0});
}

TEST(ViewRasterizerTest, ImagesAreStretchedOverTheView) {
  auto bitmap = std::make_shared<CGImage>(CGImage{2, 1, {0, 0, 255, 255, 255, 0, 0, 255}});  // red, blue
  auto view = std::make_shared<UIImageView>(CGRect::make(0, 0, 20, 10));
  view->setImage(bitmap);
  const auto image = ViewRasterizer::render(*view, 1, true);
  ASSERT_TRUE(image);
  // Each source pixel covers ten points of width. The samples stay near the two ends, away from
  // the middle at x = 10, where scaling may blend the colours.
  expectNear(pixel(*image, 2, 5), {0, 0, 255, 255});
  expectNear(pixel(*image, 17, 5), {255, 0, 0, 255});
}

TEST(ViewRasterizerTest, SecureTextShowsItsLengthNotItsCharacters) {
  // Returns the raw bytes so that two renderings can be compared whole; only the text and the
  // secure flag vary between calls.
  auto render = [](std::string text, bool secure) {
    auto field = std::make_shared<UITextField>(CGRect::make(0, 0, 120, 30));
    field->setBackgroundColor(kWhite);
    field->text = std::move(text);
    field->isSecureTextEntry = secure;
    return ViewRasterizer::render(*field, 1, true)->bgrx;
  };
  const auto blank = render("", false);
  EXPECT_NE(render("abc", false), blank);
  EXPECT_NE(render("abc", false), render("xyz", false));
  EXPECT_NE(render("abc", true), blank);
  // Texts of the same length must give identical pictures, and the next check rules out a mask of
  // fixed length.
  EXPECT_EQ(render("abc", true), render("xyz", true));
  EXPECT_NE(render("abc", true), render("abcd", true));
  // Characters, not bytes: two accented letters give two dots.
  EXPECT_EQ(render("\u00e9\u00e8", true), render("ab", true));
}

TEST(ViewRasterizerTest, LabelsDrawTheirText) {
  auto label = std::make_shared<UILabel>(CGRect::make(0, 0, 120, 30));
  label->setBackgroundColor(kWhite);
  // Rendered before the text is set, so that the bare background serves as the reference.
  const auto blank = ViewRasterizer::render(*label, 1, true)->bgrx;
  label->text = "Chapter 1";
  EXPECT_NE(ViewRasterizer::render(*label, 1, true)->bgrx, blank);
}

TEST(ViewRasterizerTest, SurfaceIsDrawnByItsPainterInPointsClippedToItsBounds) {
  auto root = filled(CGRect::make(0, 0, 40, 40), kWhite);
  auto surface = std::make_shared<TkSurfaceView>(CGRect::make(10, 10, 10, 10));
  surface->painter = [](cairo_t* cr) {
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 0, 0, 5, 5);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_rectangle(cr, 5, 5, 100, 100);  // spills past the surface
    cairo_fill(cr);
  };
  root->addSubview(surface);
  const auto image = ViewRasterizer::render(*root, 2, true);
  ASSERT_TRUE(image);
  expectNear(pixel(*image, 21, 21), {0, 0, 255, 255});
  expectNear(pixel(*image, 35, 35), {255, 0, 0, 255});
  // The surface ends at point 20, which is pixel 40, while the blue rectangle reaches on to point
  // 115; without the clip this pixel would be blue.
  expectNear(pixel(*image, 45, 45), {255, 255, 255, 255});
}

// Views out of the clip are skipped, never anything that shows: a scrolled
// clipping list renders, inside its frame, exactly as the same list unclipped.
TEST(ViewRasterizerTest, LeavingOutWhatTheClipHidesChangesNoPixel) {
  auto scene = [](bool clips) {
    auto root = filled(CGRect::make(0, 0, 100, 70), kWhite);
    auto list = std::make_shared<UIView>(CGRect::make(0, 15, 100, 40));
    list->setClipsToBounds(clips);
    // The list now shows its content from y 33 to 73. Row 3 (27 to 36) is cut by the top edge and
    // row 8 (72 to 81) by the bottom one.
    list->setBoundsOrigin({0, 33});
    for (int row = 0; row < 12; ++row) {
      auto label = std::make_shared<UILabel>(CGRect::make(2, row * 9, 96, 9));
      label->text = "Row " + std::to_string(row) + " WWW";
      label->fontSize = row % 3 == 0 ? 30 : 12;  // taller than its label: overhangs it
      list->addSubview(label);
    }
    auto tall = std::make_shared<UITextView>(CGRect::make(50, 0, 50, 12));  // wraps down into sight
    tall->text = "many words that wrap onto line after line after line after line";
    tall->fontSize = 10;
    list->addSubview(tall);
    auto holder = std::make_shared<UIView>(CGRect::make(0, -40, 20, 10));  // out of sight, child in it
    // The child sits at -40 + 80 = 40 in the list, within the visible range, although its parent
    // ends at -30. Skipping a parent by its frame alone would lose it.
    holder->addSubview(filled(CGRect::make(0, 80, 10, 10), kRed));
    list->addSubview(holder);
    auto clipped = std::make_shared<UIView>(CGRect::make(30, 0, 20, 20));  // out of sight, clipping
    clipped->setClipsToBounds(true);
    // The view's own clip stops this child at y 20, above the visible range, so it shows in
    // neither rendering.
    clipped->addSubview(filled(CGRect::make(0, 0, 20, 200), kRed));
    list->addSubview(clipped);
    list->addSubview(filled(CGRect::make(60, 70, 30, 10), UIColor{0, 0, 1, 1}));  // across the bottom edge
    root->addSubview(list);
    return *ViewRasterizer::render(*root, 2, true);
  };
  const auto clipped = scene(true);
  const auto open = scene(false);
  const std::size_t row = static_cast<std::size_t>(clipped.width) * 4;
  // The list's frame spans points 15 to 55, which is pixel rows 30 to 110 at scale 2. Rows outside
  // are left out because the unclipped list spills into them.
  const auto inside = [&](const CGImage& image) {
    return std::vector<std::uint8_t>(image.bgrx.begin() + 30 * row, image.bgrx.begin() + 110 * row);
  };
  EXPECT_TRUE(inside(clipped) == inside(open));
  EXPECT_NE(clipped.bgrx, open.bgrx);  // the clip did hide something
}

}  // namespace
}  // namespace ios

/*
 * Tests the decorative backgrounds by what they paint rather than by their widgets alone. A widget
 * is pumped at a chosen screen size, its display list is flattened into items paired with their
 * transforms, and itemsOf() picks one kind, such as lines, masks or blurs, to compare with
 * expected geometry. Where the blended result matters, the same list is rasterised and single
 * pixels are read. The pure helpers for offsets, blur strengths and ramps are pinned with fixed
 * numbers first, and the widget tests then use some of them as their reference.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include "app/lib/domains/shared/ui/layout/brand_gradient_wash.hpp"
#include "app/lib/domains/shared/ui/layout/grid_pattern.hpp"
#include "app/lib/domains/shared/ui/layout/laurel_wreath.hpp"
#include "app/lib/domains/shared/ui/layout/scroll_edge_fade.hpp"
#include "app/lib/domains/shared/ui/layout/top_blur_overlay.hpp"
#include "app/lib/domains/shared/ui/theme/app_theme.hpp"
#include "toolkit/paint/cairo_rasterizer.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/widgets/app.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/custom_paint.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/scaffold.hpp"
#include "toolkit/ui/widgets/stack.hpp"

namespace quorvel {
namespace {

using ::testing::DoubleNear;
using ::testing::ElementsAre;
using ::testing::Pointwise;
using tk::testing::WidgetTester;
namespace find = tk::find;

constexpr double kGridRatio = 0.5410628019323671;  // 224 / 414
constexpr tk::Color kGridLine{0x9EE5E1D2};

// For widgets whose colours come from the theme; the grid, wash and blur tests pump theirs without
// it.
tk::WidgetPtr themed(bool dark, tk::WidgetPtr home) {
  return tk::App({.theme = AppTheme::light(),
                  .darkTheme = AppTheme::dark(),
                  .themeMode = dark ? tk::ThemeMode::dark : tk::ThemeMode::light,
                  .home = std::move(home)});
}

// The frame's items in view coordinates, with the transform each was drawn under.
struct Placed {
  tk::DisplayItem item;
  // Maps the item's own coordinates to the view. Bounds must pass through it before they are
  // compared with screen positions.
  tk::Matrix toView;
};

// Walks the list in paint order and descends into nested pictures. The order is kept, so an outer
// push comes before the ones inside it.
std::vector<Placed> flatten(const tk::DisplayList& list) {
  std::vector<Placed> out;
  auto walk = [&out](auto& self, const std::vector<tk::DisplayItem>& items, tk::Matrix base) -> void {
    std::vector<tk::Matrix> stack{base};
    // One flag per open push, true if that push added a matrix. For a transform, then a clip, then
    // two pops, the flags are true and false: the first pop drops only the clip's flag, the second
    // also restores the earlier matrix.
    std::vector<bool> transforms;
    for (const auto& item : items) {
      if (const auto* pic = std::get_if<tk::DrawPicture>(&item)) {
        // The picture itself is not listed, only its contents, moved by its offset. The nested
        // walk has its own stacks, so a pop inside it cannot undo a transform out here.
        self(self, pic->picture->items, stack.back() * tk::Matrix::translation(pic->offset));
        continue;
      }
      // Recorded before its own effect, so a PushTransform is paired with the matrix that
      // surrounds it.
      out.push_back({item, stack.back()});
      if (const auto* t = std::get_if<tk::PushTransform>(&item)) {
        stack.push_back(stack.back() * t->matrix);
        transforms.push_back(true);
      } else if (std::holds_alternative<tk::Pop>(item)) {
        // The flag is read before it is removed. A pop without an open push is ignored, which
        // keeps the base matrix on the stack and back() valid.
        if (!transforms.empty() && transforms.back()) stack.pop_back();
        if (!transforms.empty()) transforms.pop_back();
      } else if (std::holds_alternative<tk::PushClip>(item) || std::holds_alternative<tk::PushOpacity>(item) ||
                 std::holds_alternative<tk::PushBlur>(item) || std::holds_alternative<tk::PushBlend>(item) ||
                 std::holds_alternative<tk::PushMask>(item)) {
        // These leave the matrix alone but still own a pop. A kind of push missing from this list
        // would let its pop end an enclosing transform too early.
        transforms.push_back(false);
      }
    }
  };
  // A lambda cannot name itself, so it is handed to itself as the first argument.
  walk(walk, list.items, tk::Matrix{});
  return out;
}

// Copies the matching items out, so the result does not depend on the display list staying alive.
template <class T>
std::vector<std::pair<T, tk::Matrix>> itemsOf(const tk::DisplayList& list) {
  std::vector<std::pair<T, tk::Matrix>> out;
  for (const auto& p : flatten(list)) {
    if (const auto* found = std::get_if<T>(&p.item)) out.emplace_back(*found, p.toView);
  }
  return out;
}

TEST(GridPattern, LinesSitCentredInWhatWholeCellsLeave) {
  // 414 is 21 cells less a hair: a margin of almost a cell, halved.
  const auto wide = GridPattern::lineOffsets(414);
  ASSERT_EQ(wide.size(), 21u);
  // The 21 lines have 20 gaps, and (404.14 - 9.857) / 20 gives a cell of about 19.714. The right
  // margin matches the left one: 414 - 404.14 = 9.86.
  EXPECT_DOUBLE_EQ(wide.front(), 9.857142857142847);
  EXPECT_NEAR(wide.back(), 404.14, 0.01);
  // 375 leaves about 0.43: under 2 once halved, so the lines move half a cell in.
  const auto narrow = GridPattern::lineOffsets(375);
  ASSERT_EQ(narrow.size(), 19u);
  // Nineteen cells of 19.714 take 374.57 of 375. Half of the remaining 0.43 is 0.21, and with half
  // a cell, 9.857, added the first line lands at 10.07.
  EXPECT_NEAR(narrow.front(), 10.07, 0.01);
  EXPECT_LT(narrow.back(), 375);
  EXPECT_TRUE(GridPattern::lineOffsets(0).empty());
}

TEST(GridPattern, TakesTheScreenWidthWhenUnboundedAndFadesTowardsItsEdges) {
  struct Case {
    const char* name;
    GridPatternOptions options;
    tk::Size screen;
    tk::Size size;
    // One entry per mask. An empty list stands for a mask that is given no explicit stops.
    std::vector<std::vector<double>> maskStops;  // outermost first
  };
  const GridPatternOptions bottom{
      .fade = GridFade::bottom, .lineColor = kGridLine, .heightFactor = kGridRatio, .maxHeight = 340};
  const GridPatternOptions vertical{
      .fade = GridFade::vertical, .lineColor = kGridLine, .heightFactor = 0.6768447837150128, .maxHeight = 420};
  const GridPatternOptions center{.fade = GridFade::center,
                                  .lineColor = tk::Color(0x26800080),
                                  .heightFactor = kGridRatio,
                                  .maxHeight = 340,
                                  .height = 272.0};
  // The height is width times factor up to the maximum: 414 gives 224, 393 with the other factor
  // gives 266, and 1000 would give 541 but is cut to 340. A fixed height overrides this: 272 where
  // 390 would give 211.
  const Case cases[] = {
      {"bottom, phone", bottom, {414, 896}, {414, 224}, {{0, 0.75, 1}}},
      {"bottom, tablet: capped", bottom, {1000, 1300}, {1000, 340}, {{0, 0.75, 1}}},
      {"vertical, the other ratio", vertical, {393, 852}, {393, 266}, {{0, 0.25, 0.75, 1}}},
      {"center, fixed height", center, {390, 844}, {390, 272}, {{0, 0.18, 0.82, 1}, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WidgetTester tester({.surfaceSize = c.screen});
    // A row leaves the width open.
    tester.pumpWidget(tk::Row({.crossAxisAlignment = tk::CrossAxisAlignment::start}, {GridPattern(c.options)}));
    const tk::Rect box = tester.rectOf(find::byType<tk::CustomPaint>());
    EXPECT_EQ(box.width, c.size.width);
    EXPECT_NEAR(box.height, c.size.height, 1e-9);

    const auto lines = itemsOf<tk::DrawLine>(tester.displayList());
    std::vector<double> xs, ys;
    // A line whose ends share the same x is vertical and gives an x offset; the others give a y
    // offset. The transform is left unused on purpose, as the offsets count from the grid's own
    // corner.
    for (const auto& [line, toView] : lines) {
      EXPECT_EQ(line.color, c.options.lineColor);
      EXPECT_DOUBLE_EQ(line.stroke.width, 2.0 / 3.0);
      // In the grid's own coordinates.
      if (line.from.dx == line.to.dx) {
        xs.push_back(line.from.dx);
      } else {
        ys.push_back(line.from.dy);
      }
    }
    // Pointwise compares the lengths too, so a missing or an extra line fails as well as a shifted
    // one.
    EXPECT_THAT(xs, Pointwise(DoubleNear(1e-9), GridPattern::lineOffsets(c.size.width)));
    EXPECT_THAT(ys, Pointwise(DoubleNear(1e-9), GridPattern::lineOffsets(c.size.height)));

    const auto masks = itemsOf<tk::PushMask>(tester.displayList());
    // Stops the test on a mismatch, because the loop below indexes both lists together.
    ASSERT_EQ(masks.size(), c.maskStops.size());
    for (std::size_t i = 0; i < masks.size(); ++i) {
      EXPECT_EQ(masks[i].first.shader.stops, c.maskStops[i]);
      EXPECT_EQ(masks[i].first.rect.height, box.height);
    }
  }
}

TEST(GridPattern, AWideGridHasTheLineCountsOfItsSize) {
  WidgetTester tester({.surfaceSize = {414, 896}});
  tester.pumpWidget(tk::Row({GridPattern(
      {.fade = GridFade::bottom, .lineColor = kGridLine, .heightFactor = kGridRatio, .maxHeight = 340})}));
  // 21 full-height lines across 414, 12 full-width ones down 224.
  const auto lines = itemsOf<tk::DrawLine>(tester.displayList());
  int vertical = 0, horizontal = 0;
  for (const auto& [line, toView] : lines) {
    if (line.from.dx == line.to.dx) {
      ++vertical;
      EXPECT_DOUBLE_EQ(line.to.dy - line.from.dy, 224);
    } else {
      ++horizontal;
      EXPECT_DOUBLE_EQ(line.to.dx - line.from.dx, 414);
    }
  }
  EXPECT_EQ(vertical, 21);
  EXPECT_EQ(horizontal, 12);
  // Opaque down to three quarters, then gone at the bottom.
  const auto image = tk::rasterize(tester.displayList(), 1.0);
  // Read from the tree, since the row decides how far down the grid sits.
  const double top = tester.rectOf(find::byType<tk::CustomPaint>()).top;
  // The fourth vertical line, at 9.857 + 3 * 19.714, about 69. Being 2/3 wide it spans 68.67 to
  // 69.33 and touches pixels 68 and 69 alike, so the cut to an integer hits ink either way.
  const int x = static_cast<int>(GridPattern::lineOffsets(414)[3]);
  // The line covers its pixel only in part, so this alpha serves as the reference for the others
  // instead of 255.
  const int full = image.pixel(x, static_cast<int>(top + 100)).alpha();
  EXPECT_GT(full, 0);
  EXPECT_EQ(image.pixel(x, static_cast<int>(top + 20)).alpha(), full);
  // The fade runs from 168, three quarters of 224, to the bottom. At 190 about (224 - 190) / 56 =
  // 0.6 is left, well under the bound of 0.8.
  const int fading = image.pixel(x, static_cast<int>(top + 190)).alpha();  // between two lines
  EXPECT_GT(fading, 0);
  EXPECT_LT(fading, full * 0.8);
  EXPECT_EQ(image.pixel(x, static_cast<int>(top + 223)).alpha(), 0);
}

TEST(BrandGradientWash, IsCappedAndFadesOutDownwards) {
  struct Case {
    double width;
    double height;
  };
  // The height grows as 236 / 414 of the width: 800 gives 456.04, while 808 would give 460.6 and
  // is already held at 460.
  for (const Case c : {Case{414, 236}, Case{800, 456.0386473429952}, Case{808, 460}, Case{1366, 460}}) {
    SCOPED_TRACE(c.width);
    WidgetTester tester({.surfaceSize = {c.width, 1000}});
    tester.pumpWidget(tk::Row({.crossAxisAlignment = tk::CrossAxisAlignment::start}, {BrandGradientWash()}));
    EXPECT_NEAR(tester.sizeOf(find::byType<tk::Box>()).height, c.height, 1e-9);
    EXPECT_EQ(tester.sizeOf(find::byType<tk::Box>()).width, c.width);
  }
  WidgetTester tester({.surfaceSize = {414, 896}});
  tester.pumpWidget(tk::Row({.crossAxisAlignment = tk::CrossAxisAlignment::start}, {BrandGradientWash()}));
  const auto masks = itemsOf<tk::PushMask>(tester.displayList());
  ASSERT_EQ(masks.size(), 1u);
  EXPECT_EQ(masks[0].first.shader.stops, (std::vector<double>{0, 0.3, 0.5, 0.7, 0.9}));
  // The mask works through the alpha of its colours, so only that channel is compared.
  std::vector<int> alphas;
  for (tk::Color c : masks[0].first.shader.colors) alphas.push_back(c.alpha());
  EXPECT_THAT(alphas, ElementsAre(0xD0, 0x99, 0x5A, 0x1E, 0));
  const auto image = tk::rasterize(tester.displayList(), 1.0);
  // Middle of the top row: the first mask alpha shows up in the image almost unchanged, with a
  // little room for rounding.
  EXPECT_NEAR(image.pixel(207, 0).alpha(), 0xD0, 3);
  EXPECT_EQ(image.pixel(207, 230).alpha(), 0);  // below 90 % of 236
}

TEST(TopBlurOverlay, SixBandsBlurLessDownwards) {
  // The first five values follow 14 * (1 - i / 5)²: band 1 gives 14 * 0.64 = 8.96. The same
  // formula would reach 0 for the last band, which has 0.5 instead.
  EXPECT_THAT((std::vector<double>{TopBlurOverlay::bandSigma(0), TopBlurOverlay::bandSigma(1),
                                   TopBlurOverlay::bandSigma(2), TopBlurOverlay::bandSigma(3),
                                   TopBlurOverlay::bandSigma(4), TopBlurOverlay::bandSigma(5)}),
              Pointwise(DoubleNear(1e-9), std::vector<double>{14, 8.96, 5.04, 2.24, 0.56, 0.5}));
  for (const double inset : {47.0, 0.0}) {
    SCOPED_TRACE(inset);
    // The height is not the inset plus a constant: 47 gives 62, which is 15 more, while no inset
    // at all still gives 50.
    const double height = inset == 47 ? 62 : 50;
    EXPECT_EQ(TopBlurOverlay::heightFor(inset), height);
    WidgetTester tester({.surfaceSize = {390, 844}, .safeArea = {0, inset, 0, 34}});
    int taps = 0;
    tester.pumpWidget(tk::Stack({
        tk::GestureDetector({.onTap = [&taps] { ++taps; }}, tk::Box({.color = tk::Color(0xFFFFFFFF)})),
        TopBlurOverlay(),
    }));
    EXPECT_EQ(tester.rectOf(find::byType<tk::IgnorePointer>()), (tk::Rect{0, 0, 390, height}));
    const auto blurs = itemsOf<tk::PushBlur>(tester.displayList());
    ASSERT_EQ(blurs.size(), 6u);
    for (int i = 0; i < 6; ++i) {
      const auto& [blur, toView] = blurs[i];
      // A backdrop blur works on what is already painted below, which is the box under the overlay
      // in this stack.
      EXPECT_TRUE(blur.backdrop);
      EXPECT_DOUBLE_EQ(blur.sigma, TopBlurOverlay::bandSigma(i));
      // The bounds are in the band's own coordinates, so they are mapped before the position
      // check. For a height of 62, band 2 starts at 20.67 and is 10.33 high.
      const tk::Rect band = toView.mapRect(blur.bounds);
      EXPECT_NEAR(band.top, i * height / 6, 1e-9);
      EXPECT_NEAR(band.height, height / 6, 1e-9);
      EXPECT_EQ(band.width, 390);
    }
    // Each band blurs only its own strip.
    int bandClips = 0;
    // The frame may hold other clips, so only those with the size of a band are counted.
    for (const auto& [clip, toView] : itemsOf<tk::PushClip>(tester.displayList())) {
      const tk::Rect r = toView.mapRect(clip.rrect.rect);
      if (std::abs(r.height - height / 6) < 1e-9 && r.width == 390) ++bandClips;
    }
    EXPECT_EQ(bandClips, 6);
    // Touches go through to what lies below.
    tester.tapAt({195, height / 2});
    EXPECT_EQ(taps, 1);
  }
}

TEST(ScrollEdgeFade, RampsKeepTheStatusBarZoneAlmostOpaque) {
  const auto plain = ScrollEdgeFade::rampFor(0, 40);
  EXPECT_EQ(plain.stops, (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));
  EXPECT_EQ(plain.opacities, (std::vector<double>{1, 0.85, 0.55, 0.25, 0}));
  // A fade without any extent still gets its five stops.
  EXPECT_EQ(ScrollEdgeFade::rampFor(0, 0).stops.size(), 5u);
  // The share of the inset in the whole fade, 47 of 47 + 40, about 0.54. The first stops are
  // fractions of that share: 0.8 * t is 37.6 down, still inside the status bar zone, where the
  // opacity is 0.75. The later ones divide up the remaining 1 - t.
  const double t = 47.0 / 87.0;
  const auto withInset = ScrollEdgeFade::rampFor(47, 87);
  EXPECT_THAT(withInset.stops, Pointwise(DoubleNear(1e-12), std::vector<double>{0, 0.45 * t, 0.8 * t,
                                                                                t + 0.25 * (1 - t),
                                                                                t + 0.6 * (1 - t), 1}));
  EXPECT_EQ(withInset.opacities, (std::vector<double>{1, 0.94, 0.75, 0.45, 0.18, 0}));
}

TEST(ScrollEdgeFade, IsPinnedToItsEdgeInThePagesColour) {
  struct Case {
    const char* name;
    ScrollEdgeFadeOptions options;
    bool inScaffold;
    bool dark;
    tk::Rect rect;
    tk::Color color;
    // Six when the safe area inset is part of the fade, otherwise five.
    std::size_t stops;
  };
  // At the top the inset adds to the extent, 47 + 40 = 87; at the bottom it does not, so the fade
  // starts at 844 - 60 = 784. For the colour, a given one wins over the scaffold's background, and
  // that wins over the theme's.
  const Case cases[] = {
      {"top with the inset", {.edge = ScrollEdge::top, .extent = 40, .includeSafeArea = true}, false, false,
       {0, 0, 390, 87}, 0xFFFBFAF8, 6},
      {"top without the inset", {.edge = ScrollEdge::top, .extent = 40}, false, true, {0, 0, 390, 40}, 0xFF21201F,
       5},
      {"bottom ignores the inset", {.edge = ScrollEdge::bottom, .extent = 60, .includeSafeArea = true}, false, false,
       {0, 784, 390, 60}, 0xFFFBFAF8, 5},
      {"the scaffold's own background",
       {.edge = ScrollEdge::bottom, .extent = 60}, true, true, {0, 784, 390, 60}, 0xFF373633, 5},
      {"a given colour", {.edge = ScrollEdge::top, .extent = 30, .color = tk::Color(0xFF7BE894)}, true, false,
       {0, 0, 390, 30}, 0xFF7BE894, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WidgetTester tester({.surfaceSize = {390, 844}, .safeArea = {0, 47, 0, 34}});
    tk::WidgetPtr page = tk::Stack({tk::Box({}), ScrollEdgeFade(c.options)});
    if (c.inScaffold) page = tk::Scaffold({.backgroundColor = tk::Color(0xFF373633)}, page);
    tester.pumpWidget(themed(c.dark, page));
    EXPECT_EQ(tester.rectOf(find::byType<tk::IgnorePointer>()), c.rect);
    // Searched below the IgnorePointer because the page has a plain Box of its own. The reference
    // points into the pumped widget, so it must not be used after another pump.
    const auto& fill = tester.widget<tk::Box>(find::descendant(find::byType<tk::IgnorePointer>(),
                                                               find::byType<tk::Box>()))
                           .options()
                           .gradient;
    ASSERT_TRUE(fill.has_value());
    ASSERT_EQ(fill->colors.size(), c.stops);
    EXPECT_EQ(fill->colors.front(), c.color);
    // Ends in the same colour with alpha 0 and not in some other transparent colour, so the hue
    // does not shift along the fade.
    EXPECT_EQ(fill->colors.back(), c.color.withAlpha(0));
    const bool top = c.options.edge == ScrollEdge::top;
    // The gradient starts at the pinned edge, which puts the opaque end there for top and bottom
    // alike.
    EXPECT_EQ(fill->begin, top ? tk::Alignment::topCenter() : tk::Alignment::bottomCenter());
  }
}

TEST(LaurelWreath, BranchesInTextLowTheRightOneMirrored) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    const tk::Color textLow = dark ? 0xFF9E9A8F : 0xFF737068;
    WidgetTester tester({.surfaceSize = {200, 100}, .devicePixelRatio = 1});
    tester.pumpWidget(themed(dark, tk::Center(LaurelWreath({}, tk::SizedBox({.width = 40, .height = 20})))));
    const auto branches = tester.findAll(find::byType<tk::CustomPaint>());
    ASSERT_EQ(branches.size(), 2u);
    const tk::Rect left = tester.rectOf(find::byType<tk::CustomPaint>().first());
    const tk::Rect right = tester.rectOf(find::byType<tk::CustomPaint>().last());
    // The row is 22 + 12 + 40 + 12 + 22 = 108 wide, centred in 200, so it starts at 46. Vertically
    // (100 - 52) / 2 gives 24.
    EXPECT_EQ(left, (tk::Rect{46, 24, 22, 52}));
    EXPECT_EQ(right, (tk::Rect{132, 24, 22, 52}));  // 22 + 12 + 40 + 12 further

    // A stem and five pairs of leaves each, all in the colour.
    const auto paths = itemsOf<tk::DrawPath>(tester.displayList());
    // One stem and ten leaves make 11 paths per branch, 22 for both.
    ASSERT_EQ(paths.size(), 22u);
    for (const auto& [path, toView] : paths) EXPECT_EQ(path.fill.color, textLow);

    // Pixel for pixel, the right branch is the left one flipped.
    const auto image = tk::rasterize(tester.displayList(), 1.0);
    int ink = 0;
    for (int y = 24; y < 76; ++y) {
      for (int x = 0; x < 22; ++x) {
        const tk::Color l = image.pixel(46 + x, y);
        // Counts back from the right branch's last column: x = 0 compares pixel 46 with pixel 153.
        const tk::Color r = image.pixel(132 + 21 - x, y);
        EXPECT_NEAR(l.alpha(), r.alpha(), 10) << x << "," << y;  // anti-aliasing is not quite symmetric
        // Edge pixels are only partly covered, so the colour is compared on nearly solid ones.
        if (l.alpha() > 200) {
          ++ink;
          EXPECT_NEAR(l.red(), textLow.red(), 2);
          EXPECT_NEAR(l.blue(), textLow.blue(), 2);
        }
      }
    }
    // Two blank areas would mirror each other perfectly, so a minimum of solid pixels is required.
    EXPECT_GT(ink, 60);
  }
}

}  // namespace
}  // namespace quorvel

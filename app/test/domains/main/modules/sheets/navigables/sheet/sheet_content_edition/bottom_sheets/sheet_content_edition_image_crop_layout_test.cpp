// The crop's geometry: where the picture is drawn, the initial rectangle, the
// 48 minimum, drags kept inside the picture and the mapping to picture pixels.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/bottom_sheets/sheet_content_edition_image_crop_layout.hpp"

namespace quorvel {

// Has to stand in the rectangle's own namespace: GoogleTest finds it by argument-dependent lookup
// when it prints a value, and would not see it inside the test namespace below.
std::ostream& operator<<(std::ostream& out, const SheetContentEditionImageCropRect& r) {
  return out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace image_crop_layout_test {

using Layout = SheetContentEditionImageCropLayout;
using Rect = SheetContentEditionImageCropRect;
using Corner = SheetContentEditionImageCropCorner;

// Compares with a tolerance, as products such as 342 × 0.08 are not exact in floating point. The
// trace adds both whole rectangles to a message that would otherwise name a single edge.
void expectRectNear(const Rect& actual, const Rect& expected) {
  SCOPED_TRACE(::testing::Message() << "actual " << actual << ", expected " << expected);
  EXPECT_NEAR(actual.left, expected.left, 1e-9);
  EXPECT_NEAR(actual.top, expected.top, 1e-9);
  EXPECT_NEAR(actual.right, expected.right, 1e-9);
  EXPECT_NEAR(actual.bottom, expected.bottom, 1e-9);
}

// The 4000 × 3000 photo in a 342 × 400 area.
const Rect kPhotoDisplay{0, 71.75, 342, 328.25};

TEST(ImageCropLayoutTest, ThePictureIsFittedWholeAndCentred) {
  struct Case {
    std::string name;
    tk::Size image, area;
    Rect expected;
  };
  // The smaller of the two scales wins. For the photo that is 342 / 4000 = 0.0855, so its height
  // is 3000 × 0.0855 = 256.5 and the space above is (400 - 256.5) / 2 = 71.75. For 1000 × 2000 it
  // is 0.2, giving a width of 200 and 71 on either side. A zero side in picture or area gives an
  // empty rectangle.
  const std::vector<Case> cases = {
      {"wider than the area: full width", {4000, 3000}, {342, 400}, kPhotoDisplay},
      {"taller than the area: full height", {1000, 2000}, {342, 400}, {71, 0, 271, 400}},
      {"same ratio: the whole area", {684, 800}, {342, 400}, {0, 0, 342, 400}},
      {"no picture size", {0, 3000}, {342, 400}, {}},
      {"no area", {4000, 3000}, {342, 0}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectRectNear(Layout::computeDisplayRect(c.image, c.area), c.expected);
  }
}

TEST(ImageCropLayoutTest, TheInitialRectangleIsInsetBy8PercentAndMapsToTheCentralPixels) {
  // Each side is inset by 8 % of its own length: 342 × 0.08 = 27.36, and 256.5 × 0.08 = 20.52,
  // which added to the top of 71.75 gives 92.27. Mapping takes off the display's origin and
  // divides by the scale: 27.36 / 0.0855 = 320 and 20.52 / 0.0855 = 240.
  const auto initial = Layout::initialCropRect(kPhotoDisplay);
  expectRectNear(initial, {27.36, 92.27, 314.64, 307.73});
  // Confirming at once cuts x 320, y 240, 3360 × 2520.
  expectRectNear(Layout::mapCropRectToImage(initial, kPhotoDisplay, {4000, 3000}), {320, 240, 3680, 2760});
  // A display without width has no initial rectangle; the result is empty, not a line.
  EXPECT_EQ(Layout::initialCropRect({10, 10, 10, 50}), Rect{});
}

TEST(ImageCropLayoutTest, MappingKeepsAtLeastOnePixelInsideThePicture) {
  struct Case {
    std::string name;
    Rect crop, display;
    Rect expected;
  };
  // A display 0 wide offers no scale to divide by, so the whole picture is taken. In the other
  // cases the scale is 2: the line at x 200 maps to 400, the picture's end, and is moved back to
  // 399 so that one pixel column is left to cut.
  const std::vector<Case> cases = {
      {"no display: the whole picture", {10, 10, 20, 20}, {0, 0, 0, 100}, {0, 0, 400, 300}},
      {"beyond every edge", {-10, -10, 500, 500}, {0, 0, 200, 150}, {0, 0, 400, 300}},
      {"a line at the right edge", {200, 0, 200, 150}, {0, 0, 200, 150}, {399, 0, 400, 300}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectRectNear(Layout::mapCropRectToImage(c.crop, c.display, {400, 300}), c.expected);
  }
}

TEST(ImageCropLayoutTest, ClampingKeeps48ASideAndShiftsIntoTheBounds) {
  struct Case {
    std::string name;
    Rect bounds, rect;
    Rect expected;
  };
  // The size is settled first, then the position. The rectangle from 300 to 400 keeps its width of
  // 100 and moves to 342 - 100 = 242, and its height of 60 puts the top at 340. Where the bounds
  // are under 48, the minimum gives way to them: in an area 30 wide the result is 30 wide.
  const std::vector<Case> cases = {
      {"inside: unchanged", {0, 0, 342, 400}, {10, 20, 110, 220}, {10, 20, 110, 220}},
      {"too small: grown to 48 from its top left", {0, 0, 342, 400}, {10, 20, 30, 30}, {10, 20, 58, 68}},
      {"past the right and bottom: shifted back", {0, 0, 342, 400}, {300, 380, 400, 440}, {242, 340, 342, 400}},
      {"area under 48 wide: as wide as the area", {0, 0, 30, 400}, {0, 0, 10, 100}, {0, 0, 30, 100}},
      {"area under 48 high: as high as the area", {0, 10, 342, 40}, {0, 0, 100, 100}, {0, 10, 100, 40}},
      {"empty bounds", {0, 0, 0, 400}, {0, 0, 100, 100}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectRectNear(Layout::clampCropRect(c.bounds, c.rect), c.expected);
  }
}

TEST(ImageCropLayoutTest, ACornerDragMovesItsTwoEdgesAndStopsAt48) {
  const Rect bounds{0, 0, 342, 400};
  const Rect rect{100, 100, 200, 200};
  struct Case {
    std::string name;
    Corner corner;
    tk::Offset delta;
    Rect expected;
  };
  // The 48 limit comes before the bounds. For the top left corner it stops the edges at 200 - 48 =
  // 152. Dragged by -130, the left edge lands at -30 and the width is 230; shifting that into the
  // bounds gives 0 to 230, so the right edge moves too.
  const std::vector<Case> cases = {
      {"top left out", Corner::topLeft, {-10, -20}, {90, 80, 200, 200}},
      {"top right out", Corner::topRight, {10, -20}, {100, 80, 210, 200}},
      {"bottom left out", Corner::bottomLeft, {-10, 20}, {90, 100, 200, 220}},
      {"bottom right out", Corner::bottomRight, {10, 20}, {100, 100, 210, 220}},
      // The dragged edge stops 48 from the opposite one, which stays.
      {"bottom right past the left edge", Corner::bottomRight, {-500, -500}, {100, 100, 148, 148}},
      {"top left past the right edge", Corner::topLeft, {500, 500}, {152, 152, 200, 200}},
      {"top right past the bottom", Corner::topRight, {-90, 90}, {100, 152, 148, 200}},
      // Dragged 30 past the picture's left edge: the overshoot pushes the right edge.
      {"top left 30 past the left edge", Corner::topLeft, {-130, 0}, {0, 100, 230, 200}},
      {"bottom right past everything: the whole picture", Corner::bottomRight, {1000, 1000}, {0, 0, 342, 400}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectRectNear(Layout::resizeCropRectFromCorner(bounds, c.corner, rect, c.delta), c.expected);
  }
}

// The bounds are the photo's display, whose top is 71.75 and not 0, so a move held to the area
// instead of the picture would fail here.
TEST(ImageCropLayoutTest, AMovePastAnyEdgeStopsFlushWithTheSizeKept) {
  const Rect rect{100, 100, 200, 250};
  struct Case {
    std::string name;
    tk::Offset delta;
    Rect expected;
  };
  // The size of 100 × 150 is kept: at the bottom right the left edge is 342 - 100 = 242 and the
  // top 328.25 - 150 = 178.25.
  const std::vector<Case> cases = {
      {"inside", {10, -10}, {110, 90, 210, 240}},
      {"past the left", {-500, 0}, {0, 100, 100, 250}},
      {"past the top", {0, -500}, {100, 71.75, 200, 221.75}},
      {"past the right", {500, 0}, {242, 100, 342, 250}},
      {"past the bottom right", {500, 500}, {242, 178.25, 342, 328.25}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectRectNear(Layout::moveCropRect(kPhotoDisplay, rect, c.delta), c.expected);
  }
}

}  // namespace image_crop_layout_test
}  // namespace quorvel

/*
 * Checks a slider's track by the sizes of the rounded rectangles it paints, along with its layout
 * size and the properties it exports. The helpers flatten the display list of the whole surface,
 * so the slider has to be the only thing in the tree that paints them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <variant>
#include <vector>

#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/controls.hpp"
#include "toolkit/ui/widgets/flex.hpp"

namespace {

using tk::testing::WidgetTester;
namespace find = tk::find;

// Nested pictures are walked where they occur, which keeps the paint order. Rectangles are taken
// as stored, with no transform applied.
void collectRRects(const std::vector<tk::DisplayItem>& items, std::vector<tk::Rect>& out) {
  for (const auto& item : items) {
    if (const auto* r = std::get_if<tk::DrawRRect>(&item)) out.push_back(r->rrect.rect);
    if (const auto* p = std::get_if<tk::DrawPicture>(&item)) collectRRects(p->picture->items, out);
  }
}

// Only sizes are returned, since positions inside nested pictures are relative to the picture.
std::vector<tk::Size> rrectSizes(const WidgetTester& tester) {
  std::vector<tk::Rect> rects;
  collectRRects(tester.displayList().items, rects);
  std::vector<tk::Size> sizes;
  for (const auto& r : rects) sizes.push_back({r.width, r.height});
  return sizes;
}

TEST(SliderTrack, WithoutThumbTheTrackFillsTheWidthAndSetsTheHeight) {
  double value = 0.25;
  WidgetTester tester;
  auto build = [&](bool thumb) {
    return tk::Column({tk::Slider({.value = value,
                                   .onChanged = [&](double v) { value = v; },
                                   .activeColor = tk::Color(0xFFC1A6FF),
                                   .trackHeight = 4,
                                   .showThumb = thumb})});
  };
  tester.pumpWidget(build(false));
  EXPECT_EQ(tester.sizeOf(find::byType<tk::Slider>()), (tk::Size{390, 4}));
  // Inactive track and active part, nothing else: no thumb, no halo.
  EXPECT_THAT(rrectSizes(tester), ::testing::ElementsAre(tk::Size{390, 4}, tk::Size{97.5, 4}));
  const auto props = tester.renderNode(find::byType<tk::Slider>()).props;
  EXPECT_EQ(props["showThumb"], false);
  EXPECT_FALSE(props.contains("trackHeight"));  // 4 is the default
  // Still dragged like any slider.
  tester.slide(find::byType<tk::Slider>(), 0.6);
  // The callback writes to the test's own variable, so no pump is needed to see the result.
  EXPECT_DOUBLE_EQ(value, 0.6);

  // With its thumb it keeps the usual height and insets, whatever the track.
  tester.pumpWidget(tk::Column({tk::Slider({.value = 0.5, .trackHeight = 8})}));
  EXPECT_EQ(tester.sizeOf(find::byType<tk::Slider>()).height, 40);
  // The track loses 10 px on either side, 390 - 20 = 370. The match is loose because the thumb
  // paints a rounded rectangle too.
  EXPECT_THAT(rrectSizes(tester), ::testing::Contains(tk::Size{370, 8}));
  EXPECT_THAT(rrectSizes(tester), ::testing::Contains(tk::Size{20, 20}));
  EXPECT_EQ(tester.renderNode(find::byType<tk::Slider>()).props["trackHeight"], 8);
}

}  // namespace

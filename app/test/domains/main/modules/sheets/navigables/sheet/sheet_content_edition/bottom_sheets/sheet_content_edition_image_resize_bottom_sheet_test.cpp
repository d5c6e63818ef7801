// The resize sheet: where the slider starts, the size it returns, the
// preview's height cap, and closing without a size.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/bottom_sheets/sheet_content_edition_image_resize_bottom_sheet.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_craft_bottom_sheet.hpp"
#include "app/lib/domains/shared/ui/components/buttons/classic_button.hpp"
#include "app/test/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/bottom_sheets/image_sheet_test_fixture.hpp"
#include "toolkit/nav/navigator.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/controls.hpp"
#include "toolkit/ui/widgets/image.hpp"

namespace quorvel::image_resize_bottom_sheet_test {

namespace find = tk::find;
using Size = SheetContentImageExpectedSize;

// Opens the resize sheet over the fixture's home, drives its slider and buttons like a user, and
// reads the size from the future that the sheet returned when it opened. That future completes
// when the sheet closes: with a size after apply, without one after the other ways out. The slider
// and the preview are read from the widget tree, so a test sees what is shown at that moment.
class ImageResizeBottomSheetTest : public testing::ImageSheetTest {
 protected:
  tk::Future<std::optional<Size>> open(double ratio, double width, double maxWidth = 342) {
    // The future is kept, not awaited: it stays pending while the sheet is open, and the test
    // closes the sheet later.
    auto result = showSheetContentEditionImageResizeBottomSheet(*home, "https://cdn.test/img.jpeg", ratio, width,
                                                                maxWidth);
    tester.pumpAndSettle();
    return result;
  }
  // The widget is looked up again on each call, so a read after a pump sees the rebuilt slider.
  const tk::SliderOptions& slider() { return tester.widget<tk::Slider>(find::byType<tk::Slider>()).options(); }
  const tk::ImageOptions& preview() { return tester.widget<tk::Image>(find::byType<tk::Image>()).options(); }
};

TEST_F(ImageResizeBottomSheetTest, TheSliderStartsAtTheClampedWidthAndApplyReturnsTheSize) {
  struct Case {
    std::string name;
    double ratio, width, maxWidth;
    std::optional<double> slideTo;
    double start;
    std::string label;
    Size expected;
  };
  // The height is the width divided by the ratio: 342 / 1.5 = 228, 80 / 2 = 40, 200 / 2 = 100. A
  // ratio of 0 cannot be divided by, so three quarters of the width is used: 200 × 3/4 = 150. When
  // the maximum is below 80 the minimum wins: with 60 the width is still 80.
  const std::vector<Case> cases = {
      {"wider than the maximum", 1.5, 1500, 342, std::nullopt, 342, "342 px", {342, 228}},
      {"narrower than 80", 2.0, 40, 342, std::nullopt, 80, "80 px", {80, 40}},
      {"slid to 200 at 2.0", 2.0, 280, 342, 200, 280, "200 px", {200, 100}},
      {"no known ratio: 3/4 of the width", 0, 280, 342, 200, 280, "200 px", {200, 150}},
      {"slid past the maximum", 1.0, 280, 342, 900, 280, "342 px", {342, 342}},
      {"a maximum under 80", 1.0, 280, 60, std::nullopt, 80, "80 px", {80, 80}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = open(c.ratio, c.width, c.maxWidth);
    // Read before any sliding, since this is the clamped starting width: 1500 starts at 342 and 40
    // at 80.
    EXPECT_EQ(slider().value, c.start);
    EXPECT_EQ(slider().min, 80);
    if (c.slideTo) {
      tester.slide(find::byType<tk::Slider>(), *c.slideTo);
      // One frame rebuilds the label with the new width before it is looked for.
      tester.pump();
    }
    EXPECT_TRUE(tester.any(find::byText(c.label)));
    tester.tap(button("sheet_content_edition_image_resize_apply"));
    tester.pumpAndSettle();
    ASSERT_TRUE(result.isDone());
    EXPECT_EQ(result.get(), std::optional<Size>(c.expected));
    // The sheet must be gone from the tree, or the next case would find two sliders and two apply
    // buttons.
    EXPECT_FALSE(tester.any(find::byType<SheetContentEditionImageResizeBottomSheet>()));
  }
}

TEST_F(ImageResizeBottomSheetTest, ATallPictureIsPreviewedAtTheCappedHeightWithItsProportions) {
  // Uncapped, a width of 342 at ratio 0.25 would be 342 / 0.25 = 1368 high. At the cap of 320 the
  // width has to shrink to 80 to keep the proportions.
  auto result = open(0.25, 342);
  EXPECT_LE(*preview().height, 320);
  EXPECT_GE(*preview().height, 80);
  EXPECT_DOUBLE_EQ(*preview().width / *preview().height, 0.25);
  // A wide one is shown at the chosen width.
  tester.tap(button("sheet_content_edition_image_resize_cancel"));
  // The first sheet has to finish closing before the second opens, so that preview() finds a
  // single image.
  tester.pumpAndSettle();
  result = open(2.0, 200);
  EXPECT_DOUBLE_EQ(*preview().width, 200);
  EXPECT_DOUBLE_EQ(*preview().height, 100);
}

TEST_F(ImageResizeBottomSheetTest, CancelCloseAndDragDownReturnNothing) {
  struct Case {
    std::string name;
    std::function<void()> leave;
  };
  const std::vector<Case> cases = {
      {"cancel", [&] { tester.tap(button("sheet_content_edition_image_resize_cancel")); }},
      {"close", [&] { tester.tap(find::byType<SheetContentEditionCraftBottomSheetCloseButton>()); }},
      {"drag down", [&] { tester.fling(find::byType<SheetContentEditionCraftBottomSheetHeader>(), {0, 600}, 2000); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = open(1.5, 280);
    // The slider is moved first, so that a changed width is there to be dropped; otherwise a sheet
    // that returned its current size could go unnoticed.
    tester.slide(find::byType<tk::Slider>(), 120);
    c.leave();
    tester.pumpAndSettle();
    // Leaving must complete the future with no size. One left pending would keep the caller
    // waiting.
    ASSERT_TRUE(result.isDone());
    EXPECT_FALSE(result.get().has_value());
  }
}

}  // namespace quorvel::image_resize_bottom_sheet_test

// The crop sheet: loading, the initial rectangle, drags, confirming on a
// worker, the ways to close it, and a failed cut.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/bottom_sheets/sheet_content_edition_image_crop_bottom_sheet.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/bottom_sheets/sheet_content_edition_image_crop_viewport.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_craft_bottom_sheet.hpp"
#include "app/lib/domains/shared/ui/components/buttons/classic_button.hpp"
#include "app/lib/domains/shared/ui/components/containers/custom_banner.hpp"
#include "app/test/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/bottom_sheets/image_crop_test_pictures.hpp"
#include "app/test/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/bottom_sheets/image_sheet_test_fixture.hpp"
#include "toolkit/async/completer.hpp"
#include "toolkit/nav/modal_routes.hpp"
#include "toolkit/nav/navigator.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/progress.hpp"

namespace quorvel::image_crop_bottom_sheet_test {

namespace find = tk::find;
using Result = SheetContentEditionImageCropResult;
using Layout = SheetContentEditionImageCropLayout;
using Rect = SheetContentEditionImageCropRect;
using Corner = SheetContentEditionImageCropCorner;
using CutResult = tl::expected<Result, std::string>;

// Opens the sheet in one of two ways: open goes through the show function and its own cut,
// openWithCutter puts in a cut whose outcome the test controls. Both return the future of the
// sheet's result, which stays pending while the sheet is up.
class ImageCropBottomSheetTest : public testing::ImageSheetTest {
 protected:
  // The key is the text of the confirm button, so a test taps the button with the key it passed.
  // The picture may still be loading on return; call waitForCropArea before touching the
  // rectangle.
  tk::Future<std::optional<Result>> open(std::vector<std::uint8_t> bytes,
                                         std::string key = "sheet_content_edition_image_crop_insert") {
    auto result = showSheetContentEditionImageCropBottomSheet(*home, std::move(bytes), std::move(key));
    tester.pumpAndSettle();
    return result;
  }

  // The sheet as the show function places it, with the cut given.
  tk::Future<std::optional<Result>> openWithCutter(SheetContentEditionImageCropBottomSheet::Cutter cutter) {
    // Shared, so the builder can run again without copying the picture, and the bytes live as long
    // as the route holds the builder.
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(testing::makeTestJpeg(900, 600));
    auto result = tk::showModalBottomSheet<Result>(
        *home, {.builder = [bytes, cutter](tk::BuildContext&) -> tk::WidgetPtr {
                  return SheetContentEditionImageCropBottomSheet(bytes, "sheet_content_edition_image_crop_apply", cutter);
                },
                .useRootNavigator = true,
                .isScrollControlled = true,
                .enableDrag = false});
    tester.pumpAndSettle();
    return result;
  }

  // Lets the workers answer, pumping the frames their answers ask for, until `done`.
  void pumpUntil(const std::function<bool()>& done) {
    // Each round settles the frames, then runs the loop until a worker's answer schedules a frame
    // or makes the condition true. The limit of 20 rounds turns an answer that never helps into a
    // failed expectation instead of an endless loop.
    for (int i = 0; i < 20 && !done(); ++i) {
      tester.pumpAndSettle();
      if (done()) break;
      tester.loop().runUntil([&] { return tester.binding().scheduler().hasScheduledFrame() || done(); });
    }
    tester.pumpAndSettle();
    EXPECT_TRUE(done());
  }
  void waitForCropArea() {
    pumpUntil([&] { return tester.any(find::byType<SheetContentEditionImageCropViewport>()); });
    tester.pump();  // the initial rectangle is set after the first frame
  }

  // Taken from the options the sheet hands to its viewport, so it shows the sheet's current state
  // as of the last pump. It needs the viewport in the tree.
  Rect cropRect() {
    return tester.widget<SheetContentEditionImageCropViewport>(find::byType<SheetContentEditionImageCropViewport>())
        .options()
        .cropRect;
  }
  // Computed afresh from the overlay's real size, which spares the tests any fixed screen
  // positions. It holds for the 900 × 600 picture alone.
  Rect displayRect() {
    return Layout::computeDisplayRect({900, 600}, tester.sizeOf(find::byType<SheetContentEditionImageCropOverlay>()));
  }
  std::vector<std::string> banners() {
    std::vector<std::string> texts;
    for (auto* element : tester.findAll(find::byType<CustomBanner>())) {
      texts.push_back(static_cast<const CustomBanner&>(element->widget()).options().text);
    }
    return texts;
  }
  bool sheetShown() { return tester.any(find::byType<SheetContentEditionImageCropBottomSheet>()); }
};

// Runs the real cut from end to end. The inset is 8 % on each side, so 84 % is left: 900 × 0.84 =
// 756 and 600 × 0.84 = 504. The expected height follows from the width of 280: 280 × 504 / 756 =
// 186.67, rounded to 187.
TEST_F(ImageCropBottomSheetTest, ConfirmingAtOnceCutsTheInitialRectangleAndReturnsIt) {
  auto result = open(testing::makeTestJpeg(900, 600), "sheet_content_edition_image_crop_apply");
  waitForCropArea();
  EXPECT_EQ(cropRect(), Layout::initialCropRect(displayRect()));
  // Viewport and overlay must be given the same rectangle, or the frame drawn would differ from
  // the part that is cut.
  EXPECT_EQ(tester.widget<SheetContentEditionImageCropOverlay>(find::byType<SheetContentEditionImageCropOverlay>())
                .cropRect(),
            cropRect());

  tester.tap(button("sheet_content_edition_image_crop_apply"));
  pumpUntil([&] { return result.isDone(); });
  tester.pumpAndSettle();
  ASSERT_TRUE(result.get().has_value());
  // 84 % of 900 × 600 is 756 × 504, shown 280 × 187.
  EXPECT_EQ(result.get()->expectedSize, (SheetContentImageExpectedSize{280, 187}));
  // The size of the decoded bytes shows that the cut is made in picture pixels and not in the
  // smaller units of the screen.
  const auto cut = testing::decodeTestJpeg(result.get()->bytes);
  EXPECT_EQ(cut.width, 756);
  EXPECT_EQ(cut.height, 504);
  EXPECT_FALSE(sheetShown());
}

TEST_F(ImageCropBottomSheetTest, DragsResizeAndMoveTheRectangleInsideThePicture) {
  auto result = open(testing::makeTestJpeg(900, 600));
  waitForCropArea();
  const auto display = displayRect();
  const auto initial = cropRect();

  const auto bottomRight = find::byWidgetPredicate(
      [](const tk::Widget& w) {
        const auto* h = dynamic_cast<const SheetContentEditionImageCropHandle*>(&w);
        return h != nullptr && h->corner() == Corner::bottomRight;
      },
      "bottom-right handle");
  // Far more than the rectangle's size, so the drag runs into the minimum: the right and bottom
  // edges stop 48 from the left and top ones, which stay.
  tester.drag(bottomRight, {-1000, -1000});
  tester.pump();
  EXPECT_EQ(cropRect(), (Rect{initial.left, initial.top, initial.left + 48, initial.top + 48}));

  // A drag inside the rectangle moves it; past the left edge it stops flush.
  const auto overlay = find::byType<SheetContentEditionImageCropOverlay>();
  // Starts 24 in from the top left, the middle of the 48 × 48 square, so that the drag moves the
  // rectangle.
  tester.drag(overlay, {-1000, 0}, tk::Offset{initial.left + 24, initial.top + 24});
  tester.pump();
  EXPECT_EQ(cropRect(), (Rect{display.left, initial.top, display.left + 48, initial.top + 48}));

  tester.tap(button("sheet_content_edition_image_crop_insert"));
  pumpUntil([&] { return result.isDone(); });
  ASSERT_TRUE(result.get().has_value());
  // A square at the picture's left edge.
  EXPECT_EQ(result.get()->expectedSize, (SheetContentImageExpectedSize{280, 280}));
  // The test picture's red rises from 0 to 255 along x. A narrow cut at the left edge therefore
  // has a low mean, while one around the middle would come out near 128.
  EXPECT_LT(testing::decodeTestJpeg(result.get()->bytes).meanRed, 30);
}

TEST_F(ImageCropBottomSheetTest, TheContentHeightLeavesRoomForTheFrameAndTheInset) {
  struct Case {
    double available, inset, expected;
  };
  // The height is what is available less 152 and the inset, but at least 160. With 600 and an
  // inset of 34 that is 414; with 250 it would be 64 and with 120 it would be -32, so both are
  // raised to 160.
  const std::vector<Case> cases = {
      {std::numeric_limits<double>::infinity(), 0, 844 * 0.9 - 152},  // unbounded: 90 % of the screen
      {600, 34, 600 - 152 - 34},
      {250, 34, 160},  // never under 160
      {120, 0, 160},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(sheetContentEditionImageSheetContentHeight(c.available, 844, c.inset), c.expected);
  }
  // On a phone the buttons end where the frame's padding starts, below the 10 % top space.
  for (const double inset : {0.0, 34.0}) {
    SCOPED_TRACE(inset);
    tester.setSafeArea(tk::EdgeInsets::only(0, 0, 0, inset));
    auto result = open(testing::makeTestJpeg(900, 600));
    waitForCropArea();
    const auto confirm = tester.rectOf(button("sheet_content_edition_image_crop_insert"));
    // With no inset the button ends at 816, with an inset of 34 at 782: the whole inset is passed
    // on to the button's position.
    EXPECT_DOUBLE_EQ(confirm.bottom(), 844 - 4 - inset - 24);
    // 84.4 is 10 % of the 844 high screen.
    EXPECT_GE(tester.rectOf(find::byType<SheetContentEditionCraftBottomSheetHeader>()).top, 84.4);
    // Closes this pass's sheet, so the next one finds a single confirm button.
    tester.tap(button("sheet_content_edition_image_crop_cancel"));
    tester.pumpAndSettle();
  }
}

TEST_F(ImageCropBottomSheetTest, EveryOtherWayOutReturnsNothing) {
  struct Case {
    std::string name;
    std::function<void()> leave;
  };
  // The barrier tap lands at y 20, in the space left free above the sheet, at the middle of the
  // 390 wide page.
  const std::vector<Case> cases = {
      {"cancel", [&] { tester.tap(button("sheet_content_edition_image_crop_cancel")); }},
      {"close", [&] { tester.tap(find::byType<SheetContentEditionCraftBottomSheetCloseButton>()); }},
      {"barrier", [&] { tester.tapAt({195, 20}); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = open(testing::makeTestJpeg(900, 600));
    waitForCropArea();
    c.leave();
    tester.pumpAndSettle();
    // Leaving completes the future with an empty optional; a caller waiting for the result is not
    // left hanging.
    ASSERT_TRUE(result.isDone());
    EXPECT_FALSE(result.get().has_value());
    EXPECT_FALSE(sheetShown());
  }
}

// The drag starts on the header, away from the crop area, so it can't be taken for a move of the
// rectangle.
TEST_F(ImageCropBottomSheetTest, ADragDownDoesNotCloseIt) {
  auto result = open(testing::makeTestJpeg(900, 600));
  waitForCropArea();
  tester.drag(find::byType<SheetContentEditionCraftBottomSheetHeader>(), {0, 500});
  tester.pumpAndSettle();
  EXPECT_TRUE(sheetShown());
  EXPECT_FALSE(result.isDone());
}

// The spinner stands where the crop area would be, so waitForCropArea is of no use here.
TEST_F(ImageCropBottomSheetTest, BytesThatAreNoPictureKeepTheSpinnerAndTheCloseButtonWorks) {
  auto result = open({'n', 'o', 'p', 'e'});
  // The condition is never true, so it can't stop the loop before the answer is in.
  tester.loop().runUntil([] { return false; });  // the header read has answered
  tester.pump();
  EXPECT_TRUE(tester.any(find::byType<tk::CircularProgressIndicator>()));
  tester.tap(find::byType<SheetContentEditionCraftBottomSheetCloseButton>());
  tester.pumpAndSettle();
  ASSERT_TRUE(result.isDone());
  EXPECT_FALSE(result.get().has_value());
}

TEST_F(ImageCropBottomSheetTest, WhileCuttingOnlyTheBarrierClosesAndALateCutReturnsNothing) {
  // Keeps the cut pending until the test completes it, which holds the sheet in its loading state
  // for as long as the checks need.
  tk::Completer<CutResult> cut;
  int cuts = 0;
  auto result = openWithCutter([&](Rect, std::vector<std::uint8_t>) {
    ++cuts;
    return cut.future();
  });
  waitForCropArea();
  tester.tap(button("sheet_content_edition_image_crop_apply"));
  // One frame is enough to show the loading state, as the cut is still pending.
  tester.pump();
  EXPECT_TRUE(buttonOptions("sheet_content_edition_image_crop_apply").isLoading);
  EXPECT_FALSE(buttonOptions("sheet_content_edition_image_crop_cancel").isEnabled);
  // The close button still gives its impact but does nothing; a second confirm starts nothing.
  tester.tap(find::byType<SheetContentEditionCraftBottomSheetCloseButton>());
  tester.tap(button("sheet_content_edition_image_crop_apply"));
  tester.pumpAndSettle();
  EXPECT_TRUE(sheetShown());
  // Two taps on confirm, one cut: the second tap came while the first cut was running.
  EXPECT_EQ(cuts, 1);
  EXPECT_THAT(tester.haptics(), ::testing::Contains("lightImpact"));

  tester.tapAt({195, 20});
  tester.pumpAndSettle();
  ASSERT_TRUE(result.isDone());
  EXPECT_FALSE(result.get().has_value());
  // The cut ending afterwards pops nothing: the page below stays.
  cut.complete(CutResult(Result{{1, 2, 3}, {280, 210}}));
  tester.pumpAndSettle();
  EXPECT_NE(home, nullptr);
  EXPECT_TRUE(tester.any(find::byType<tk::Navigator>()));
  // The late answer reaches a sheet that is gone, and it must not throw there either.
  EXPECT_EQ(tester.takeException(), nullptr);
}

TEST_F(ImageCropBottomSheetTest, AFailedCutShowsTheErrorBannerAndTheSheetStaysUsable) {
  struct Case {
    std::string name;
    std::function<tk::Future<CutResult>()> cut;
  };
  // A cut can fail in two ways: the future delivers an error value, or the future itself fails.
  // The sheet has to handle both, and alike.
  const std::vector<Case> cases = {
      {"an error result",
       [] { return tk::Future<CutResult>::value(tl::unexpected(std::string("Unable to decode image for cropping."))); }},
      {"a worker that threw", [] { return tk::Future<CutResult>::error(std::runtime_error("out of memory")); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = openWithCutter([&](Rect, std::vector<std::uint8_t>) { return c.cut(); });
    waitForCropArea();
    tester.tap(button("sheet_content_edition_image_crop_apply"));
    tester.pumpAndSettle();
    // Exactly one banner, with the general message key and not the error's own text. The match is
    // exact, so a banner left from the case before would fail it.
    EXPECT_THAT(banners(), ::testing::ElementsAre("sheet_edition_view_save_error_message"));
    EXPECT_TRUE(sheetShown());
    // A failure does not complete the result: the sheet waits for another confirm or a cancel, and
    // so both buttons must be usable again.
    EXPECT_FALSE(result.isDone());
    EXPECT_FALSE(buttonOptions("sheet_content_edition_image_crop_apply").isLoading);
    EXPECT_TRUE(buttonOptions("sheet_content_edition_image_crop_cancel").isEnabled);
    // Nothing reached the handler of uncaught errors.
    EXPECT_EQ(tester.takeException(), nullptr);

    tester.tap(button("sheet_content_edition_image_crop_cancel"));
    tester.pumpAndSettle();
    ASSERT_TRUE(result.isDone());
    EXPECT_FALSE(result.get().has_value());
    tester.pump(std::chrono::seconds(5));  // the banner goes
    tester.pumpAndSettle();
  }
}

}  // namespace quorvel::image_crop_bottom_sheet_test

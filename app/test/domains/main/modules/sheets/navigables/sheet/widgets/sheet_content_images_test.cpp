// Content images: display sizes, editor sizes, ratios from addresses and
// bytes, and the storage image that waits for its signed address.
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_sheet_image_url_resolver.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_image_display_dimensions.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_image_fade_in.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_image_size.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_storage_network_image.hpp"
#include "app/test/domains/main/modules/sheets/navigables/sheet/sheet_view_fixture.hpp"
#include "toolkit/ui/widgets/implicit_animations.hpp"

namespace quorvel::sheet_content_images_test {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Answer = platform::testing::FakeHttpClient::Answer;
namespace find = tk::find;

// A 4 × 2 PNG.
const std::vector<std::uint8_t> kPng4x2{
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x04, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x7f, 0xa8, 0x7d, 0x63, 0x00, 0x00, 0x00, 0x12, 0x49,
    0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x19, 0x33, 0xa0, 0x0b, 0x00, 0x00, 0x0f, 0x21,
    0x0f, 0xf1, 0x04, 0x37, 0xc6, 0x9f, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// Arguments go height first, then width, then the room available. With both sizes above zero, the
// ratio is kept: 2000 by 1000 in a 634 column is 634 by 317. Otherwise the ratio is 4/3: 600 wide
// with height 0 becomes 600 by 450. Widths stay between 80 and the maximum, so 40 by 20 grows to
// 80 by 40, and a width of 0 also ends at 80, with height 60.
TEST(SheetContentImageSizes, DisplayDimensionsKeepTheKnownRatioWithinTheColumn) {
  struct Case {
    const char* name;
    std::optional<double> height;
    std::optional<double> width;
    double maximum;
    SheetContentImageDisplayDimensions expected;
  };
  const double column = 674 - 40;
  for (const auto& c : {Case{"noWidth", std::nullopt, std::nullopt, column, {280, 210}},
                        Case{"narrowColumn", std::nullopt, std::nullopt, 200, {200, 150}},
                        Case{"tiny", 20, 40, column, {80, 40}},
                        Case{"wide", 1000, 2000, column, {634, 317}},
                        Case{"noHeight", 0, 600, column, {600, 450}},
                        Case{"widthZero", 300, 0, column, {80, 60}}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sheetContentImageResolveDisplayDimensions(c.height, c.width, c.maximum), c.expected);
  }
}

// The numbers are picked to land on halves that rounding to even would treat differently: 281 / 2
// = 140.5 must give 141 and a width of 280.5 must give 281. That width at 3:1 makes a height of
// 93.5, hence 94.
TEST(SheetContentImageSizes, EditorSizesRoundHalvesAwayFromZero) {
  struct Case {
    const char* name;
    SheetContentImageExpectedSize expected;
    double displayWidth;
    SheetContentImageExpectedSize result;
  };
  // A zero on either side makes the ratio unusable, so the height falls back to 4/3 of the display
  // width: 280 / (4/3) = 210.
  for (const auto& c : {Case{"widthZero", {0, 150}, 280, {280, 210}}, Case{"ratio", {300, 150}, 280, {280, 140}},
                        Case{"heightZero", {300, 0}, 280, {280, 210}}, Case{"half", {3, 1}, 280.5, {281, 94}}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sheetContentImageDisplayExpectedSize(c.expected, c.displayWidth), c.result);
  }
  // With no display width passed, the result is 280 wide.
  EXPECT_EQ(sheetContentImageDisplayExpectedSize({300, 150}), (SheetContentImageExpectedSize{280, 140}));
  EXPECT_EQ(sheetContentImageExpectedSizeForImageAspect(280, 0), (SheetContentImageExpectedSize{280, 210}));
  // A zero aspect falls back to 4/3, while a zero width gives an empty size whatever the aspect
  // is.
  EXPECT_EQ(sheetContentImageExpectedSizeForImageAspect(0, 2), (SheetContentImageExpectedSize{0, 0}));
  EXPECT_EQ(sheetContentImageExpectedSizeForImageAspect(281, 2), (SheetContentImageExpectedSize{281, 141}));
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class SheetContentImagesTest : public testing::SheetViewFixture {};

TEST_F(SheetContentImagesTest, TheRatioComesFromADownloadedImageAndNothingOnAnyFailure) {
  struct Case {
    const char* name;
    Answer answer;
    std::optional<double> ratio;
  };
  // The PNG is copied by its iterators because it holds zero bytes, at which a C string would end.
  // Its width of 4 over its height of 2 gives the expected 2.0. The other rows cover a bad status,
  // a body that is no image and a failed connection; all three must end as an empty value, not as
  // an error.
  for (const auto& c : {Case{"png", Answer::text(200, std::string(kPng4x2.begin(), kPng4x2.end()), "image/png"), 2.0},
                        Case{"notFound", Answer::text(404, "missing"), std::nullopt},
                        Case{"notAnImage", Answer::text(200, "<html></html>", "text/html"), std::nullopt},
                        Case{"network", Answer::fail(platform::HttpError(platform::HttpError::Kind::connection, "down")), std::nullopt}}) {
    SCOPED_TRACE(c.name);
    // The answer is queued before the request starts, one per case, so each pass consumes its own.
    http->enqueue(c.answer);
    auto ratio = sheetContentImageWidthOverHeightFromUrl(http, "https://cdn.example/a.png");
    tester.loop().runUntil([&] { return ratio.isDone(); });
    // Being done is asserted before the value is read, so a future that is still pending ends the
    // test here.
    ASSERT_TRUE(ratio.isDone());
    EXPECT_EQ(ratio.get(), c.ratio);
    EXPECT_EQ(http->lastRequest().method, "GET");
  }
}

TEST_F(SheetContentImagesTest, UndecodableBytesPassTheirErrorOn) {
  // Three bytes are shorter than the eight-byte PNG signature, so no size can be read from them.
  auto decoded = sheetContentImageWidthOverHeightFromBytes({1, 2, 3});
  tester.loop().runUntil([&] { return decoded.isDone(); });
  ASSERT_TRUE(decoded.isDone());
  EXPECT_FALSE(decoded.get().has_value());
}

TEST_F(SheetContentImagesTest, AWebAddressShowsAtOnceWithoutFetchOrPlaceholder) {
  auto resolver = std::make_shared<SheetContentSheetImageUrlResolver>(sheets);
  // Both builders record their calls, so the test can tell which one ran and with what address.
  std::vector<std::string> built;
  int placeholders = 0;
  tester.pumpWidget(testing::themedTestApp(
      tk::ThemeMode::light,
      SheetContentStorageNetworkImage(
          resolver, "https://cdn.example/a.png",
          [&](tk::BuildContext&, const std::string& address) {
            built.push_back(address);
            return tk::WidgetPtr(tk::Text("image"));
          },
          [&](tk::BuildContext&) {
            ++placeholders;
            return tk::WidgetPtr(tk::Text("placeholder"));
          })));
  tester.idle();
  EXPECT_FALSE(built.empty());
  // The image builder may run more than once. The first call matters: it must already carry the
  // address exactly as given, with no placeholder frame before it and no request made to resolve
  // it.
  EXPECT_EQ(built.front(), "https://cdn.example/a.png");
  EXPECT_EQ(placeholders, 0);
  EXPECT_THAT(http->requests(), IsEmpty());
}

TEST_F(SheetContentImagesTest, TheFadeInShowsItsChildAtFullOpacityAtOnce) {
  tester.pumpWidget(testing::themedTestApp(tk::ThemeMode::light, SheetContentImageFadeIn(tk::Text("image"))));
  // Read right after the first pump, with no time advanced, so the target is already 1 on the
  // first frame rather than reached later.
  const auto& fade = tester.widget<tk::AnimatedOpacity>(find::byType<tk::AnimatedOpacity>());
  EXPECT_EQ(fade.target(), 1);
  EXPECT_EQ(fade.animation().duration, std::chrono::milliseconds(350));
}

}  // namespace quorvel::sheet_content_images_test

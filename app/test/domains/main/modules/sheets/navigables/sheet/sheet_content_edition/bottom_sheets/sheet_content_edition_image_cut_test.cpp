// The cut of a picture to JPEG: the box in pixels, the compression of wide
// cuts, upright photos and undecodable bytes; and the crop result's size.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/bottom_sheets/sheet_content_edition_image_crop_result.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/bottom_sheets/sheet_content_edition_image_cut.hpp"
#include "app/test/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/bottom_sheets/image_crop_test_pictures.hpp"
#include "toolkit/async/clock.hpp"
#include "toolkit/async/event_loop.hpp"

namespace quorvel::image_cut_test {

using Rect = SheetContentEditionImageCropRect;

// Builds gradient JPEGs, cuts boxes out of them and decodes the result, so that size, colour and
// orientation are judged on the real output and not only on what the cut reports. The expected
// boxes are in pixels of the upright picture, after any orientation tag has been applied. Most
// tests call the synchronous cut directly; the last one goes through the asynchronous crop, which
// needs an event loop to finish. Failures come back as a value holding an error text, so each test
// checks for a value before reading one.
struct Picture {
  int width, height;
  std::optional<int> orientation = std::nullopt;
};

// Made once: a 12-MP picture takes a while to encode.
const std::vector<std::uint8_t>& jpegOf(const Picture& picture) {
  // Orientation 0 in the key stands for no orientation. The map is static, so tests that run later
  // in the same process reuse its pictures, and a returned reference stays valid because inserting
  // into a std::map does not move its elements.
  static std::map<std::tuple<int, int, int>, std::vector<std::uint8_t>> made;
  const auto key = std::make_tuple(picture.width, picture.height, picture.orientation.value_or(0));
  auto found = made.find(key);
  if (found == made.end()) {
    found = made.emplace(key, testing::makeTestJpeg(picture.width, picture.height, picture.orientation)).first;
  }
  return found->second;
}

// The longer side does not decide the final size: 3360 × 2520 is scaled by 1080 / 2520, which
// gives 1440 × 1080, so the shorter side lands on 1080.
TEST(ImageCutTest, CutsTheBoxAndCompressesOnlyCutsWiderThan1080) {
  struct Case {
    std::string name;
    Picture picture;
    Rect rect;
    bool recompressed;
    int width, height;  // of the JPEG out
  };
  // In the fractions row the size is rounded, not the edges: 110.6 - 10.4 = 100.2 gives 100 and
  // 80.2 - 20.6 = 59.6 gives 60, while rounded edges would give 101 × 59. In the row beyond the
  // picture, x is limited to 0–900 and y to 550–600, hence 900 × 50. A box wholly outside still
  // yields one pixel of width, not an error.
  const std::vector<Case> cases = {
      {"900 × 600 whole: kept as cut", {900, 600}, {0, 0, 900, 600}, false, 900, 600},
      {"the 3360-wide centre of a 12-MP photo: down to 1080 high", {4000, 3000}, {320, 240, 3680, 2760}, true, 1440,
       1080},
      {"1080 wide exactly: kept", {2000, 1000}, {0, 0, 1080, 500}, false, 1080, 500},
      {"fractions rounded", {900, 600}, {10.4, 20.6, 110.6, 80.2}, false, 100, 60},
      {"beyond the picture: kept inside", {900, 600}, {-50, 550, 2000, 9000}, false, 900, 50},
      {"a line past the right edge: one pixel", {900, 600}, {950, 0, 960, 600}, false, 1, 600},
      // Stored 900 × 600 but taken sideways: cut from the upright 600 × 900.
      {"a sideways photo is cut upright", {900, 600, 6}, {0, 0, 600, 900}, false, 600, 900},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto& source = jpegOf(c.picture);
    const auto cut = sheetContentEditionCutImage(c.rect, source);
    ASSERT_TRUE(cut.has_value()) << cut.error();
    EXPECT_EQ(cut->recompressed, c.recompressed);
    EXPECT_EQ(cut->pixelWidth, c.width);
    EXPECT_EQ(cut->pixelHeight, c.height);
    // The reported size could be right while the bytes are not, so the JPEG is decoded and
    // measured too.
    const auto decoded = testing::decodeTestJpeg(cut->bytes);
    EXPECT_EQ(decoded.width, c.width);
    EXPECT_EQ(decoded.height, c.height);
    // The pixels are already turned upright. A tag left in the output would make a viewer turn
    // them a second time.
    EXPECT_FALSE(decoded.hasOrientation);
    // A recompressed cut keeps at least 1080 on its shorter side; for the others the bound only
    // says that the picture is not empty.
    EXPECT_GE(std::min(decoded.width, decoded.height), c.recompressed ? 1080 : 1);
  }
}

TEST(ImageCutTest, TheCutComesFromWhereTheBoxIs) {
  // Red grows from left to right: a cut at the right end is redder than one at the left.
  const auto source = testing::makeTestJpeg(900, 600);
  // Both boxes are 100 × 600, so only their place can make the mean red differ. The bounds mirror
  // each other on the 0–255 scale: 30 from the bottom and 30 from the top.
  const auto left = sheetContentEditionCutImage({0, 0, 100, 600}, source);
  const auto right = sheetContentEditionCutImage({800, 0, 900, 600}, source);
  ASSERT_TRUE(left && right);
  EXPECT_LT(testing::decodeTestJpeg(left->bytes).meanRed, 30);
  EXPECT_GT(testing::decodeTestJpeg(right->bytes).meanRed, 225);
}

TEST(ImageCutTest, EveryOrientationIsCutWhereTheUprightPictureShowsTheBox) {
  // Red grows along the stored width and green along its height, so a box
  // taken from the wrong place or turned the wrong way reads very differently.
  const Rect box{30, 20, 130, 100};
  for (int orientation = 1; orientation <= 8; ++orientation) {
    SCOPED_TRACE(orientation);
    const auto source = testing::makeTestJpeg(300, 200, orientation);
    // libvips turns the picture upright on its own here, which gives a reference that does not
    // depend on the code under test.
    const auto upright = vips::VImage::new_from_buffer(source.data(), source.size(), "").autorot();
    // extract_area takes left, top, width and height, whereas the box holds edges: 130 - 30 = 100
    // and 100 - 20 = 80.
    const auto expected = upright.extract_area(30, 20, 100, 80);
    const auto cut = sheetContentEditionCutImage(box, source);
    ASSERT_TRUE(cut.has_value()) << cut.error();
    EXPECT_EQ(cut->pixelWidth, 100);
    EXPECT_EQ(cut->pixelHeight, 80);
    // The cut has been through JPEG once more than the reference, so the pixels are compared with
    // a small tolerance instead of exactly.
    EXPECT_LT(testing::meanDifference(cut->bytes, expected), 4);
  }
}

TEST(ImageCutTest, BytesThatAreNoPictureFailWithTheDecodeError) {
  // Empty input is a case of its own, next to bytes that are present but hold no picture.
  const std::vector<std::vector<std::uint8_t>> inputs = {{}, {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'g'}};
  for (const auto& bytes : inputs) {
    const auto cut = sheetContentEditionCutImage({0, 0, 10, 10}, bytes);
    ASSERT_FALSE(cut.has_value());
    EXPECT_EQ(cut.error(), "Unable to decode image for cropping.");
    EXPECT_FALSE(sheetContentEditionImagePixelSize(bytes).has_value());
  }
  EXPECT_FALSE(sheetContentEditionCompressBytes(inputs[1]).has_value());
}

TEST(ImageCutTest, ThePixelSizeIsTheUprightOne) {
  EXPECT_EQ(sheetContentEditionImagePixelSize(testing::makeTestJpeg(900, 600)), (tk::Size{900, 600}));
  // Orientation 8 is a quarter turn, so the stored 900 × 600 reads as 600 × 900.
  EXPECT_EQ(sheetContentEditionImagePixelSize(testing::makeTestJpeg(900, 600, 8)), (tk::Size{600, 900}));
}

TEST(ImageCutTest, TheCropResultIsShown280WideWithTheCutsProportions) {
  tk::FakeClock clock;
  tk::EventLoop loop(clock);
  struct Case {
    std::string name;
    Picture picture;
    Rect rect;
    SheetContentImageExpectedSize expected;
  };
  // The height is 280 × cut height / cut width, rounded: 280 × 600 / 900 = 186.67 gives 187, and
  // 280 × 2520 / 3360 = 210. Scaling the second cut to 1440 × 1080 leaves its proportions, and so
  // the 210, unchanged.
  const std::vector<Case> cases = {
      {"900 × 600", {900, 600}, {0, 0, 900, 600}, {280, 187}},
      {"the recompressed 3360 × 2520", {4000, 3000}, {320, 240, 3680, 2760}, {280, 210}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto future = sheetContentEditionCropImageBytes(c.rect, jpegOf(c.picture));
    // The result arrives through the loop, so it has to be run until the future is done; get()
    // comes after that.
    ASSERT_TRUE(loop.runUntil([&] { return future.isDone(); }));
    const auto& result = future.get();
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(result->expectedSize, c.expected);
    EXPECT_GT(result->bytes.size(), 0U);
  }
  // Undecodable bytes must still complete the future, with the same error text as the synchronous
  // cut, or the caller would wait for ever.
  auto failed = sheetContentEditionCropImageBytes({0, 0, 1, 1}, {1, 2, 3});
  ASSERT_TRUE(loop.runUntil([&] { return failed.isDone(); }));
  ASSERT_FALSE(failed.get().has_value());
  EXPECT_EQ(failed.get().error(), "Unable to decode image for cropping.");
}

}  // namespace quorvel::image_cut_test

/*
 * Checks how two images are judged equal, and how a golden file is written, compared and reported.
 * The first test works in memory on a pair with known differences. The second goes through the
 * file system in a fixed order, where each step needs the files left by the one before: missing
 * golden, update, match, mismatch.
 */
#include "toolkit/paint/image_compare.hpp"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "toolkit/paint/testing/golden.hpp"
#include "toolkit/testing/scoped_environment.hpp"

namespace tk {
namespace {

using tk::testing::ScopedEnvironment;

TEST(ImageCompareTest, ToleranceAndFractionDecide) {
  const RasterImage expected(10, 10, 0xFF336699);
  RasterImage actual = expected;
  actual.argb[5] = 0xFF33669C;   // blue off by 3
  actual.argb[17] = 0xFF306699;  // red off by 3

  // Default options allow no difference at all, so both altered pixels count.
  const ImageCompareResult strict = compareImages(actual, expected);
  EXPECT_FALSE(strict.matches);
  EXPECT_EQ(strict.differentPixels, 2u);
  EXPECT_EQ(strict.totalPixels, 100u);
  EXPECT_EQ(strict.maxChannelDelta, 3);
  EXPECT_EQ(strict.diff.argb[5], 0xFFFF0000);
  EXPECT_EQ(strict.diff.argb[17], 0xFFFF0000);
  EXPECT_NE(strict.diff.argb[0], 0xFFFF0000);
  EXPECT_EQ(strict.describe(), "2 of 100 pixels differ (largest channel difference 3)");

  // Both limits are inclusive: a difference of 3 passes a tolerance of 3, and 2 of 100 pixels pass
  // a fraction of 0.02.
  EXPECT_TRUE(compareImages(actual, expected, {.channelTolerance = 3}).matches);
  EXPECT_TRUE(compareImages(actual, expected, {.maxDifferentFraction = 0.02}).matches);
  EXPECT_FALSE(compareImages(actual, expected, {.maxDifferentFraction = 0.01}).matches);

  // A fraction of 1 would let all pixels differ, yet images of unequal size still don't match.
  const ImageCompareResult resized = compareImages(RasterImage(10, 9), expected, {.maxDifferentFraction = 1});
  EXPECT_FALSE(resized.matches);
  EXPECT_FALSE(resized.sameSize);
}

TEST(GoldenTest, UpdateWritesThenCompareMatchesAndAMismatchLeavesItsImages) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "tk_paint_golden_test";
  fs::remove_all(dir);
  // The nested directory does not exist yet, so the update has to create it.
  const fs::path golden = dir / "nested" / "swatch.png";
  const RasterImage image(4, 4, 0xFF00FF00);
  const fs::path outputs = fs::temp_directory_path() / "quorvel-goldens";
  // Left-overs of an earlier run would satisfy the reads at the end, so they go first.
  fs::remove(outputs / "swatch.actual.png");
  fs::remove(outputs / "swatch.diff.png");
  {
    const ScopedEnvironment unset("QUORVEL_UPDATE_GOLDENS", nullptr);
    // Inside namespace tk a bare testing:: means tk::testing; GoogleTest's own names need the
    // leading ::.
    const ::testing::AssertionResult missing = testing::matchesGolden(image, golden);
    EXPECT_FALSE(missing);
    EXPECT_NE(std::string(missing.message()).find("QUORVEL_UPDATE_GOLDENS=1"), std::string::npos);
  }
  {
    const ScopedEnvironment update("QUORVEL_UPDATE_GOLDENS", "1");
    EXPECT_TRUE(testing::matchesGolden(image, golden));
    EXPECT_TRUE(fs::exists(golden));
  }
  const ScopedEnvironment unset("QUORVEL_UPDATE_GOLDENS", nullptr);
  EXPECT_TRUE(testing::matchesGolden(image, golden));

  RasterImage changed = image;
  changed.argb[0] = 0xFFFF0000;
  const ::testing::AssertionResult mismatch = testing::matchesGolden(changed, golden);
  EXPECT_FALSE(mismatch);
  EXPECT_NE(std::string(mismatch.message()).find(outputs.string()), std::string::npos) << mismatch.message();
  EXPECT_NE(std::string(mismatch.message()).find("1 of 16 pixels differ"), std::string::npos);
  const auto actual = readPng(outputs / "swatch.actual.png");
  ASSERT_TRUE(actual);
  EXPECT_EQ(*actual, changed);
  const auto diff = readPng(outputs / "swatch.diff.png");
  ASSERT_TRUE(diff);
  EXPECT_EQ(diff->premultiplied(0, 0), 0xFFFF0000);
  // One pixel of 16 is 0.0625, below the 0.1 allowed here.
  EXPECT_TRUE(testing::matchesGolden(changed, golden, {.maxDifferentFraction = 0.1}));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tk

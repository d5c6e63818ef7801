/*
 * Decodes small files made by the fixture helpers and compares exact pixels, natural sizes or
 * error texts. Lossless formats are compared value by value, JPEG only by thresholds. Tables of
 * cases cover asset ratios, names and SVG sizes, and print the case that failed. The last test
 * runs the decoder on several threads at once, since it is meant for workers.
 */
#include "toolkit/image/image_decoder.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "toolkit/image/test/image_fixtures.hpp"

using ::testing::HasSubstr;

namespace {

using tk::test::fixtureBytes;
using tk::test::fixtureFile;
using tk::test::fixtureFill;
using tk::test::fixtureImage;
using tk::test::fixturePng;

// Shift 24 gives alpha, 16 red, 8 green and 0 blue; the cast keeps the low eight bits.
std::uint8_t channel(std::uint32_t argb, int shift) { return static_cast<std::uint8_t>(argb >> shift); }

TEST(ImageDecoder, PngBecomesPremultipliedArgbInCairoOrder) {
  // 3x2: half-transparent red, opaque green, transparent with colour left in it;
  // quarter-opaque blue, opaque white, and one that rounds (200 * 200 / 255 = 156.9).
  const auto png = fixturePng(3, 2,
                              {255, 0, 0, 128, 0, 255, 0, 255, 10, 20, 30, 0,  //
                               0, 0, 255, 64, 255, 255, 255, 255, 200, 100, 50, 200});
  auto decoded = tk::ImageDecoder().decode("icons/dot.png", png);
  ASSERT_TRUE(decoded) << decoded.error();
  const auto& image = **decoded;
  EXPECT_EQ(image.source, "icons/dot.png");
  EXPECT_EQ(image.pixelWidth, 3);
  EXPECT_EQ(image.pixelHeight, 2);
  EXPECT_EQ(image.naturalSize, (tk::Size{3, 2}));
  EXPECT_FALSE(image.isSvg());
  EXPECT_EQ(image.byteSize(), 6u * 4);
  // Half-transparent red: 255 * 128 / 255 = 128, hence 0x80 in both alpha and red. The transparent
  // pixel loses its leftover colour, and 200 at alpha 200 rounds to 157, 0x9D.
  EXPECT_EQ(image.argb, (std::vector<std::uint32_t>{0x80800000, 0xFF00FF00, 0x00000000,  //
                                                    0x40000040, 0xFFFFFFFF, 0xC89D4E27}));
}

TEST(ImageDecoder, GreyAndOpaqueFilesGetFullAlpha) {
  // A single grey band is spread over red, green and blue: 100 is 0x64.
  const auto grey = tk::ImageDecoder().decode("grey.png", fixtureFile(fixtureFill(2, 2, {100}), ".png"));
  ASSERT_TRUE(grey) << grey.error();
  EXPECT_EQ((*grey)->argb, std::vector<std::uint32_t>(4, 0xFF646464));

  const auto rgb = tk::ImageDecoder().decode("rgb.png", fixtureFile(fixtureFill(2, 1, {1, 2, 3}), ".png"));
  ASSERT_TRUE(rgb) << rgb.error();
  EXPECT_EQ((*rgb)->argb, std::vector<std::uint32_t>(2, 0xFF010203));
}

TEST(ImageDecoder, WebpAndFirstGifFrame) {
  // Lossless, so that the exact pixel comparison below holds.
  auto webp = tk::ImageDecoder().decode("a.webp", fixtureFile(fixtureFill(5, 3, {0, 0, 255, 255}), ".webp[lossless]"));
  ASSERT_TRUE(webp) << webp.error();
  EXPECT_EQ((*webp)->naturalSize, (tk::Size{5, 3}));
  EXPECT_EQ((*webp)->argb.front(), 0xFF0000FFu);

  // Two 4x3 frames, red then blue, stacked as vips keeps animations.
  auto frames = fixtureFill(4, 3, {255, 0, 0, 255}).join(fixtureFill(4, 3, {0, 0, 255, 255}), VIPS_DIRECTION_VERTICAL);
  // A vips image may be shared, so metadata is set on a copy of its own.
  frames = frames.copy();
  // Splits the 4x6 strip into two frames of height 3; without it the file would hold one tall
  // picture.
  frames.set("page-height", 3);
  auto gif = tk::ImageDecoder().decode("a.gif", fixtureFile(frames, ".gif"));
  ASSERT_TRUE(gif) << gif.error();
  EXPECT_EQ((*gif)->pixelWidth, 4);
  EXPECT_EQ((*gif)->pixelHeight, 3);
  // The last pixel tells the frames apart: it would be blue if the second frame had been decoded
  // too.
  EXPECT_EQ((*gif)->argb.back(), 0xFFFF0000u);
}

TEST(ImageDecoder, JpegIsTurnedUprightFromItsExifOrientation) {
  // 16x8, red left half and blue right half; orientation 6 means "rotate 90° clockwise to show".
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) pixels.insert(pixels.end(), x < 8 ? std::initializer_list<std::uint8_t>{255, 0, 0} : std::initializer_list<std::uint8_t>{0, 0, 255});
  }
  auto photo = fixtureImage(16, 8, 3, pixels).copy();
  photo.set("orientation", 6);
  auto decoded = tk::ImageDecoder().decode("photo.jpg", fixtureFile(photo, ".jpg[Q=95]"));
  ASSERT_TRUE(decoded) << decoded.error();
  const auto& image = **decoded;
  // The quarter turn swaps the sides, from 16x8 to 8x16.
  ASSERT_EQ(image.pixelWidth, 8);
  ASSERT_EQ(image.pixelHeight, 16);
  EXPECT_EQ(image.naturalSize, (tk::Size{8, 16}));
  // Row 2, column 4 of an image 8 wide. Rows 2 and 13 lie well away from the colour border at row
  // 8, where JPEG blurs the two halves.
  const auto top = image.argb[2 * 8 + 4];
  const auto bottom = image.argb[13 * 8 + 4];
  // JPEG is lossy even at quality 95, so the channels are only bounded, not matched.
  EXPECT_GT(channel(top, 16), 200);  // the left half is now on top
  EXPECT_LT(channel(top, 0), 60);
  EXPECT_GT(channel(bottom, 0), 200);
  EXPECT_LT(channel(bottom, 16), 60);
}

TEST(ImageDecoder, RatioOfTheAssetGivesTheNaturalSize) {
  const auto png = fixtureFile(fixtureFill(60, 30, {0, 0, 0, 255}), ".png");
  struct Case {
    std::string source;
    double callerRatio;
    tk::Size natural;
  };
  for (const auto& c : std::vector<Case>{{"logo.png", 1, {60, 30}},
                                         {"logo.png", 2, {30, 15}},
                                         {"icons/logo@2x.png", 1, {30, 15}},
                                         {"icons/logo@3x.png", 2, {20, 10}},  // the file name wins
                                         {"https://cdn.test/logo@2x.png?v=3", 1, {30, 15}}}) {
    auto decoded = tk::ImageDecoder().decode(c.source, png, c.callerRatio);
    ASSERT_TRUE(decoded) << c.source << ": " << decoded.error();
    EXPECT_EQ((*decoded)->naturalSize, c.natural) << c.source;
    // The ratio changes the natural size only; the stored pixels stay 60 wide.
    EXPECT_EQ((*decoded)->pixelWidth, 60) << c.source;
  }
  // The name carries no ratio, so the caller's 0 is used and refused before it can divide
  // anything.
  EXPECT_FALSE(tk::ImageDecoder().decode("logo.png", png, 0));
}

TEST(ImageDecoder, RatioFromName) {
  struct Case {
    const char* source;
    std::optional<double> ratio;
  };
  // The refused names each stop at a different step: "dir@3x/a.png" has its ratio in the folder,
  // "me@home" does not end in x, "a@x" has no number and "a@0x" is not above zero.
  for (const auto& c : std::vector<Case>{{"a@2x.png", 2},
                                         {"dir@3x/a.png", std::nullopt},
                                         {"a@1.5x.jpg", 1.5},
                                         {"a@3x", 3},
                                         {"me@home.png", std::nullopt},
                                         {"a@x.png", std::nullopt},
                                         {"a@0x.png", std::nullopt},
                                         {"https://h.test/a@2x.png#top", 2}}) {
    EXPECT_EQ(tk::ImageDecoder::ratioFromName(c.source), c.ratio) << c.source;
  }
}

TEST(ImageDecoder, SvgKeepsItsTextAndIntrinsicSize) {
  struct Case {
    std::string text;
    tk::Size natural;
  };
  const std::string ns = R"( xmlns="http://www.w3.org/2000/svg")";
  // The sizes follow from 96 dpi and the viewBox: 30pt is 30 * 96 / 72 = 40, width 48 with a 24x12
  // viewBox gives height 24, and height 50 with a percentage width gives 100. With neither size
  // nor viewBox the result is 300x150.
  for (const auto& c : std::vector<Case>{
           {"<svg" + ns + R"( width="40" height="20"/>)", {40, 20}},
           {"<svg" + ns + R"( width="30pt" height="1in"/>)", {40, 96}},
           {"<svg" + ns + R"( viewBox="0 0 24 12"/>)", {24, 12}},
           {"<svg" + ns + R"( width="48" viewBox="0 0 24 12"/>)", {48, 24}},
           {"<svg" + ns + R"( width="100%" height="50" viewBox="0 0 24 12"/>)", {100, 50}},
           {"\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<svg" + ns + R"( width="16px" height="8px"><rect width="4" height="4"/></svg>)",
            {16, 8}},
           {"  <svg" + ns + "/>", {300, 150}}}) {
    // The ratio of 3 must have no effect: SVG sizes are logical already.
    auto decoded = tk::ImageDecoder().decode("icon.svg", fixtureBytes(c.text), 3);
    ASSERT_TRUE(decoded) << c.text << ": " << decoded.error();
    EXPECT_EQ((*decoded)->naturalSize, c.natural) << c.text;
    // The text is kept whole, with its byte order mark or leading spaces.
    EXPECT_EQ((*decoded)->svg, c.text);
    EXPECT_TRUE((*decoded)->argb.empty());
  }
}

TEST(ImageDecoder, DamagedFilesAreErrorsNamingTheSource) {
  const auto png = fixturePng(8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 200));
  // Noise compresses badly, which makes the scan long enough for a cut at half the file to fall
  // inside it.
  const auto jpeg = fixtureFile(tk::test::fixtureNoise(128, 128), ".jpg");
  std::vector<std::uint8_t> noise(300);
  // A fixed formula instead of random numbers, so a failure can be repeated; the cast wraps the
  // values at 256.
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::uint8_t>(i * 37 + 11);
  // The inputs fail at different stages: the empty one before any sniffing, the eight bytes of
  // bare PNG signature in the raster path, and the last two in librsvg, because their first
  // characters select the SVG path.
  for (const auto& bytes : std::vector<std::vector<std::uint8_t>>{
           {},
           noise,
           {png.begin(), png.begin() + static_cast<long>(png.size() / 2)},
           {png.begin(), png.begin() + 8},
           {jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2)},  // cut in the middle of the scan
           fixtureBytes("<svg xmlns=\"http://www.w3.org/2000/svg\"><g></svg"),
           fixtureBytes("<?xml version=\"1.0\"?><svg"),
       }) {
    auto decoded = tk::ImageDecoder().decode("broken.img", bytes);
    ASSERT_FALSE(decoded) << bytes.size() << " bytes decoded";
    EXPECT_THAT(decoded.error(), HasSubstr("broken.img"));
  }
  // Readable, but not a format the toolkit shows.
  auto tiff = tk::ImageDecoder().decode("scan.tif", fixtureFile(fixtureFill(4, 4, {1, 2, 3}), ".tif"));
  ASSERT_FALSE(tiff);
  // vips does recognise TIFF, so this must be the refusal by the format list and not the "unknown
  // image format" error.
  EXPECT_THAT(tiff.error(), HasSubstr("unsupported image format"));
}

TEST(ImageDecoder, DecodesOnSeveralThreadsAtOnce) {
  const auto png = fixtureFile(fixtureFill(64, 64, {10, 20, 30, 255}), ".png");
  const auto svg = fixtureBytes(R"(<svg xmlns="http://www.w3.org/2000/svg" width="5" height="6"/>)");
  // One counter for each thread, sized before the threads start. Each thread writes only its own
  // element, so no lock is needed.
  std::vector<int> ok(8, 0);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < ok.size(); ++t) {
    // `t` is captured by value because the loop goes on changing it; the rest is shared by
    // reference and outlives the threads.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 10; ++i) {
        auto decoded = tk::ImageDecoder().decode("x", t % 2 ? svg : png);
        // Odd threads decode the SVG and even ones the PNG, so both libraries are busy together.
        // 0xFF0A141E is the opaque colour 10, 20, 30.
        if (decoded && (t % 2 ? (*decoded)->naturalSize == tk::Size{5, 6} : (*decoded)->argb[0] == 0xFF0A141E)) ++ok[t];
      }
    });
  }
  // The counters may be read only after all the threads have been joined.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(ok, std::vector<int>(8, 10));
}

}  // namespace

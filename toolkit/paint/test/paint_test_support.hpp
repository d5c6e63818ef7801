/*
 * Helpers for the rasterizer tests: they build display lists and images from short literals and
 * compare single pixels with a tolerance. PrintTo sits in the namespace of Color, where GoogleTest
 * finds it by argument-dependent lookup, and colorNear prints through it. The functions are
 * inline, so several test files can include them.
 */
#pragma once

#include <cstdlib>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "toolkit/paint/cairo_rasterizer.hpp"
#include "toolkit/paint/display_list.hpp"
#include "toolkit/paint/raster_image.hpp"

namespace tk {

// Readable colours in failure messages.
inline void PrintTo(const Color& c, std::ostream* os) {
  *os << "0x" << std::hex << std::uppercase << c.value << std::dec << std::nouppercase;
}

namespace paint_test {

inline constexpr Color red{0xFFFF0000};
inline constexpr Color green{0xFF00FF00};
inline constexpr Color blue{0xFF0000FF};
inline constexpr Color black{0xFF000000};
inline constexpr Color white{0xFFFFFFFF};
inline constexpr Color clear{0x00000000};

// Background and damage keep their defaults; a test that needs them sets them on the result.
inline DisplayList listOf(Size size, std::vector<DisplayItem> items, double ratio = 1) {
  DisplayList list;
  list.size = size;
  list.devicePixelRatio = ratio;
  list.items = std::move(items);
  return list;
}

// Each channel within `tolerance`; fully transparent pixels compare by alpha only.
inline ::testing::AssertionResult colorNear(Color actual, Color expected, int tolerance) {
  // The tolerance is inclusive: with 2, channels of 100 and 102 still match.
  auto off = [tolerance](int a, int b) { return std::abs(a - b) > tolerance; };
  // At zero alpha the colour channels carry no visible meaning, so they are ignored only if both
  // sides are transparent.
  const bool transparent = actual.alpha() == 0 && expected.alpha() == 0;
  if (off(actual.alpha(), expected.alpha()) ||
      (!transparent && (off(actual.red(), expected.red()) || off(actual.green(), expected.green()) ||
                        off(actual.blue(), expected.blue())))) {
    return ::testing::AssertionFailure() << ::testing::PrintToString(actual) << " is not within " << tolerance << " of "
                                         << ::testing::PrintToString(expected);
  }
  return ::testing::AssertionSuccess();
}

// The pixels go row by row, w * h of them. A natural size smaller than the pixel size makes a
// high-density image.
inline std::shared_ptr<const ImageData> pixelImage(int w, int h, std::vector<std::uint32_t> argb, Size natural) {
  auto image = std::make_shared<ImageData>();
  image->source = "test.png";
  image->pixelWidth = w;
  image->pixelHeight = h;
  image->naturalSize = natural;
  image->argb = std::move(argb);
  return image;
}

}  // namespace paint_test
}  // namespace tk

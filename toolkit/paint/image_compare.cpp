/*
 * Compares two images pixel by pixel, counts the differing ones while painting a diff picture,
 * then holds the count against the allowed fraction.
 */
#include "toolkit/paint/image_compare.hpp"

#include <algorithm>
#include <cstdlib>

namespace tk {

std::string ImageCompareResult::describe() const {
  if (!sameSize) return "the images differ in size";
  return std::to_string(differentPixels) + " of " + std::to_string(totalPixels) +
         " pixels differ (largest channel difference " + std::to_string(maxChannelDelta) + ")";
}

ImageCompareResult compareImages(const RasterImage& actual, const RasterImage& expected,
                                 const ImageCompareOptions& options) {
  ImageCompareResult result;
  result.totalPixels = expected.argb.size();
  // The buffer lengths are checked too, so the loop can index both images with one counter.
  result.sameSize =
      actual.width == expected.width && actual.height == expected.height && actual.argb.size() == expected.argb.size();
  if (!result.sameSize) {
    result.differentPixels = std::max(actual.argb.size(), expected.argb.size());
    return result;
  }
  result.diff = RasterImage(expected.width, expected.height);
  for (std::size_t i = 0; i < expected.argb.size(); ++i) {
    const std::uint32_t a = actual.argb[i], e = expected.argb[i];
    int delta = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      delta = std::max(delta, std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((e >> shift) & 0xff)));
    }
    // Differences within the tolerance count here too, so a matching result can report a nonzero
    // delta.
    result.maxChannelDelta = std::max(result.maxChannelDelta, delta);
    if (delta > options.channelTolerance) {
      ++result.differentPixels;
      result.diff.argb[i] = 0xFFFF0000;
    } else {
      // A quarter of the expected pixel, premultiplied, so the picture shows behind the red.
      const std::uint32_t faded = (e >> 2) & 0x3F3F3F3F;
      // The shift pushes two bits of each channel into the one below, and the mask drops them:
      // 0xFF804020 becomes 0x3F201008.
      result.diff.argb[i] = faded;
    }
  }
  // The limit is inclusive: a fraction of 0.25 over 100 pixels still matches with 25 differing.
  const double allowed = options.maxDifferentFraction * static_cast<double>(result.totalPixels);
  result.matches = static_cast<double>(result.differentPixels) <= allowed;
  return result;
}

}  // namespace tk

#pragma once

#include <cstddef>
#include <string>

#include "toolkit/paint/raster_image.hpp"

namespace tk {

struct ImageCompareOptions {
  int channelTolerance = 0;         // a pixel differs when one channel differs by more
  double maxDifferentFraction = 0;  // of all pixels, that may differ and still match
};

struct ImageCompareResult {
  bool matches = false;
  bool sameSize = false;
  std::size_t differentPixels = 0;
  std::size_t totalPixels = 0;
  int maxChannelDelta = 0;
  // The expected image faded, differing pixels in opaque red; empty when the sizes differ.
  RasterImage diff;
  std::string describe() const;
};

// Compares premultiplied channels of `actual` against `expected`.
ImageCompareResult compareImages(const RasterImage& actual, const RasterImage& expected,
                                 const ImageCompareOptions& options = {});

}  // namespace tk

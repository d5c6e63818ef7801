#pragma once

#include <cstdint>
#include <vector>

namespace tk::detail {

// Scales an 8-bit plane up by a whole `factor` with bilinear filtering (texel
// centres at (i + 0.5) × factor, edges clamped) into `dst` of `dstWidth` ×
// `dstHeight`. pixman's bilinear mask path is several times slower than this plus
// a plain mask, and blurred shadow masks are made small then scaled.
struct UpscaleScratch {
  std::vector<std::uint16_t> rows;
  std::vector<std::int32_t> columns;
};

void upscaleBilinear(const std::uint8_t* src, int srcWidth, int srcHeight, int srcStride, int factor, std::uint8_t* dst,
                     int dstWidth, int dstHeight, int dstStride, UpscaleScratch& scratch);

}  // namespace tk::detail

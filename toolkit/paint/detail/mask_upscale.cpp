#include "toolkit/paint/detail/mask_upscale.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace tk::detail {

namespace {

// Where a destination pixel samples the source along one axis: two texels and
// the second one's weight out of 256.
struct UpscaleTap {
  int first;
  int second;
  std::uint16_t weight;
};

UpscaleTap upscaleTap(int i, int factor, int size) {
  const double at = (i + 0.5) / factor - 0.5;
  const int base = static_cast<int>(std::floor(at));
  const auto weight = static_cast<std::uint16_t>(std::lround((at - base) * 256));
  return {std::clamp(base, 0, size - 1), std::clamp(base + 1, 0, size - 1), weight};
}

}  // namespace

void upscaleBilinear(const std::uint8_t* src, int srcWidth, int srcHeight, int srcStride, int factor, std::uint8_t* dst,
                     int dstWidth, int dstHeight, int dstStride, UpscaleScratch& scratch) {
  if (srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0 || factor <= 0) return;
  // Rows first: every source row widened once (values × 256), then each
  // destination row is one blend of two widened rows.
  std::vector<std::uint16_t>& rows = scratch.rows;
  std::vector<std::int32_t>& columns = scratch.columns;  // first, second, weight per column
  rows.resize(static_cast<std::size_t>(dstWidth) * static_cast<std::size_t>(srcHeight));
  columns.resize(static_cast<std::size_t>(dstWidth) * 3);
  for (int x = 0; x < dstWidth; ++x) {
    const UpscaleTap t = upscaleTap(x, factor, srcWidth);
    columns[3 * x] = t.first;
    columns[3 * x + 1] = t.second;
    columns[3 * x + 2] = t.weight;
  }
  for (int y = 0; y < srcHeight; ++y) {
    const std::uint8_t* in = src + static_cast<std::ptrdiff_t>(y) * srcStride;
    std::uint16_t* out = rows.data() + static_cast<std::ptrdiff_t>(y) * dstWidth;
    for (int x = 0; x < dstWidth; ++x) {
      const std::int32_t* t = &columns[3 * x];
      out[x] = static_cast<std::uint16_t>(in[t[0]] * (256 - t[2]) + in[t[1]] * t[2]);
    }
  }
  for (int y = 0; y < dstHeight; ++y) {
    const UpscaleTap t = upscaleTap(y, factor, srcHeight);
    const std::uint16_t* a = rows.data() + static_cast<std::ptrdiff_t>(t.first) * dstWidth;
    const std::uint16_t* b = rows.data() + static_cast<std::ptrdiff_t>(t.second) * dstWidth;
    std::uint8_t* out = dst + static_cast<std::ptrdiff_t>(y) * dstStride;
    const std::uint32_t wb = t.weight, wa = 256 - wb;
    for (int x = 0; x < dstWidth; ++x) out[x] = static_cast<std::uint8_t>((a[x] * wa + b[x] * wb + 32768) >> 16);
  }
}

}  // namespace tk::detail

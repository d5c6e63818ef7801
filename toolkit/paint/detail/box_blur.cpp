/*
 * Approximates a Gaussian blur on interleaved 8-bit channels by repeated averaging over sliding
 * windows, so the cost per pixel hardly depends on the radius. The sigma is first turned into
 * three odd window widths, then three horizontal and three vertical passes run with them. Each
 * pass reads one plane and writes the other, swapping between the caller's pixels and a scratch
 * buffer that is reused across calls.
 */
#include "toolkit/paint/detail/box_blur.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace tk::detail {

namespace {

// Borrowed pixels with a stride in bytes; the row offset is computed in ptrdiff_t, so large planes
// don't overflow int.
struct BlurPlane {
  std::uint8_t* data;
  std::ptrdiff_t stride;
  std::uint8_t* row(int y) const { return data + y * stride; }
};

// Division by the box width as a multiply: exact enough for 8-bit averages.
struct BoxAverage {
  // Holds 2^24 / size rounded to nearest; adding 2^23 before the shift rounds the average too. For
  // size 3, mul is 5592405 and a sum of 765 gives 255.
  explicit BoxAverage(int size) : mul(((std::uint64_t{1} << 24) + static_cast<std::uint64_t>(size) / 2) / size) {}
  std::uint8_t operator()(std::uint32_t sum) const {
    return static_cast<std::uint8_t>(std::min<std::uint64_t>(255, (sum * mul + (1u << 23)) >> 24));
  }
  std::uint64_t mul;
};

// Source and destination must be different planes: the pixel leaving the window is read after its
// position in the output has been written.
void horizontalBox(BlurPlane src, BlurPlane dst, int width, int height, int channels, int radius,
                   BoxBlur::Edges edges) {
  const BoxAverage average(2 * radius + 1);
  const bool clamp = edges == BoxBlur::Edges::clamp;
  // Pixels whose window lies inside the row take the branch-free loop.
  const int interiorBegin = std::min(width, radius + 1), interiorEnd = std::max(interiorBegin, width - radius - 1);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* in = src.row(y);
    std::uint8_t* out = dst.row(y);
    for (int c = 0; c < channels; ++c) {
      const std::uint8_t* px = in + c;
      std::uint8_t* to = out + c;
      auto at = [&](int x) -> std::uint32_t {
        if (x < 0 || x >= width) {
          if (!clamp) return 0;
          x = std::clamp(x, 0, width - 1);
        }
        return px[x * channels];
      };
      std::uint32_t sum = 0;
      for (int i = -radius; i <= radius; ++i) sum += at(i);
      int x = 0;
      for (; x < interiorBegin; ++x) {
        to[x * channels] = average(sum);
        sum = sum + at(x + radius + 1) - at(x - radius);
      }
      // No bounds checks are needed here: with width 10 and radius 2 this covers x 3 to 6, and x =
      // 6 reads pixel 9, the last. In rows too narrow for that the range is empty and the checked
      // loops do the work.
      for (; x < interiorEnd; ++x) {
        to[x * channels] = average(sum);
        sum = sum + px[(x + radius + 1) * channels] - px[(x - radius) * channels];
      }
      for (; x < width; ++x) {
        to[x * channels] = average(sum);
        sum = sum + at(x + radius + 1) - at(x - radius);
      }
    }
  }
}

// Keeps one running sum per byte column and moves down row by row, so memory is read in order
// instead of by column. A null row stands for transparent pixels and adds nothing.
void verticalBox(BlurPlane src, BlurPlane dst, int width, int height, int channels, int radius, BoxBlur::Edges edges,
                 std::vector<std::uint32_t>& sums) {
  const BoxAverage average(2 * radius + 1);
  const bool clamp = edges == BoxBlur::Edges::clamp;
  const int n = width * channels;
  sums.assign(static_cast<std::size_t>(n), 0);
  auto rowAt = [&](int y) -> const std::uint8_t* {
    if (y < 0 || y >= height) {
      if (!clamp) return nullptr;
      y = std::clamp(y, 0, height - 1);
    }
    return src.row(y);
  };
  for (int i = -radius; i <= radius; ++i) {
    if (const std::uint8_t* in = rowAt(i)) {
      for (int k = 0; k < n; ++k) sums[k] += in[k];
    }
  }
  for (int y = 0; y < height; ++y) {
    std::uint8_t* out = dst.row(y);
    for (int k = 0; k < n; ++k) out[k] = average(sums[k]);
    if (const std::uint8_t* in = rowAt(y + radius + 1)) {
      for (int k = 0; k < n; ++k) sums[k] += in[k];
    }
    if (const std::uint8_t* in = rowAt(y - radius)) {
      for (int k = 0; k < n; ++k) sums[k] -= in[k];
    }
  }
}

}  // namespace

// Picks odd widths, so each window has a centre pixel, with the first m passes narrow and the
// others two wider. Sigma 2 gives an ideal width of 4.12, so wl is 3, wu is 5, mIdeal 1.5 rounds
// to 2 and the sizes are 3, 3, 5.
void BoxBlur::boxSizes(double sigma, int sizes[3]) {
  constexpr int passes = 3;
  const double wIdeal = std::sqrt(12 * sigma * sigma / passes + 1);
  int wl = static_cast<int>(std::floor(wIdeal));
  if (wl % 2 == 0) --wl;
  const int wu = wl + 2;
  const double mIdeal = (12 * sigma * sigma - passes * wl * wl - 4 * passes * wl - 3 * passes) / (-4.0 * wl - 4);
  const long m = std::lround(mIdeal);
  for (int i = 0; i < passes; ++i) sizes[i] = i < m ? wl : wu;
}

void BoxBlur::blur(std::uint8_t* data, int width, int height, int stride, int channels, double sigma, Edges edges) {
  // The negated comparison also turns away NaN.
  if (width <= 0 || height <= 0 || !(sigma >= 0.5) || !std::isfinite(sigma)) return;
  int sizes[3];
  boxSizes(sigma, sizes);
  // Sigma 0.5 yields 1, 1, 1, which would only copy pixels.
  if (sizes[0] <= 1 && sizes[1] <= 1 && sizes[2] <= 1) return;
  const std::ptrdiff_t packed = static_cast<std::ptrdiff_t>(width) * channels;
  _scratch.resize(static_cast<std::size_t>(packed) * static_cast<std::size_t>(height));
  BlurPlane image{data, stride};
  BlurPlane scratch{_scratch.data(), packed};
  // Six passes alternate between the image and the scratch plane and end in the image.
  horizontalBox(image, scratch, width, height, channels, sizes[0] / 2, edges);
  horizontalBox(scratch, image, width, height, channels, sizes[1] / 2, edges);
  horizontalBox(image, scratch, width, height, channels, sizes[2] / 2, edges);
  // Starts from scratch because three horizontal passes, an odd number, leave their result there.
  verticalBox(scratch, image, width, height, channels, sizes[0] / 2, edges, _sums);
  verticalBox(image, scratch, width, height, channels, sizes[1] / 2, edges, _sums);
  verticalBox(scratch, image, width, height, channels, sizes[2] / 2, edges, _sums);
}

}  // namespace tk::detail

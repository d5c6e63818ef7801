#pragma once

#include <cstdint>
#include <vector>

namespace tk::detail {

// Three box blurs in each direction, which together come within a few percent
// of a Gaussian of the given sigma. Works on 8-bit channels, so one premultiplied
// ARGB pixel blurs as four independent channels and stays premultiplied.
// Keeps its scratch buffer between calls: hold one per rasterizer.
class BoxBlur {
 public:
  enum class Edges : std::uint8_t {
    transparent,  // pixels past the edge count as zero
    clamp,        // pixels past the edge repeat the edge
  };

  // `data` holds `height` rows of `width` pixels of `channels` bytes each, rows
  // `stride` bytes apart. Sigmas under half a pixel leave the pixels as they are.
  void blur(std::uint8_t* data, int width, int height, int stride, int channels, double sigma, Edges edges);

  // Box widths (odd) of the three passes for `sigma`.
  static void boxSizes(double sigma, int sizes[3]);

 private:
  std::vector<std::uint8_t> _scratch;
  std::vector<std::uint32_t> _sums;
};

}  // namespace tk::detail

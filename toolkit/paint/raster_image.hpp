#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "toolkit/ui/painting/color.hpp"

namespace tk {

// Device pixels as the raster backend draws them: premultiplied 0xAARRGGBB,
// row-major, no padding between rows (cairo's ARGB32 layout).
struct RasterImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;

  RasterImage() = default;
  RasterImage(int w, int h, std::uint32_t fill = 0)
      : width(w), height(h), argb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}

  bool empty() const { return width <= 0 || height <= 0; }
  std::uint32_t premultiplied(int x, int y) const { return argb[static_cast<std::size_t>(y) * width + x]; }
  // The colour at a pixel, unpremultiplied (rounded to the nearest value).
  Color pixel(int x, int y) const;
  friend bool operator==(const RasterImage&, const RasterImage&) = default;
};

std::vector<std::uint8_t> encodePng(const RasterImage& image);
tl::expected<RasterImage, std::string> decodePng(std::span<const std::uint8_t> bytes);
tl::expected<void, std::string> writePng(const RasterImage& image, const std::filesystem::path& path);
tl::expected<RasterImage, std::string> readPng(const std::filesystem::path& path);

}  // namespace tk

#pragma once

#include <vips/vips8>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include "toolkit/image/vips_startup.hpp"

namespace quorvel::testing {

// A JPEG of `width` × `height` stored pixels (a gradient, so that a cut shows
// where it was taken), with an EXIF orientation when one is given.
inline std::vector<std::uint8_t> makeTestJpeg(int width, int height, std::optional<int> orientation = std::nullopt) {
  if (!tk::startVips()) throw std::runtime_error("libvips could not start");
  auto xy = vips::VImage::xyz(width, height);
  auto image = (xy[0] * 255 / width).bandjoin(xy[1] * 255 / height).bandjoin(xy[0] * 0 + 128);
  image = image.cast(VIPS_FORMAT_UCHAR).copy();
  if (orientation) image.set(VIPS_META_ORIENTATION, *orientation);
  void* out = nullptr;
  std::size_t size = 0;
  image.write_to_buffer(".jpg", &out, &size, vips::VImage::option()->set("Q", 90));
  std::unique_ptr<void, decltype(&g_free)> owned(out, &g_free);
  const auto* data = static_cast<const std::uint8_t*>(owned.get());
  return {data, data + size};
}

struct DecodedJpeg {
  int width = 0;
  int height = 0;
  bool hasOrientation = false;
  double meanRed = 0;  // where the cut was taken along x
};

inline DecodedJpeg decodeTestJpeg(std::span<const std::uint8_t> bytes) {
  auto image = vips::VImage::new_from_buffer(bytes.data(), bytes.size(), "");
  if (vips_foreign_find_load_buffer(bytes.data(), bytes.size()) == nullptr) throw std::runtime_error("not a picture");
  return {image.width(), image.height(), image.get_typeof(VIPS_META_ORIENTATION) != 0, image[0].avg()};
}

// How far the picture in `jpeg` is from `expected` (of the same size): the mean
// absolute difference over every pixel and band; a large value when the sizes differ.
inline double meanDifference(std::span<const std::uint8_t> jpeg, const vips::VImage& expected) {
  auto image = vips::VImage::new_from_buffer(jpeg.data(), jpeg.size(), "");
  if (image.width() != expected.width() || image.height() != expected.height()) return 255;
  return (image.cast(VIPS_FORMAT_FLOAT) - expected.cast(VIPS_FORMAT_FLOAT)).abs().avg();
}

}  // namespace quorvel::testing

#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <vips/vips8>

// Small image files made in memory, so the tests carry no binary data.
namespace tk::test {

inline void startVipsForFixtures() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (VIPS_INIT("tk_image_test") != 0) throw std::runtime_error("libvips could not start");
  });
}

// `pixels` is row-major with `bands` bytes per pixel (1 grey, 3 RGB, 4 RGBA).
inline vips::VImage fixtureImage(int width, int height, int bands, const std::vector<std::uint8_t>& pixels) {
  startVipsForFixtures();
  if (pixels.size() != static_cast<std::size_t>(width) * height * bands) throw std::logic_error("pixel count");
  auto image = vips::VImage::new_from_memory(const_cast<std::uint8_t*>(pixels.data()), pixels.size(), width, height,
                                             bands, VIPS_FORMAT_UCHAR);
  // copy_memory: the result must not point into `pixels`.
  return image
      .copy(vips::VImage::option()->set("interpretation",
                                        bands < 3 ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB))
      .copy_memory();
}

// A plain image of one colour, `bands` bytes per pixel.
inline vips::VImage fixtureFill(int width, int height, std::vector<std::uint8_t> colour) {
  std::vector<std::uint8_t> pixels;
  for (int i = 0; i < width * height; ++i) pixels.insert(pixels.end(), colour.begin(), colour.end());
  return fixtureImage(width, height, static_cast<int>(colour.size()), pixels);
}

// RGB noise: its JPEG has a long scan, so a cut lands in the pixel data.
inline vips::VImage fixtureNoise(int width, int height) {
  startVipsForFixtures();
  auto grey = vips::VImage::gaussnoise(width, height, vips::VImage::option()->set("seed", 7)).cast(VIPS_FORMAT_UCHAR);
  return vips::VImage::bandjoin(std::vector<vips::VImage>{grey, grey.flip(VIPS_DIRECTION_HORIZONTAL),
                                                          grey.flip(VIPS_DIRECTION_VERTICAL)})
      .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

// Encodes to the format of `suffix` (".png", ".jpg[Q=95]", ".webp[lossless]", ".gif").
inline std::vector<std::uint8_t> fixtureFile(const vips::VImage& image, const std::string& suffix) {
  void* data = nullptr;
  std::size_t size = 0;
  image.write_to_buffer(suffix.c_str(), &data, &size);
  std::unique_ptr<void, decltype(&g_free)> owned(data, &g_free);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  return {bytes, bytes + size};
}

inline std::vector<std::uint8_t> fixturePng(int width, int height, std::vector<std::uint8_t> rgba) {
  return fixtureFile(fixtureImage(width, height, 4, rgba), ".png");
}

inline std::vector<std::uint8_t> fixtureBytes(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace tk::test

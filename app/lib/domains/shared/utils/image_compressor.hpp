#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "toolkit/async/future.hpp"

namespace quorvel {

// Re-encodes photos to the upload form: EXIF orientation applied, scaled down
// (never up) only as far as keeps at least 1080 wide and 1920 high, JPEG at
// quality 96 with every metadata block dropped.
class ImageCompressor {
 public:
  static constexpr int kQuality = 96;
  static constexpr int kMinWidth = 1080;
  static constexpr int kMinHeight = 1920;

  ImageCompressor() = delete;

  // Blocking; throws std::runtime_error when the bytes are not an image.
  static std::vector<std::uint8_t> compress(std::span<const std::uint8_t> bytes);
  // The same on a worker thread.
  static tk::Future<std::vector<std::uint8_t>> compressOnWorker(std::vector<std::uint8_t> bytes);
};

}  // namespace quorvel

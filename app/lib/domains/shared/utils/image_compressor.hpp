#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "toolkit/async/future.hpp"

namespace quorvel {

// How ImageCompressor re-encodes: JPEG quality and the size kept at least.
struct ImageCompressionSettings {
  int quality = 96;
  int minWidth = 1080;
  int minHeight = 1920;
};

// Re-encodes photos to the upload form: EXIF orientation applied, scaled down
// (never up) only as far as keeps at least the minimum width and height, JPEG
// at the given quality with every metadata block dropped. Scans use the
// defaults (quality 96, 1080 × 1920).
class ImageCompressor {
 public:
  static constexpr int kQuality = 96;
  static constexpr int kMinWidth = 1080;
  static constexpr int kMinHeight = 1920;

  using Settings = ImageCompressionSettings;

  ImageCompressor() = delete;

  // Blocking; throws std::runtime_error when the bytes are not an image.
  static std::vector<std::uint8_t> compress(std::span<const std::uint8_t> bytes, Settings settings = {});
  // The same on a worker thread.
  static tk::Future<std::vector<std::uint8_t>> compressOnWorker(std::vector<std::uint8_t> bytes);
  static tk::Future<std::vector<std::uint8_t>> compressWithOnWorker(std::vector<std::uint8_t> bytes, Settings settings);
  // Whether the bytes are a picture in a common raster format (JPEG, PNG,
  // WebP, GIF, HEIF, TIFF) whose header reads; documents and vector formats
  // are not.
  static bool isDecodableImage(std::span<const std::uint8_t> bytes);
};

}  // namespace quorvel

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

#include "toolkit/paint/display_list.hpp"

namespace tk {

// Turns a file's bytes into ImageData: SVG documents are kept as text with their
// intrinsic size; raster images (PNG, JPEG, WebP, GIF's first frame) become
// premultiplied ARGB32 pixels, upright from their EXIF orientation. Stateless and
// thread-safe: it runs on workers.
class ImageDecoder {
 public:
  // Images larger than this many pixels are refused rather than decoded.
  static constexpr std::int64_t kMaxPixels = std::int64_t{64} * 1024 * 1024;

  // `devicePixelRatio` is a raster asset's own ratio (pixels per logical pixel);
  // an "@2x"-style suffix in the source's file name takes precedence. SVG sizes
  // are logical already. Errors name the source.
  tl::expected<std::shared_ptr<const ImageData>, std::string> decode(std::string source,
                                                                     std::span<const std::uint8_t> bytes,
                                                                     double devicePixelRatio = 1) const;

  // The ratio written in a file name ("icon@2x.png", "photo@1.5x.jpg?v=3"), if any.
  static std::optional<double> ratioFromName(std::string_view source);
  // The ratio an image from `source` is decoded with.
  static double effectiveRatio(std::string_view source, double devicePixelRatio) {
    return ratioFromName(source).value_or(devicePixelRatio);
  }
  // Whether the bytes look like an SVG document rather than a raster file.
  static bool looksLikeSvg(std::span<const std::uint8_t> bytes);
};

}  // namespace tk

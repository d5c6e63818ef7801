#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "frameworks/vorlix_analytics/replay_segment_meta.hpp"
#include "platform/uikit/cg_image.hpp"

namespace vorlix::native {

// The open replay segment on disk: one JPEG per frame named by its offset in
// milliseconds, and `segment.json`. Used on the io queue only; reports nothing.
class ReplayFrameBuffer {
 public:
  struct Frame {
    std::int64_t offsetMs = 0;
    ios::CGImage image;
  };
  struct Contents {
    ReplaySegmentMeta meta;  // endedAt filled in
    std::vector<Frame> frames;
  };
  static constexpr int kJpegQuality = 90;

  explicit ReplayFrameBuffer(std::filesystem::path directory) : _directory(std::move(directory)) {}

  [[nodiscard]] const std::filesystem::path& directory() const { return _directory; }

  void writeSegmentMeta(const ReplaySegmentMeta& meta) const;
  void writeFrameImage(const ios::CGImage& image, std::int64_t offsetMs) const;
  // A frame already compressed; nothing is written for no bytes.
  void writeFrameJpeg(const std::vector<std::uint8_t>& jpeg, std::int64_t offsetMs) const;
  [[nodiscard]] std::optional<Contents> loadSegment() const;
  void clearSegment() const;

  // "1250" of "1250.jpg": an optional sign and decimal digits that fit; else none.
  static std::optional<std::int64_t> frameOffsetOf(std::string_view fileName);

  static std::optional<std::vector<std::uint8_t>> encodeJpeg(const ios::CGImage& image, int quality);
  static std::optional<ios::CGImage> decodeJpeg(const std::vector<std::uint8_t>& bytes);

 private:
  std::filesystem::path _directory;
};

}  // namespace vorlix::native

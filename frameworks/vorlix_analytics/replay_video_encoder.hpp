#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/cg_image.hpp"
#include "tl/expected.hpp"

namespace vorlix::native {

// Turns one replay segment's frames into an H.264 MP4 file. Synchronous: run it
// on the io queue, never on the main thread.
struct ReplayVideoEncoder {
  struct Frame {
    std::int64_t offsetMs = 0;  // presentation time from the segment's start
    ios::CGImage image;
  };

  struct Failure {
    enum class Kind {
      unavailable,  // no writer could be set up: recording stops for the process
      failed,       // this segment could not be encoded: it is dropped
    };
    Kind kind = Kind::failed;
    std::string message;

    static Failure unavailable(std::string message) { return {Kind::unavailable, std::move(message)}; }
    static Failure failed(std::string message) { return {Kind::failed, std::move(message)}; }
    friend bool operator==(const Failure&, const Failure&) = default;
  };

  // Output settings. The bit rate is a ceiling: constant quality under a VBV
  // cap, so a still screen costs almost nothing.
  static constexpr int kMaxKeyFrameInterval = 10;
  static constexpr int kConstantRateFactor = 30;
  static constexpr std::int64_t kMaxBitRate = 400'000;
  static constexpr std::int64_t kBufferBits = 800'000;
  static constexpr std::int64_t kLastFrameMs = 1000;

  // Frames in ascending offset order, each scaled to fill width x height.
  // On success the file at `url` is complete; on failure a partial file may be
  // left there for the caller to remove.
  static tl::expected<void, Failure> encodeSegmentVideo(const std::vector<Frame>& frames, int width, int height,
                                                        const std::filesystem::path& url);

  // Encodes segment after segment with one encoder while their size stays:
  // each segment's video starts with a key frame and decodes alone, and the
  // encoder's buffers are made once instead of for every segment. One thread
  // at a time; a failure or another size starts a new encoder.
  class Session {
   public:
    Session();
    ~Session();
    Session(Session&&) noexcept;
    Session& operator=(Session&&) noexcept;

    tl::expected<void, Failure> encodeSegmentVideo(const std::vector<Frame>& frames, int width, int height,
                                                   const std::filesystem::path& url);
    // Lets the encoder and its buffers go.
    void reset();

   private:
    struct State;
    std::unique_ptr<State> _state;
  };
};

}  // namespace vorlix::native

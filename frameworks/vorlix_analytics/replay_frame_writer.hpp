#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "frameworks/vorlix_analytics/replay_capture.hpp"
#include "frameworks/vorlix_analytics/replay_frame_buffer.hpp"

namespace vorlix::native {

// Composes the tick's frames and writes them into the buffer as JPEG. A frame
// whose render inputs equal the previous frame's gets that frame's JPEG bytes
// again, the file composing would have made, so a still screen costs one
// comparison. Keeps the previous frame's inputs and JPEG; used on io only.
class ReplayFrameWriter {
 public:
  explicit ReplayFrameWriter(ReplayFrameBuffer buffer) : _buffer(std::move(buffer)) {}

  void writeFrame(const ReplayCapture::Frame& frame, std::int64_t offsetMs);
  // Drops the kept frame, so that no recorded screen outlives a purge in memory.
  void forget();

 private:
  ReplayFrameBuffer _buffer;
  std::shared_ptr<const ReplayCapture::RenderInputs> _inputs;
  std::vector<std::uint8_t> _jpeg;
};

}  // namespace vorlix::native

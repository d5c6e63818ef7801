/*
 * Writes captured frames as JPEG files, composing and compressing only when the inputs differ from
 * the kept ones.
 */
#include "frameworks/vorlix_analytics/replay_frame_writer.hpp"

namespace vorlix::native {

void ReplayFrameWriter::writeFrame(const ReplayCapture::Frame& frame, std::int64_t offsetMs) {
  // Comparing the pointers first spares a pixel comparison when both share one object.
  if (frame.inputs && _inputs && (_inputs == frame.inputs || *_inputs == *frame.inputs)) {
    _buffer.writeFrameJpeg(_jpeg, offsetMs);
    return;
  }
  // Dropped before rendering, so that a failure below leaves no older JPEG to repeat.
  forget();
  if (!frame.render) return;
  const auto image = frame.render();
  if (!image) return;
  auto jpeg = ReplayFrameBuffer::encodeJpeg(*image, ReplayFrameBuffer::kJpegQuality);
  if (!jpeg) return;
  _buffer.writeFrameJpeg(*jpeg, offsetMs);
  if (frame.inputs) {
    _inputs = frame.inputs;
    _jpeg = std::move(*jpeg);
  }
}

void ReplayFrameWriter::forget() {
  _inputs.reset();
  _jpeg = {};
}

}  // namespace vorlix::native

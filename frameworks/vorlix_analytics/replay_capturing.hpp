#pragma once

#include <optional>

#include "frameworks/vorlix_analytics/replay_capture.hpp"
#include "platform/uikit/ui_view.hpp"

namespace vorlix::native {

// What the tick captures the screen with: native windows or a bridged frame.
// Main thread.
class ReplayCapturing {
 public:
  virtual ~ReplayCapturing() = default;
  virtual std::optional<ReplayCapture::Frame> captureWindows(bool maskAllText, bool maskAllImages) = 0;
  virtual std::optional<ReplayCapture::Frame> captureBridgedFrame(const ReplayCapture::BridgedFrame& frame) = 0;
  // Whether the bridged surface alone makes up what the capture window shows.
  virtual bool isBridgedSurfaceUnobstructed(const ios::UIView& surface) = 0;
};

}  // namespace vorlix::native

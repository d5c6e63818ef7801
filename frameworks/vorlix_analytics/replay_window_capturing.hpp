#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "frameworks/vorlix_analytics/replay_capturing.hpp"
#include "platform/uikit/ui_window.hpp"

namespace vorlix::native {

// Capture from the live window scene: native windows drawn by the view
// rasterizer, or a bridged runtime's frame. Capture runs on the main thread;
// the frames' render steps (composition and covers) run later on io.
class ReplayWindowCapturing final : public ReplayCapturing {
 public:
  // Output pixels of the capture window: even sizes, sx and sy per point.
  struct Geometry {
    int width = 0;
    int height = 0;
    double sx = 0;
    double sy = 0;
  };
  static constexpr double kMaxScale = 2;
  // A bridged buffer larger than this on a side is refused.
  static constexpr int kMaxBridgedSide = 8192;

  // The key window of the active window scene, else its first window.
  static std::shared_ptr<ios::UIWindow> captureWindow();
  static std::optional<Geometry> outputGeometry(const ios::UIWindow& window);

  std::optional<ReplayCapture::Frame> captureWindows(bool maskAllText, bool maskAllImages) override;
  std::optional<ReplayCapture::Frame> captureBridgedFrame(const ReplayCapture::BridgedFrame& frame) override;
  bool isBridgedSurfaceUnobstructed(const ios::UIView& surface) override;

  // The layers in order, each masked before the next is drawn over it.
  static std::optional<ios::CGImage> renderLayers(const std::vector<ReplayCapture::Layer>& layers, int width,
                                                  int height, double scale);
  // Premultiplied RGBA stretched over the output; masks in window points.
  static std::optional<ios::CGImage> renderBridgedFrame(const std::vector<std::uint8_t>& rgba, int width, int height,
                                                        const std::vector<ios::CGRect>& masks, int outputWidth,
                                                        int outputHeight, double scale);
  // Sides within 1...kMaxBridgedSide and at least width × height × 4 bytes.
  static bool isUsableBridgedBuffer(std::size_t bytes, int width, int height);
};

}  // namespace vorlix::native

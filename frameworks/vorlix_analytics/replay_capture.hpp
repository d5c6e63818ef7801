#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/uikit/cg_geometry.hpp"
#include "platform/uikit/cg_image.hpp"
#include "platform/uikit/ui_view.hpp"

namespace vorlix::native {

// The values a replay frame is made of.
struct ReplayCapture {
  using WallTime = std::chrono::system_clock::time_point;

  // The latest frame a bridged UI runtime reported: premultiplied RGBA, rows
  // top to bottom without padding, masks in key-window points.
  struct BridgedFrame {
    std::vector<std::uint8_t> rgba;
    int width = 0;
    int height = 0;
    std::vector<ios::CGRect> masks;
    WallTime at;
    std::weak_ptr<ios::UIView> surface;
  };

  // One window's image, where it goes and its covers, in output pixels.
  struct Layer {
    std::shared_ptr<const ios::CGImage> image;
    ios::CGRect rect;
    std::vector<ios::CGRect> masks;
  };

  // A frame of even output size whose composition (`render`, run later on the
  // io queue) gives the masked BGRX bitmap, or nothing.
  struct Frame {
    int width = 0;
    int height = 0;
    std::function<std::optional<ios::CGImage>()> render;
  };
};

}  // namespace vorlix::native

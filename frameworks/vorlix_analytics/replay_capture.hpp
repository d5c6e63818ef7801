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

  // All a native frame's composition depends on. Equal inputs compose the
  // same bitmap, so a still screen need not be composed and compressed again.
  struct RenderInputs {
    std::vector<Layer> layers;
    int width = 0;
    int height = 0;
    double scale = 0;

    friend bool operator==(const RenderInputs& a, const RenderInputs& b) {
      if (a.width != b.width || a.height != b.height || a.scale != b.scale || a.layers.size() != b.layers.size()) {
        return false;
      }
      for (std::size_t i = 0; i < a.layers.size(); ++i) {
        const auto& x = a.layers[i];
        const auto& y = b.layers[i];
        if (x.rect != y.rect || x.masks != y.masks || !x.image != !y.image) return false;
        if (x.image && x.image != y.image &&
            (x.image->width != y.image->width || x.image->height != y.image->height || x.image->bgrx != y.image->bgrx)) {
          return false;
        }
      }
      return true;
    }
  };

  // A frame of even output size whose composition (`render`, run later on the
  // io queue) gives the masked BGRX bitmap, or nothing. `inputs`, when known,
  // are what `render` composes.
  struct Frame {
    int width = 0;
    int height = 0;
    std::function<std::optional<ios::CGImage>()> render;
    std::shared_ptr<const RenderInputs> inputs;
  };
};

}  // namespace vorlix::native

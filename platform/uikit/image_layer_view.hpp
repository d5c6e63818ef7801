#pragma once

#include <string>

#include "platform/uikit/ui_view.hpp"

namespace ios {

// What a hosting view shows for a loaded image: the image is the layer's contents.
class ImageLayerView : public UIView {
 public:
  using UIView::UIView;
  [[nodiscard]] std::string className() const override { return "SwiftUI.ImageLayerView"; }
};

}  // namespace ios

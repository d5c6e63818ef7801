#pragma once

#include <memory>
#include <string>

#include "platform/uikit/ui_view.hpp"

namespace ios {

// A view showing one image (as its layer contents).
class UIImageView : public UIView {
 public:
  using UIView::UIView;
  [[nodiscard]] std::string className() const override { return "UIImageView"; }
  void setImage(std::shared_ptr<const CGImage> image) { setLayerContents(std::move(image)); }
};

}  // namespace ios

#pragma once

#include <string>

#include "platform/uikit/ui_view.hpp"

namespace ios {

// What a hosting view shows for a run of text: it draws the text itself, so
// its class name is all code outside knows of it.
class CGDrawingView : public UIView {
 public:
  using UIView::UIView;
  [[nodiscard]] std::string className() const override { return "SwiftUI.CGDrawingView"; }
  std::string text;
};

}  // namespace ios

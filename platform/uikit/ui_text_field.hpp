#pragma once

#include <memory>
#include <string>

#include "platform/uikit/ui_view.hpp"

namespace ios {

// A one-line text input; secure entry hides what is typed.
class UITextField : public UIView {
 public:
  using UIView::UIView;
  [[nodiscard]] std::string className() const override { return "UITextField"; }
  bool isSecureTextEntry = false;
  std::string text;
  UIColor textColor{0, 0, 0, 1};
  double fontSize = 17;
};

}  // namespace ios

#pragma once

#include <memory>
#include <string>

#include "platform/uikit/ui_view.hpp"

namespace ios {

// A scrolling text view, an input while editable.
class UITextView : public UIView {
 public:
  using UIView::UIView;
  [[nodiscard]] std::string className() const override { return "UITextView"; }
  bool isEditable = true;
  std::string text;
  UIColor textColor{0, 0, 0, 1};
  double fontSize = 17;
};

}  // namespace ios

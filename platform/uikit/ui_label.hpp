/*
 * Holds a label's text, colour and font size as plain public fields; it has no drawing code
 * itself.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/uikit/ui_view.hpp"

namespace ios {

// A label showing text.
class UILabel : public UIView {
 public:
  using UIView::UIView;
  [[nodiscard]] std::string className() const override { return "UILabel"; }
  std::string text;
  UIColor textColor{0, 0, 0, 1};
  double fontSize = 17;
};

}  // namespace ios

#pragma once

#include <memory>
#include <string>

#include "platform/uikit/ui_view.hpp"

namespace ios {

// The toolkit's hidden text-input view, inside the surface while a field has focus.
class TkTextInputView : public UIView {
 public:
  using UIView::UIView;
  [[nodiscard]] std::string className() const override { return "TkTextInputView"; }

};

}  // namespace ios

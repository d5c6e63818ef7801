#pragma once

#include <string>

#include "platform/uikit/ui_view.hpp"

namespace vorlix::native {

enum class VorlixMaskFlag { mask, unmask };

// A view used only to carry a flag where a declarative node stands: it takes
// no touches and draws nothing.
class VorlixMaskMarkerView : public ios::UIView {
 public:
  explicit VorlixMaskMarkerView(ios::CGRect frame = {}) : ios::UIView(frame) { setUserInteractionEnabled(false); }
  [[nodiscard]] std::string className() const override { return "VorlixMaskMarkerView"; }
};

}  // namespace vorlix::native

#pragma once

#include "toolkit/ui/painting/color.hpp"

namespace tk {
class BuildContext;
}

namespace quorvel {

// The five looks of a `ClassicButton`, in this order.
enum class ClassicButtonType { primary, secondary, tertiary, small, transparent };

// The base colours of each look, read from the theme at `context`.
class ClassicButtonTypeExtension {
 public:
  ClassicButtonTypeExtension() = delete;
  static tk::Color bgColor(ClassicButtonType type, tk::BuildContext& context);
  static tk::Color borderColor(ClassicButtonType type, tk::BuildContext& context);
  static tk::Color textColor(ClassicButtonType type, tk::BuildContext& context);
};

}  // namespace quorvel

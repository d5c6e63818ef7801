#pragma once

#include <string>

#include "toolkit/ui/painting/color.hpp"

namespace quorvel {

class ColorUtil {
 public:
  ColorUtil() = delete;

  // "#RRGGBB" in upper-case hexadecimal; the alpha is dropped.
  static std::string colorToCssHex(tk::Color color);
};

}  // namespace quorvel

#pragma once

#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/painting/geometry.hpp"

namespace tk {

// A text shadow: the glyphs again in `color`, moved by `offset`, blurred by
// `blurRadius` (a Gaussian of sigma blurRadius / 2, as box shadows use).
struct Shadow {
  Color color = colors::black;
  Offset offset;
  double blurRadius = 0;
  friend bool operator==(const Shadow&, const Shadow&) = default;
};

}  // namespace tk

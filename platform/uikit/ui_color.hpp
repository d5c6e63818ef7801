#pragma once

namespace ios {

// A colour with straight (not premultiplied) alpha, components in 0...1.
struct UIColor {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;
  friend bool operator==(const UIColor&, const UIColor&) = default;
};

}  // namespace ios

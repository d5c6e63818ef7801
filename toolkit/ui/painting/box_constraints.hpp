#pragma once

#include <algorithm>
#include <limits>

#include "toolkit/ui/painting/geometry.hpp"

namespace tk {

inline constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct BoxConstraints {
  double minWidth = 0;
  double maxWidth = kInfinity;
  double minHeight = 0;
  double maxHeight = kInfinity;

  static BoxConstraints tight(Size s) { return {s.width, s.width, s.height, s.height}; }
  static BoxConstraints loose(Size s) { return {0, s.width, 0, s.height}; }

  bool hasBoundedWidth() const { return maxWidth < kInfinity; }
  bool hasBoundedHeight() const { return maxHeight < kInfinity; }
  Size biggest() const { return {maxWidth, maxHeight}; }
  // These constraints narrowed by `inner`, as a child sees them.
  BoxConstraints enforce(const BoxConstraints& inner) const {
    auto clampW = [&](double v) { return std::clamp(v, minWidth, maxWidth); };
    auto clampH = [&](double v) { return std::clamp(v, minHeight, maxHeight); };
    return {clampW(inner.minWidth), clampW(inner.maxWidth), clampH(inner.minHeight), clampH(inner.maxHeight)};
  }
  BoxConstraints deflate(double horizontal, double vertical) const {
    auto sub = [](double v, double d) { return std::max(0.0, v - d); };
    return {sub(minWidth, horizontal), sub(maxWidth, horizontal), sub(minHeight, vertical), sub(maxHeight, vertical)};
  }
  friend bool operator==(const BoxConstraints&, const BoxConstraints&) = default;
};

}  // namespace tk

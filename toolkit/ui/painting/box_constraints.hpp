/*
 * Describes the range of widths and heights a box may take, with an infinite maximum meaning
 * unbounded. Sizes are fitted into the range by the constrain methods, while the other methods
 * derive new ranges and leave the original unchanged.
 */
#pragma once

#include <algorithm>
#include <limits>
#include <optional>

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
  Size smallest() const { return {minWidth, minHeight}; }
  // Compares with >= rather than ==, so a range whose minimum exceeds its maximum also counts as
  // tight.
  bool isTight() const { return minWidth >= maxWidth && minHeight >= maxHeight; }
  bool hasTightWidth() const { return minWidth >= maxWidth; }
  bool hasTightHeight() const { return minHeight >= maxHeight; }
  // std::clamp needs its low bound to be no higher than its high one, so the high bound is raised
  // to the minimum where they cross. With minimum 50 and maximum 30, each width becomes 50.
  double constrainWidth(double w) const { return std::clamp(w, minWidth, std::max(minWidth, maxWidth)); }
  double constrainHeight(double h) const { return std::clamp(h, minHeight, std::max(minHeight, maxHeight)); }
  Size constrain(Size s) const { return {constrainWidth(s.width), constrainHeight(s.height)}; }
  BoxConstraints loosen() const { return {0, maxWidth, 0, maxHeight}; }
  static BoxConstraints tightFor(std::optional<double> width, std::optional<double> height) {
    BoxConstraints c;
    // A dimension that is not given keeps the default range of 0 to infinity.
    if (width) c.minWidth = c.maxWidth = *width;
    if (height) c.minHeight = c.maxHeight = *height;
    return c;
  }
  BoxConstraints tightenWidth(double w) const {
    // Fitted into range first, so the result never leaves these constraints: 300 under a maximum
    // of 200 becomes tight at 200.
    w = constrainWidth(w);
    return {w, w, minHeight, maxHeight};
  }
  BoxConstraints tightenHeight(double h) const {
    h = constrainHeight(h);
    return {minWidth, maxWidth, h, h};
  }
  // These constraints narrowed by `inner`, as a child sees them.
  BoxConstraints enforce(const BoxConstraints& inner) const {
    // The minimum must not exceed the maximum here, as std::clamp requires. A range of 100 to 300
    // enforced on an inner 50 to 200 gives 100 to 200.
    auto clampW = [&](double v) { return std::clamp(v, minWidth, maxWidth); };
    auto clampH = [&](double v) { return std::clamp(v, minHeight, maxHeight); };
    return {clampW(inner.minWidth), clampW(inner.maxWidth), clampH(inner.minHeight), clampH(inner.maxHeight)};
  }
  BoxConstraints deflate(double horizontal, double vertical) const {
    // The floor at 0 prevents negative sizes: a maximum of 30 less 40 gives 0. An infinite maximum
    // stays infinite under finite insets.
    auto sub = [](double v, double d) { return std::max(0.0, v - d); };
    return {sub(minWidth, horizontal), sub(maxWidth, horizontal), sub(minHeight, vertical), sub(maxHeight, vertical)};
  }
  friend bool operator==(const BoxConstraints&, const BoxConstraints&) = default;
};

}  // namespace tk

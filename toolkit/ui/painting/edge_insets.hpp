/*
 * Describes distances from the four sides of a box, with totals per axis in the form that
 * BoxConstraints::deflate takes.
 */
#pragma once

#include <algorithm>

namespace tk {

struct EdgeInsets {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;

  static constexpr EdgeInsets all(double v) { return {v, v, v, v}; }
  // Each value goes to both sides of its axis and is not split between them: symmetric(8, 4) has a
  // horizontal() of 16.
  static constexpr EdgeInsets symmetric(double horizontal, double vertical) {
    return {horizontal, vertical, horizontal, vertical};
  }
  static constexpr EdgeInsets only(double left = 0, double top = 0, double right = 0, double bottom = 0) {
    return {left, top, right, bottom};
  }
  static constexpr EdgeInsets fromLTRB(double l, double t, double r, double b) { return {l, t, r, b}; }
  static constexpr EdgeInsets zero() { return {}; }

  constexpr double horizontal() const { return left + right; }
  constexpr double vertical() const { return top + bottom; }
  constexpr bool isZero() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  constexpr EdgeInsets operator+(const EdgeInsets& o) const {
    return {left + o.left, top + o.top, right + o.right, bottom + o.bottom};
  }
  // Takes the larger inset side by side, so overlapping insets are not counted twice: left 10 and
  // left 24 give 24, where operator+ gives 34.
  EdgeInsets max(const EdgeInsets& o) const {
    return {std::max(left, o.left), std::max(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom)};
  }
  friend constexpr bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

}  // namespace tk

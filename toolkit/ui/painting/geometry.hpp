/*
 * Provides the small value types for positions, sizes, rectangles and velocities. Y grows
 * downwards, as a rectangle's bottom is its top plus its height. Equality is exact, with no
 * tolerance for rounding.
 */
#pragma once

#include <cmath>

namespace tk {

// Logical-pixel values of layout, paint and hit testing.
struct Offset {
  double dx = 0;
  double dy = 0;

  double distance() const { return std::hypot(dx, dy); }
  Offset operator+(Offset o) const { return {dx + o.dx, dy + o.dy}; }
  Offset operator-(Offset o) const { return {dx - o.dx, dy - o.dy}; }
  Offset operator-() const { return {-dx, -dy}; }
  Offset operator*(double k) const { return {dx * k, dy * k}; }
  friend bool operator==(const Offset&, const Offset&) = default;
};

struct Size {
  double width = 0;
  double height = 0;

  // Relative to the size's own top-left corner; Rect::center adds the rectangle's origin.
  Offset center() const { return {width / 2, height / 2}; }
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  // Origin and size are stored and the far edges derived, so changing left or top moves the
  // rectangle without resizing it.
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;

  static Rect fromLTWH(double l, double t, double w, double h) { return {l, t, w, h}; }
  static Rect fromCircle(Offset center, double radius) {
    // The square around the circle: centre (10, 10) with radius 4 gives left 6, top 6 and sides of
    // 8.
    return {center.dx - radius, center.dy - radius, radius * 2, radius * 2};
  }
  double right() const { return left + width; }
  double bottom() const { return top + height; }
  Offset center() const { return {left + width / 2, top + height / 2}; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// A velocity in logical pixels per second.
struct Velocity {
  Offset pixelsPerSecond;
  friend bool operator==(const Velocity&, const Velocity&) = default;
};

enum class Axis { horizontal, vertical };

}  // namespace tk

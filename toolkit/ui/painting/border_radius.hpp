/*
 * Describes rounded corners, each with separate x and y radii so that a corner may be elliptical.
 * Equality is exact, which lets the JSON writer collapse four equal corners into one value.
 */
#pragma once

namespace tk {

struct Radius {
  double x = 0;
  double y = 0;
  static constexpr Radius circular(double r) { return {r, r}; }
  static constexpr Radius elliptical(double x, double y) { return {x, y}; }
  friend constexpr bool operator==(const Radius&, const Radius&) = default;
};

// Per-corner radii.
struct BorderRadius {
  // The factories fill these fields by position, so reordering them would silently move radii to
  // other corners.
  Radius topLeft;
  Radius topRight;
  Radius bottomLeft;
  Radius bottomRight;

  static constexpr BorderRadius circular(double r) {
    return {Radius::circular(r), Radius::circular(r), Radius::circular(r), Radius::circular(r)};
  }
  static constexpr BorderRadius all(Radius r) { return {r, r, r, r}; }
  static constexpr BorderRadius only(Radius topLeft = {}, Radius topRight = {}, Radius bottomLeft = {},
                                     Radius bottomRight = {}) {
    return {topLeft, topRight, bottomLeft, bottomRight};
  }
  static constexpr BorderRadius vertical(Radius top = {}, Radius bottom = {}) { return {top, top, bottom, bottom}; }
  // Left corners are the first and third fields, hence the alternating order.
  static constexpr BorderRadius horizontal(Radius left = {}, Radius right = {}) {
    return {left, right, left, right};
  }
  static constexpr BorderRadius zero() { return {}; }

  // A corner of (4, 0) already makes this false, since both axes are compared.
  constexpr bool isZero() const { return *this == BorderRadius{}; }
  friend constexpr bool operator==(const BorderRadius&, const BorderRadius&) = default;
};

}  // namespace tk

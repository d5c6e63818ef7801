/*
 * Represents a 2D affine transform that can be composed, inverted and applied to points or boxes.
 * Products read right to left: (a * b).apply(p) is a.apply(b.apply(p)), up to rounding.
 */
#pragma once

#include <cmath>
#include <optional>

#include "toolkit/ui/painting/geometry.hpp"

namespace tk {

// A 2D affine transform: x' = xx*x + xy*y + x0, y' = yx*x + yy*y + y0.
struct Matrix {
  // The brace initialisers below rely on this order, with yx before xy; swapping fields would
  // silently change them.
  double xx = 1, yx = 0, xy = 0, yy = 1, x0 = 0, y0 = 0;

  static Matrix translation(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }
  static Matrix translation(Offset o) { return translation(o.dx, o.dy); }
  static Matrix scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  // A quarter turn takes (1, 0) to (0, 1), which is clockwise when y points down.
  static Matrix rotation(double radians) {
    const double c = std::cos(radians), s = std::sin(radians);
    return {c, s, -s, c, 0, 0};
  }
  // This transform applied after `first`.
  Matrix operator*(const Matrix& first) const {
    return {xx * first.xx + xy * first.yx, yx * first.xx + yy * first.yx,
            xx * first.xy + xy * first.yy, yx * first.xy + yy * first.yy,
            xx * first.x0 + xy * first.y0 + x0, yx * first.x0 + yy * first.y0 + y0};
  }
  Offset apply(Offset p) const { return {xx * p.dx + xy * p.dy + x0, yx * p.dx + yy * p.dy + y0}; }
  std::optional<Matrix> inverse() const {
    const double det = xx * yy - xy * yx;
    // A zero determinant flattens the plane, so there is no inverse; callers must handle nullopt.
    if (det == 0 || !std::isfinite(det)) return std::nullopt;
    const double ixx = yy / det, ixy = -xy / det, iyx = -yx / det, iyy = xx / det;
    // The offset is undone through the inverted linear part: scale 2 with offset 10 becomes scale
    // 0.5 with offset -5.
    return Matrix{ixx, iyx, ixy, iyy, -(ixx * x0 + ixy * y0), -(iyx * x0 + iyy * y0)};
  }
  bool isIdentity() const { return *this == Matrix{}; }
  bool isTranslation() const { return xx == 1 && yx == 0 && xy == 0 && yy == 1; }
  // The bounding box of `r` once transformed.
  Rect mapRect(const Rect& r) const {
    // Rotation can make any corner the extreme one, so all four are mapped. A 10 by 20 rect at the
    // origin turned a quarter gives left -20, width 20, height 10.
    const Offset a = apply({r.left, r.top}), b = apply({r.right(), r.top}), c = apply({r.left, r.bottom()}),
                 d = apply({r.right(), r.bottom()});
    const double l = std::fmin(std::fmin(a.dx, b.dx), std::fmin(c.dx, d.dx));
    const double t = std::fmin(std::fmin(a.dy, b.dy), std::fmin(c.dy, d.dy));
    const double rr = std::fmax(std::fmax(a.dx, b.dx), std::fmax(c.dx, d.dx));
    const double bb = std::fmax(std::fmax(a.dy, b.dy), std::fmax(c.dy, d.dy));
    return {l, t, rr - l, bb - t};
  }
  friend bool operator==(const Matrix&, const Matrix&) = default;
};

}  // namespace tk

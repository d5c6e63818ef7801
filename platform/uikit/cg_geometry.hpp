#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace ios {

// Core Graphics' value types in points (or pixels where a caller says so).
struct CGPoint {
  double x = 0;
  double y = 0;
  friend bool operator==(const CGPoint&, const CGPoint&) = default;
};

struct CGSize {
  double width = 0;
  double height = 0;
  friend bool operator==(const CGSize&, const CGSize&) = default;
};

// A rectangle with the platform's null value: the intersection of rectangles
// that do not meet. Width and height are never negative here.
struct CGRect {
  CGPoint origin;
  CGSize size;

  static CGRect null() {
    const double inf = std::numeric_limits<double>::infinity();
    return {{inf, inf}, {0, 0}};
  }
  static CGRect make(double x, double y, double w, double h) { return {{x, y}, {w, h}}; }

  [[nodiscard]] bool isNull() const { return std::isinf(origin.x) || std::isinf(origin.y); }
  [[nodiscard]] bool isEmpty() const { return isNull() || size.width <= 0 || size.height <= 0; }
  [[nodiscard]] double minX() const { return origin.x; }
  [[nodiscard]] double minY() const { return origin.y; }
  [[nodiscard]] double maxX() const { return origin.x + size.width; }
  [[nodiscard]] double maxY() const { return origin.y + size.height; }
  [[nodiscard]] double width() const { return size.width; }
  [[nodiscard]] double height() const { return size.height; }

  [[nodiscard]] CGRect intersection(const CGRect& other) const {
    if (isNull() || other.isNull()) return null();
    const double x0 = std::max(minX(), other.minX());
    const double y0 = std::max(minY(), other.minY());
    const double x1 = std::min(maxX(), other.maxX());
    const double y1 = std::min(maxY(), other.maxY());
    if (x1 < x0 || y1 < y0) return null();
    return make(x0, y0, x1 - x0, y1 - y0);
  }
  // Grows by dx, dy on every side (shrinks when negative).
  [[nodiscard]] CGRect insetBy(double dx, double dy) const {
    if (isNull()) return null();
    const double w = size.width - 2 * dx;
    const double h = size.height - 2 * dy;
    if (w < 0 || h < 0) return null();
    return make(origin.x + dx, origin.y + dy, w, h);
  }
  [[nodiscard]] bool contains(const CGRect& other) const {
    if (isNull() || other.isNull()) return false;
    return other.minX() >= minX() && other.minY() >= minY() && other.maxX() <= maxX() && other.maxY() <= maxY();
  }
  [[nodiscard]] bool contains(const CGPoint& p) const {
    return !isNull() && p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
  }
  // The smallest rectangle of whole numbers holding this one.
  [[nodiscard]] CGRect integral() const {
    if (isNull()) return null();
    const double x0 = std::floor(minX());
    const double y0 = std::floor(minY());
    return make(x0, y0, std::ceil(maxX()) - x0, std::ceil(maxY()) - y0);
  }
  friend bool operator==(const CGRect&, const CGRect&) = default;
};

}  // namespace ios

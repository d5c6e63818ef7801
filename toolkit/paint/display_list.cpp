/*
 * Builds the geometry that display lists carry and checks that their pushes and pops match.
 * Rounded rectangles are made drawable by fitting their radii to the sides, and paths grow by
 * appending verbs and points in step. Arcs, ovals and rounded corners are reduced to lines and
 * cubics, so a reader of a path handles just four verbs.
 */
#include "toolkit/paint/display_list.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace tk {

namespace {

// A square corner stays square when the box grows, while a rounded one shrinks no further than
// zero: radius 4 with delta -6 gives 0.
Radius grownRadius(Radius r, double delta) {
  if (r.x <= 0 || r.y <= 0) return {};
  return {std::max(0.0, r.x + delta), std::max(0.0, r.y + delta)};
}

Radius nonNegative(Radius r) {
  // A corner with one zero axis is square.
  if (!(r.x > 0) || !(r.y > 0)) return {};
  return r;
}

}  // namespace

// One factor scales every corner on both axes, which keeps their proportions. With width 100 and
// two top radii of 80, k is 100 / 160 = 0.625 and both become 50, if no other side is tighter.
RRect RRect::normalized() const {
  RRect out{rect,
            {nonNegative(radii.topLeft), nonNegative(radii.topRight), nonNegative(radii.bottomLeft),
             nonNegative(radii.bottomRight)}};
  if (out.radii.isZero()) return out;
  const double w = std::max(0.0, rect.width), h = std::max(0.0, rect.height);
  const BorderRadius& r = out.radii;
  double k = 1;
  auto fit = [&k](double side, double a, double b) {
    // The sum exceeds a side that is at least 0, so the divisor is positive; a zero side brings k
    // to 0.
    if (a + b > side) k = std::min(k, side / (a + b));
  };
  fit(w, r.topLeft.x, r.topRight.x);
  fit(w, r.bottomLeft.x, r.bottomRight.x);
  fit(h, r.topLeft.y, r.bottomLeft.y);
  fit(h, r.topRight.y, r.bottomRight.y);
  if (k < 1) {
    for (Radius* c : {&out.radii.topLeft, &out.radii.topRight, &out.radii.bottomLeft, &out.radii.bottomRight}) {
      c->x *= k;
      c->y *= k;
    }
  }
  return out;
}

// Works from the centre, so shrinking by more than half the size leaves an empty box there, not a
// negative one. The radii are not refitted to the new sides; normalized() does that.
RRect RRect::inflated(double delta) const {
  const Offset c = rect.center();
  const double w = std::max(0.0, rect.width + 2 * delta), h = std::max(0.0, rect.height + 2 * delta);
  return RRect{Rect{c.dx - w / 2, c.dy - h / 2, w, h},
               {grownRadius(radii.topLeft, delta), grownRadius(radii.topRight, delta),
                grownRadius(radii.bottomLeft, delta), grownRadius(radii.bottomRight, delta)}};
}

Path& Path::moveTo(Offset p) {
  verbs.push_back(Verb::moveTo);
  points.push_back(p);
  return *this;
}

Path& Path::lineTo(Offset p) {
  if (verbs.empty()) return moveTo(p);
  verbs.push_back(Verb::lineTo);
  points.push_back(p);
  return *this;
}

Path& Path::cubicTo(Offset c1, Offset c2, Offset p) {
  // A curve with no current point starts at its own first control point.
  if (verbs.empty()) moveTo(c1);
  verbs.push_back(Verb::cubicTo);
  points.insert(points.end(), {c1, c2, p});
  return *this;
}

// Angles are ellipse parameters in radians, and a positive sweep turns clockwise with y pointing
// down. A zero or non-finite sweep still leaves the start point in the path.
Path& Path::arcTo(Rect oval, double startRadians, double sweepRadians, bool forceMoveTo) {
  const double rx = oval.width / 2, ry = oval.height / 2;
  const Offset c = oval.center();
  auto at = [&](double a) { return Offset{c.dx + rx * std::cos(a), c.dy + ry * std::sin(a)}; };
  const Offset start = at(startRadians);
  // After a close a new subpath begins, so no line is drawn from the closed figure to the arc.
  if (forceMoveTo || verbs.empty() || verbs.back() == Verb::close) {
    moveTo(start);
  } else {
    lineTo(start);
  }
  if (sweepRadians == 0 || !std::isfinite(sweepRadians)) return *this;
  // At most a quarter turn per curve keeps the cubic within 0.03 % of the ellipse.
  const int pieces = std::max(1, static_cast<int>(std::ceil(std::abs(sweepRadians) / (std::numbers::pi / 2) - 1e-9)));
  const double step = sweepRadians / pieces;
  // Handle length relative to the tangent, about 0.5523 for a quarter turn. A negative sweep makes
  // it negative too, which turns the handles the right way.
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  double a0 = startRadians;
  for (int i = 0; i < pieces; ++i) {
    const double a1 = a0 + step;
    const Offset p0 = at(a0), p1 = at(a1);
    const Offset d0{-rx * std::sin(a0), ry * std::cos(a0)}, d1{-rx * std::sin(a1), ry * std::cos(a1)};
    cubicTo(p0 + d0 * k, p1 - d1 * k, p1);
    a0 = a1;
  }
  return *this;
}

// Adds no point, and does nothing on an empty or just closed path.
Path& Path::close() {
  if (!verbs.empty() && verbs.back() != Verb::close) verbs.push_back(Verb::close);
  return *this;
}

Path& Path::addRect(Rect r) {
  moveTo({r.left, r.top});
  lineTo({r.right(), r.top});
  lineTo({r.right(), r.bottom()});
  lineTo({r.left, r.bottom()});
  return close();
}

// Each corner first draws the straight side leading to it, through the line in arcTo or straight
// to the square corner. The last corner ends at the starting point.
Path& Path::addRRect(const RRect& rr) {
  const RRect n = rr.normalized();
  if (n.isRect()) return addRect(n.rect);
  const Rect& r = n.rect;
  const BorderRadius& c = n.radii;
  constexpr double quarter = std::numbers::pi / 2;
  // Clockwise from the top-left corner's end, each corner an arc of its own ellipse.
  auto corner = [this](Rect oval, double start, Offset square) {
    if (oval.width == 0 || oval.height == 0) {
      lineTo(square);
    } else {
      arcTo(oval, start, quarter);
    }
  };
  moveTo({r.left + c.topLeft.x, r.top});
  // The oval is the corner's whole ellipse: for a right edge at 100 and radius 10 it spans 80 to
  // 100, and the arc begins at x = 90.
  corner({r.right() - 2 * c.topRight.x, r.top, 2 * c.topRight.x, 2 * c.topRight.y}, -quarter, {r.right(), r.top});
  corner({r.right() - 2 * c.bottomRight.x, r.bottom() - 2 * c.bottomRight.y, 2 * c.bottomRight.x, 2 * c.bottomRight.y},
         0, {r.right(), r.bottom()});
  corner({r.left, r.bottom() - 2 * c.bottomLeft.y, 2 * c.bottomLeft.x, 2 * c.bottomLeft.y}, quarter,
         {r.left, r.bottom()});
  corner({r.left, r.top, 2 * c.topLeft.x, 2 * c.topLeft.y}, 2 * quarter, {r.left, r.top});
  return close();
}

Path& Path::addOval(Rect oval) {
  // The forced move keeps the oval from being joined to earlier content.
  arcTo(oval, 0, 2 * std::numbers::pi, true);
  return close();
}

// For a general cubic the box can be larger than the curve, and stroke width is not included.
Rect Path::bounds() const {
  // Control points included: a cubic lies in their hull, and for arcs of at most a
  // quarter turn that hull is the ellipse's own box.
  if (points.empty()) return {};
  double l = std::numeric_limits<double>::infinity(), t = l, r = -l, b = -l;
  for (const Offset& p : points) {
    l = std::min(l, p.dx);
    t = std::min(t, p.dy);
    r = std::max(r, p.dx);
    b = std::max(b, p.dy);
  }
  return {l, t, r - l, b - t};
}

// A pop before its push fails at once, even if the totals match. Items inside a DrawPicture are
// not examined, and a new push type must be added to this test.
bool DisplayList::balanced() const {
  int depth = 0;
  for (const DisplayItem& item : items) {
    if (std::holds_alternative<Pop>(item)) {
      if (--depth < 0) return false;
    } else if (std::holds_alternative<PushClip>(item) || std::holds_alternative<PushTransform>(item) ||
               std::holds_alternative<PushOpacity>(item) || std::holds_alternative<PushBlur>(item) ||
               std::holds_alternative<PushBlend>(item) || std::holds_alternative<PushMask>(item)) {
      ++depth;
    }
  }
  return depth == 0;
}

}  // namespace tk

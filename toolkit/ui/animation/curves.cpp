/*
 * Easing functions are immutable objects shared behind the Curve handle, so copying a curve copies
 * a pointer. Curve::transform clamps the progress and answers both ends itself before asking the
 * implementation. Interval and Flipped wrap another Curve and call it through the same handle, so
 * nested curves get that treatment too.
 */
#include "toolkit/ui/animation/curves.hpp"

#include <algorithm>

namespace tk {

namespace {

struct Linear final : detail::CurveImpl {
  double transform(double t) const override { return t; }
};

struct Cubic final : detail::CurveImpl {
  double a, b, c, d;
  Cubic(double a_, double b_, double c_, double d_) : a(a_), b(b_), c(c_), d(d_) {}
  static double at(double p1, double p2, double m) {
    // The end points 0 and 1 are built in, so the first Bézier term vanishes. For 0.42 and 0.58 at
    // 0.5: 0.1575 + 0.2175 + 0.125 = 0.5.
    return 3 * p1 * (1 - m) * (1 - m) * m + 3 * p2 * (1 - m) * m * m + m * m * m;
  }
  double transform(double t) const override {
    // Find the curve parameter whose x is t, then return its y.
    double lo = 0.0;
    double hi = 1.0;
    // Bisection needs x to rise steadily, so a and c must lie in 0..1; b and d may go outside to
    // overshoot. Sixty halvings narrow the parameter to about the precision of a double.
    for (int i = 0; i < 60; ++i) {
      const double mid = (lo + hi) / 2;
      if (at(a, c, mid) < t) {
        lo = mid;
      } else {
        hi = mid;
      }
    }
    return at(b, d, (lo + hi) / 2);
  }
};

struct Interval final : detail::CurveImpl {
  double begin, end;
  Curve inner;
  Interval(double b, double e, Curve c) : begin(b), end(e), inner(std::move(c)) {}
  double transform(double t) const override {
    // These two tests also cover begin == end, so the division below never sees a zero width. An
    // interval 0.5..1 at 0.75 passes 0.5 on.
    if (t <= begin) return 0.0;
    if (t >= end) return 1.0;
    return inner.transform((t - begin) / (end - begin));
  }
};

struct Function final : detail::CurveImpl {
  std::function<double(double)> f;
  explicit Function(std::function<double(double)> fn) : f(std::move(fn)) {}
  double transform(double t) const override { return f(t); }
};

struct Flipped final : detail::CurveImpl {
  Curve inner;
  explicit Flipped(Curve c) : inner(std::move(c)) {}
  // Decelerate flipped at 0.25 is 1 - 0.9375 = 0.0625, a slow start instead of a slow end.
  double transform(double t) const override { return 1.0 - inner.transform(1.0 - t); }
};

const std::shared_ptr<const detail::CurveImpl>& linearImpl() {
  // Built on first use, so curve constants at namespace scope can be initialized in any order.
  // Sharing it makes default and linear curves compare equal.
  static const std::shared_ptr<const detail::CurveImpl> impl = std::make_shared<Linear>();
  return impl;
}

}  // namespace

Curve::Curve() : _impl(linearImpl()) {}

double Curve::transform(double t) const {
  t = std::clamp(t, 0.0, 1.0);
  // The ends are exact whatever the curve's arithmetic.
  if (t == 0.0 || t == 1.0) return t;
  return _impl->transform(t);
}

Curve Curve::linear() { return Curve(linearImpl()); }
Curve Curve::cubic(double a, double b, double c, double d) { return Curve(std::make_shared<Cubic>(a, b, c, d)); }
Curve Curve::interval(double begin, double end, Curve inner) {
  return Curve(std::make_shared<Interval>(begin, end, std::move(inner)));
}
Curve Curve::fromFunction(std::function<double(double)> f) { return Curve(std::make_shared<Function>(std::move(f))); }
Curve Curve::flipped() const { return Curve(std::make_shared<Flipped>(*this)); }

}  // namespace tk

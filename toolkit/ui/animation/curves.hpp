#pragma once

#include <functional>
#include <memory>

namespace tk {

namespace detail {
struct CurveImpl {
  virtual ~CurveImpl() = default;
  virtual double transform(double t) const = 0;
};
}  // namespace detail

// Maps animation progress 0..1 to eased progress (which may overshoot, as an
// ease-out-back does). Curves compare equal when they are the same curve.
class Curve {
 public:
  Curve();  // linear
  double transform(double t) const;

  static Curve linear();
  // A cubic Bézier from (0,0) to (1,1) through (a,b) and (c,d), as CSS easings.
  static Curve cubic(double a, double b, double c, double d);
  // `inner` run between `begin` and `end` of the parent's progress: 0 before, 1 after.
  static Curve interval(double begin, double end, Curve inner = Curve());
  static Curve fromFunction(std::function<double(double)> f);
  // The curve played backwards.
  Curve flipped() const;

  friend bool operator==(const Curve& a, const Curve& b) noexcept { return a._impl == b._impl; }

 private:
  explicit Curve(std::shared_ptr<const detail::CurveImpl> impl) : _impl(std::move(impl)) {}
  std::shared_ptr<const detail::CurveImpl> _impl;
};

// The usual easings.
namespace Curves {
inline const Curve linear = Curve::linear();
inline const Curve ease = Curve::cubic(0.25, 0.1, 0.25, 1.0);
inline const Curve easeIn = Curve::cubic(0.42, 0.0, 1.0, 1.0);
inline const Curve easeOut = Curve::cubic(0.0, 0.0, 0.58, 1.0);
inline const Curve easeInOut = Curve::cubic(0.42, 0.0, 0.58, 1.0);
inline const Curve easeInCubic = Curve::cubic(0.55, 0.055, 0.675, 0.19);
inline const Curve easeOutCubic = Curve::cubic(0.215, 0.61, 0.355, 1.0);
inline const Curve easeInOutCubic = Curve::cubic(0.645, 0.045, 0.355, 1.0);
inline const Curve easeOutBack = Curve::cubic(0.175, 0.885, 0.32, 1.275);
inline const Curve fastOutSlowIn = Curve::cubic(0.4, 0.0, 0.2, 1.0);
inline const Curve decelerate = Curve::fromFunction([](double t) { return 1.0 - (1.0 - t) * (1.0 - t); });
}  // namespace Curves

}  // namespace tk

/*
 * Animated values are read by pulling: a listener is told only that something changed and then
 * calls value(). CurvedAnimation and TweenAnimation keep no current value; each read asks the
 * parent and maps the answer, so chained animations stay in step without copying. Their listeners
 * are registered directly on the parent, which they hold by plain pointer and which must therefore
 * stay alive as long as they are used. ConstantAnimation stands in where an animation is expected
 * but nothing changes.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "toolkit/async/change_notifier.hpp"
#include "toolkit/ui/animation/curves.hpp"
#include "toolkit/ui/listenable.hpp"
#include "toolkit/ui/painting/alignment.hpp"
#include "toolkit/ui/painting/border_radius.hpp"
#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/painting/edge_insets.hpp"
#include "toolkit/ui/painting/geometry.hpp"

namespace tk {

// A direction does not prove that frames are running: AnimationController::setValue(0.5) within
// bounds 0..1 stops the ticker, yet reports forward or reverse. Ask the controller's isAnimating
// for that.
enum class AnimationStatus { dismissed, forward, reverse, completed };

// A value that changes over time, with listeners for its value and its status.
class AnimationBase : public Listenable {
 public:
  virtual AnimationStatus status() const = 0;
  virtual ListenerId addStatusListener(std::function<void(AnimationStatus)> listener) const = 0;
  virtual void removeStatusListener(ListenerId id) const = 0;

  bool isCompleted() const { return status() == AnimationStatus::completed; }
  bool isDismissed() const { return status() == AnimationStatus::dismissed; }
  bool isRunningForward() const { return status() == AnimationStatus::forward; }
};

template <class T>
class Animation : public AnimationBase {
 public:
  virtual T value() const = 0;
};

// The value between `a` and `b` at `t` (0 gives a, 1 gives b).
inline double lerp(double a, double b, double t) { return a + (b - a) * t; }
inline Color lerp(Color a, Color b, double t) { return Color::lerp(a, b, t); }
inline Offset lerp(Offset a, Offset b, double t) { return {lerp(a.dx, b.dx, t), lerp(a.dy, b.dy, t)}; }
inline Size lerp(Size a, Size b, double t) { return {lerp(a.width, b.width, t), lerp(a.height, b.height, t)}; }
inline Alignment lerp(Alignment a, Alignment b, double t) { return {lerp(a.x, b.x, t), lerp(a.y, b.y, t)}; }
inline EdgeInsets lerp(const EdgeInsets& a, const EdgeInsets& b, double t) {
  return {lerp(a.left, b.left, t), lerp(a.top, b.top, t), lerp(a.right, b.right, t), lerp(a.bottom, b.bottom, t)};
}
inline Radius lerp(Radius a, Radius b, double t) { return {lerp(a.x, b.x, t), lerp(a.y, b.y, t)}; }
inline BorderRadius lerp(const BorderRadius& a, const BorderRadius& b, double t) {
  return {lerp(a.topLeft, b.topLeft, t), lerp(a.topRight, b.topRight, t), lerp(a.bottomLeft, b.bottomLeft, t),
          lerp(a.bottomRight, b.bottomRight, t)};
}

// An animation that forwards its listeners to a parent and maps its value.
template <class T>
class DerivedAnimation : public Animation<T> {
 public:
  explicit DerivedAnimation(const AnimationBase& parent) : _parent(&parent) {}
  // The id comes from the parent, so it is valid there as well as here. The parent keeps the
  // listener after this object is destroyed, so whoever added it must still remove it.
  Listenable::ListenerId addListener(std::function<void()> l) const override { return _parent->addListener(std::move(l)); }
  void removeListener(Listenable::ListenerId id) const override { _parent->removeListener(id); }
  AnimationStatus status() const override { return _parent->status(); }
  Listenable::ListenerId addStatusListener(std::function<void(AnimationStatus)> l) const override {
    return _parent->addStatusListener(std::move(l));
  }
  void removeStatusListener(Listenable::ListenerId id) const override { _parent->removeStatusListener(id); }

 protected:
  const AnimationBase& parent() const { return *_parent; }

 private:
  const AnimationBase* _parent;
};

// The parent's value through a curve (and `reverseCurve` while reversing). The
// parent must outlive it.
class CurvedAnimation final : public DerivedAnimation<double> {
 public:
  CurvedAnimation(const Animation<double>& parent, Curve curve, std::optional<Curve> reverseCurve = std::nullopt)
      : DerivedAnimation(parent), _source(&parent), _curve(std::move(curve)), _reverse(std::move(reverseCurve)) {}
  double value() const override {
    // Status picks the curve, so the value can jump when the direction turns midway. With a linear
    // curve and a decelerate reverse curve, a parent at 0.5 gives 0.5 going forward and 0.75 once
    // reversing.
    const bool reversing = _reverse && _source->status() == AnimationStatus::reverse;
    return (reversing ? *_reverse : _curve).transform(_source->value());
  }

 private:
  // The same object as the base's parent, kept with its full type because AnimationBase has no
  // value().
  const Animation<double>* _source;
  Curve _curve;
  std::optional<Curve> _reverse;
};

template <class T>
class TweenAnimation;

// From `begin` to `end`: `Tween<double>{1, 0.95}.animate(controller)`.
template <class T>
struct Tween {
  T begin;
  T end;
  T transform(double t) const {
    // The ends are returned as they are, because a + (b - a) * 1 can miss b by rounding: from 1e16
    // to 1 it gives 0. Other values of t are not clamped, so an overshooting curve extrapolates:
    // {1, 0.95} at 1.1 gives 0.945.
    if (t == 0.0) return begin;
    if (t == 1.0) return end;
    return lerp(begin, end, t);
  }
  // The tween is copied into the result, so calling this on a temporary is fine; the parent is
  // only pointed to.
  TweenAnimation<T> animate(const Animation<double>& parent) const { return TweenAnimation<T>(parent, *this); }
};

template <class T>
class TweenAnimation final : public DerivedAnimation<T> {
 public:
  TweenAnimation(const Animation<double>& parent, Tween<T> tween)
      : DerivedAnimation<T>(parent), _source(&parent), _tween(std::move(tween)) {}
  T value() const override { return _tween.transform(_source->value()); }

 private:
  const Animation<double>* _source;
  Tween<T> _tween;
};

// An animation that stays at one value.
template <class T>
class ConstantAnimation final : public Animation<T> {
 public:
  explicit ConstantAnimation(T value) : _value(std::move(value)) {}
  T value() const override { return _value; }
  // Completed from the start and never notified, so code waiting for the end must check the status
  // first instead of relying on a listener.
  AnimationStatus status() const override { return AnimationStatus::completed; }
  // The listener is dropped. The 0 is a placeholder that removeListener ignores.
  Listenable::ListenerId addListener(std::function<void()>) const override { return 0; }
  void removeListener(Listenable::ListenerId) const override {}
  Listenable::ListenerId addStatusListener(std::function<void(AnimationStatus)>) const override { return 0; }
  void removeStatusListener(Listenable::ListenerId) const override {}

 private:
  T _value;
};

}  // namespace tk

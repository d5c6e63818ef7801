/*
 * Describes four widgets that animate opacity, scale, position and box look, together with the
 * timing they share. Each widget holds only what should be reached (a target, an ImplicitAnimation
 * and a child) and hands these out read-only. The value on screen at a given moment is not a
 * member of these classes, so a rebuild can swap in a new widget with another target.
 * createState() supplies the companion object that reads them back through the accessors.
 */
#pragma once

#include "toolkit/ui/animation/animation_controller.hpp"
#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/stateful_widget.hpp"
#include "toolkit/ui/widgets/box.hpp"

// Widgets that animate to new values by themselves: give them another value
// and they move there over `duration` along `curve`.
namespace tk {

// Leaving duration out gives zero, so a caller that wants visible movement has to set it.
struct ImplicitAnimation {
  Duration duration{0};
  Curve curve;
  VoidCallback onEnd;
};

class AnimatedOpacity final : public StatefulWidget {
 public:
  AnimatedOpacity(double opacity, ImplicitAnimation animation, WidgetPtr child)
      : _opacity(opacity), _animation(std::move(animation)), _child(std::move(child)) {}
  double target() const noexcept { return _opacity; }
  const ImplicitAnimation& animation() const noexcept { return _animation; }
  const WidgetPtr& child() const noexcept { return _child; }
  std::shared_ptr<StateBase> createState() const override;

 private:
  double _opacity;
  ImplicitAnimation _animation;
  WidgetPtr _child;
};

class AnimatedScale final : public StatefulWidget {
 public:
  AnimatedScale(double scale, ImplicitAnimation animation, WidgetPtr child)
      : _scale(scale), _animation(std::move(animation)), _child(std::move(child)) {}
  double target() const noexcept { return _scale; }
  const ImplicitAnimation& animation() const noexcept { return _animation; }
  const WidgetPtr& child() const noexcept { return _child; }
  std::shared_ptr<StateBase> createState() const override;

 private:
  double _scale;
  ImplicitAnimation _animation;
  WidgetPtr _child;
};

// Slides its child by a fraction of its size.
class AnimatedSlide final : public StatefulWidget {
 public:
  // The offset counts in fractions of the child's size, not in pixels: {0.5, 0} for a child 200
  // wide means a shift of 100.
  AnimatedSlide(Offset offset, ImplicitAnimation animation, WidgetPtr child)
      : _offset(offset), _animation(std::move(animation)), _child(std::move(child)) {}
  Offset target() const noexcept { return _offset; }
  const ImplicitAnimation& animation() const noexcept { return _animation; }
  const WidgetPtr& child() const noexcept { return _child; }
  std::shared_ptr<StateBase> createState() const override;

 private:
  Offset _offset;
  ImplicitAnimation _animation;
  WidgetPtr _child;
};

// A box whose size, padding, margin, colour, radii and shadows animate.
class AnimatedContainer final : public StatefulWidget {
 public:
  // The child may be left out here, unlike in the other three widgets, so child() can return null
  // for a plain decorated box.
  AnimatedContainer(BoxOptions box, ImplicitAnimation animation, WidgetPtr child = nullptr)
      : _box(std::move(box)), _animation(std::move(animation)), _child(std::move(child)) {}
  const BoxOptions& target() const noexcept { return _box; }
  const ImplicitAnimation& animation() const noexcept { return _animation; }
  const WidgetPtr& child() const noexcept { return _child; }
  std::shared_ptr<StateBase> createState() const override;

 private:
  BoxOptions _box;
  ImplicitAnimation _animation;
  WidgetPtr _child;
};

// Takes both ends by const reference and returns a new value, so the two boxes being blended stay
// unchanged from one step to the next.
BoxOptions lerp(const BoxOptions& a, const BoxOptions& b, double t);

}  // namespace tk

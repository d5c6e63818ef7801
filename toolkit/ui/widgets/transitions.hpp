#pragma once

#include "toolkit/ui/animation/animation.hpp"
#include "toolkit/ui/stateless_widget.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/builders.hpp"

// Widgets driven by an animation object: they rebuild at every frame it runs.
// The animation must outlive them (a state's member, disposed with the state).
namespace tk {

using AnimatedBuilder = ListenableBuilder;

class FadeTransition final : public StatelessWidget {
 public:
  FadeTransition(const Animation<double>& opacity, WidgetPtr child) : _opacity(&opacity), _child(std::move(child)) {}
  WidgetPtr build(BuildContext&) const override {
    return AnimatedBuilder(*_opacity, [a = _opacity, c = _child](BuildContext&) { return Opacity(a->value(), c); });
  }

 private:
  const Animation<double>* _opacity;
  WidgetPtr _child;
};

class ScaleTransition final : public StatelessWidget {
 public:
  ScaleTransition(const Animation<double>& scale, WidgetPtr child) : _scale(&scale), _child(std::move(child)) {}
  WidgetPtr build(BuildContext&) const override {
    return AnimatedBuilder(*_scale,
                           [a = _scale, c = _child](BuildContext&) { return Transform::scale(a->value(), c); });
  }

 private:
  const Animation<double>* _scale;
  WidgetPtr _child;
};

// Moves its child by a fraction of its own size.
class SlideTransition final : public StatelessWidget {
 public:
  SlideTransition(const Animation<Offset>& position, WidgetPtr child) : _position(&position), _child(std::move(child)) {}
  WidgetPtr build(BuildContext&) const override {
    return AnimatedBuilder(*_position,
                           [a = _position, c = _child](BuildContext&) { return FractionalTranslation(a->value(), c); });
  }

 private:
  const Animation<Offset>* _position;
  WidgetPtr _child;
};

// Turns its child; the animation's value counts whole turns.
class RotationTransition final : public StatelessWidget {
 public:
  RotationTransition(const Animation<double>& turns, WidgetPtr child) : _turns(&turns), _child(std::move(child)) {}
  WidgetPtr build(BuildContext&) const override;

 private:
  const Animation<double>* _turns;
  WidgetPtr _child;
};

}  // namespace tk

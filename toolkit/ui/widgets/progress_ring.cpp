/*
 * Animates a progress ring between values by rebuilding a circular indicator on every controller
 * tick. The state keeps the two ends of the current run, and the controller's value, passed
 * through the curve, picks the point between them.
 */
#include "toolkit/ui/widgets/progress_ring.hpp"

#include <algorithm>
#include <memory>

#include "toolkit/ui/animation/animation.hpp"
#include "toolkit/ui/animation/animation_controller.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/progress.hpp"

namespace tk {

namespace {

double clampedRingValue(double v) { return std::clamp(v, 0.0, 1.0); }

class ProgressRingState final : public State<ProgressRing> {
 protected:
  void initState() override {
    // The controller starts at its end value 1, so with a curve that ends at 1 the first build
    // shows the target without a run.
    _controller = std::make_unique<AnimationController>(
        *this, AnimationControllerOptions{.duration = widget().options().duration, .value = 1});
    _from = _to = clampedRingValue(widget().options().value);
    _controller->addListener([this] {
      if (mounted()) setState();
    });
  }

  void didUpdateWidget(const ProgressRing&) override {
    _controller->setDuration(widget().options().duration);
    const double next = clampedRingValue(widget().options().value);
    // Compares with the target, not the value on screen, so a rebuild with the same value leaves a
    // run in progress alone.
    if (next == _to) return;
    // From what is on screen, so a change mid-run does not jump back.
    _from = shown();
    // Set only after shown() was read, since shown() depends on the old target.
    _to = next;
    _controller->forward(0.0);
  }

  void dispose() override { _controller->dispose(); }

  WidgetPtr build(BuildContext&) override {
    const auto& o = widget().options();
    const double side = 2 * o.radius;
    return SizedBox({side, side}, CircularProgressIndicator({.value = shown(),
                                                             .strokeWidth = o.lineWidth,
                                                             .color = o.progressColor,
                                                             .backgroundColor = o.trackColor,
                                                             .roundCap = o.roundCap}));
  }

 private:
  // Halfway from 0.2 to 0.6 on a linear curve this gives 0.4. From t = 1 on it returns the target
  // itself, which avoids rounding and cuts off a curve's overshoot.
  double shown() const {
    const double t = widget().options().curve.transform(_controller->value());
    return t >= 1.0 ? _to : lerp(_from, _to, t);
  }

  std::unique_ptr<AnimationController> _controller;
  double _from = 0;
  double _to = 0;
};

}  // namespace

std::shared_ptr<StateBase> ProgressRing::createState() const { return std::make_shared<ProgressRingState>(); }

}  // namespace tk

#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "toolkit/async/timer.hpp"
#include "toolkit/ui/animation/animation_controller.hpp"
#include "toolkit/ui/animation/ticker.hpp"
#include "toolkit/ui/state.hpp"

namespace quorvel {

// The press feedback of the filled buttons: a medium haptic, a shrink to 95 %
// over 100 ms and, 150 ms after each accepted tap, the spring back. Owned by
// the button's state; `dispose` drops the pending spring-backs with it, so a
// button removed right after a tap runs nothing more.
class ButtonPressFeedback {
 public:
  static constexpr auto kShrinkDuration = std::chrono::milliseconds(100);
  static constexpr auto kReverseDelay = std::chrono::milliseconds(150);
  static constexpr double kPressedScale = 0.95;

  explicit ButtonPressFeedback(tk::TickerProvider& vsync);
  ButtonPressFeedback(const ButtonPressFeedback&) = delete;
  ButtonPressFeedback& operator=(const ButtonPressFeedback&) = delete;

  // Haptic, shrink, and the spring back scheduled; the caller then calls its action.
  void press();
  // 1.0 at rest, 0.95 fully pressed.
  double scale() const { return 1.0 - (1.0 - kPressedScale) * _controller->value(); }
  const tk::AnimationController& controller() const { return *_controller; }
  void dispose();

 private:
  std::unique_ptr<tk::AnimationController> _controller;
  // One per tap still waiting: taps are never debounced.
  std::vector<tk::Timer> _reverses;
};

// The state of a filled button: its press feedback, rebuilding the button as
// it shrinks and springs back, and dropped with the state.
template <typename W>
class PressFeedbackState : public tk::State<W> {
 protected:
  void initState() override {
    _feedback.emplace(*this);
    _feedback->controller().addListener([this] {
      if (this->mounted()) this->setState();
    });
  }
  void dispose() override { _feedback->dispose(); }

  // Feedback for a tap the button accepts, then its action.
  template <typename Action>
  void pressThen(const Action& action) {
    _feedback->press();
    if (action) action();
  }
  double scale() const { return _feedback->scale(); }

 private:
  std::optional<ButtonPressFeedback> _feedback;
};

}  // namespace quorvel

/*
 * Plays the press animation on one controller: each press runs it forward and queues a timer that
 * runs it back.
 */
#include "app/lib/domains/shared/ui/components/buttons/detail/button_press_feedback.hpp"

#include <algorithm>

#include "toolkit/ui/haptic_feedback.hpp"

namespace quorvel {

ButtonPressFeedback::ButtonPressFeedback(tk::TickerProvider& vsync)
    : _controller(std::make_unique<tk::AnimationController>(
          vsync, tk::AnimationControllerOptions{.duration = kShrinkDuration})) {}

void ButtonPressFeedback::press() {
  tk::HapticFeedback::mediumImpact();
  _controller->forward();
  // Drops the timers that have fired, so the list holds only waiting ones.
  std::erase_if(_reverses, [](const tk::Timer& t) { return !t.isActive(); });
  _reverses.push_back(tk::Timer::once(kReverseDelay, [this] { _controller->reverse(); }));
}

void ButtonPressFeedback::dispose() {
  // Timers go first, because their callbacks use the controller.
  _reverses.clear();
  _controller->dispose();
}

}  // namespace quorvel

#include "app/lib/domains/shared/ui/components/generation_relaunch/relaunch_clock_builder.hpp"

#include <chrono>

#include "toolkit/async/event_loop.hpp"

namespace quorvel {

std::shared_ptr<tk::StateBase> RelaunchClockBuilder::createState() const {
  return std::make_shared<RelaunchClockBuilderState>();
}

tk::WidgetPtr RelaunchClockBuilderState::build(tk::BuildContext& context) {
  const auto& options = widget().options();
  // One reading of the clock, so the timer and the view agree on "now".
  const tk::DateTime now = tk::EventLoop::current().clock().nowLocal();
  const auto states = options.states ? options.states(now) : std::vector<RelaunchState>{};
  schedule(nextRelaunchCheckAt(states, now), now);
  return options.builder ? options.builder(context, now) : tk::WidgetPtr();
}

void RelaunchClockBuilderState::schedule(const std::optional<tk::DateTime>& next, const tk::DateTime& now) {
  const bool sameTime = next.has_value() == _scheduledAt.has_value() &&
                        (!next || next->isAtSameMomentAs(*_scheduledAt));
  if (sameTime && _timer.isActive()) return;
  _timer.cancel();
  _scheduledAt = next;
  if (!next) return;
  const auto delay = std::chrono::duration_cast<tk::Clock::Monotonic>(next->difference(now)) +
                     std::chrono::duration_cast<tk::Clock::Monotonic>(RelaunchClockBuilder::kMargin);
  ++_timersStarted;
  // The timer goes with this state (dispose, or the handle's destruction), so `this` is alive when it fires.
  _timer = tk::Timer::once(delay, [this] {
    if (mounted()) setState();
  });
}

}  // namespace quorvel

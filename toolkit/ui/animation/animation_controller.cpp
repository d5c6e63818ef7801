/*
 * Moves a value between two bounds using the elapsed time its ticker reports. The run methods
 * describe what they want in a Run and pass it to start, which drops the previous run, records the
 * direction and starts the ticker. Each tick then computes the value afresh from the elapsed time,
 * so late frames cause no drift, and the last one goes through finish. At the end of a run value
 * listeners hear before status listeners, so a status listener already reads the final value.
 */
#include "toolkit/ui/animation/animation_controller.hpp"

#include <algorithm>
#include <cmath>

namespace tk {

AnimationController::AnimationController(TickerProvider& vsync, AnimationControllerOptions options)
    : _options(options) {
  _ticker = vsync.createTicker([this](Duration elapsed) { tick(elapsed); });
  _value = std::clamp(options.value, options.lowerBound, options.upperBound);
  // Only a start at the upper bound counts as completed: with bounds 0..1, both 0 and 0.4 begin as
  // dismissed. Equal bounds also give dismissed.
  _status = _value == options.upperBound && _value != options.lowerBound ? AnimationStatus::completed
                                                                          : AnimationStatus::dismissed;
}

AnimationController::AnimationController(AnimationControllerOptions options)
    : AnimationController(defaultTickerProvider(), options) {}

// The ticker goes first because its callback uses this object. Left to member order, it would
// outlive the run and the listeners, which are declared after it.
AnimationController::~AnimationController() { _ticker.reset(); }

bool AnimationController::isAnimating() const { return _ticker && _ticker->isActive(); }

void AnimationController::setStatus(AnimationStatus status) {
  // Repeating runs call this on every frame; listeners should hear only real changes.
  if (status == _status) return;
  _status = status;
  _statusListeners.notify();
}

void AnimationController::setValue(double value) {
  stop();
  _value = std::clamp(value, _options.lowerBound, _options.upperBound);
  AnimationStatus status;
  if (_value == _options.lowerBound) {
    status = AnimationStatus::dismissed;
  } else if (_value == _options.upperBound) {
    status = AnimationStatus::completed;
  } else {
    // Between the bounds the status keeps the direction of the latest run, or forward if there was
    // none.
    status = _forward ? AnimationStatus::forward : AnimationStatus::reverse;
  }
  _listeners.notify();
  setStatus(status);
}

// Keeps the speed constant over part of the range: with bounds 0..1 and 300 ms, going from 0.5 to
// 1 takes 150 ms. The count is taken as nanoseconds, so this relies on Duration's unit.
Duration AnimationController::scaled(Duration full, double from, double to) const {
  const double range = _options.upperBound - _options.lowerBound;
  if (range <= 0) return Duration{0};
  const double fraction = std::fabs(to - from) / range;
  return std::chrono::duration_cast<Duration>(std::chrono::duration<double, std::nano>(full.count() * fraction));
}

TickerFuture AnimationController::forward(std::optional<double> from) {
  if (from) {
    stop();
    // Set without notifying: listeners learn of it at the next frame, or at once when the run is
    // instant.
    _value = std::clamp(*from, _options.lowerBound, _options.upperBound);
  }
  return animateTo(_options.upperBound);
}

TickerFuture AnimationController::reverse(std::optional<double> from) {
  if (from) {
    stop();
    _value = std::clamp(*from, _options.lowerBound, _options.upperBound);
  }
  return animateBack(_options.lowerBound);
}

TickerFuture AnimationController::animateTo(double target, std::optional<Duration> duration, Curve curve) {
  target = std::clamp(target, _options.lowerBound, _options.upperBound);
  Run run;
  run.from = _value;
  run.to = target;
  // A duration given by the caller is used whole, however short the distance; only the default is
  // scaled.
  run.duration = duration ? *duration : scaled(_options.duration, _value, target);
  run.curve = std::move(curve);
  return start(std::move(run), true);
}

TickerFuture AnimationController::animateBack(double target, std::optional<Duration> duration, Curve curve) {
  target = std::clamp(target, _options.lowerBound, _options.upperBound);
  Run run;
  run.from = _value;
  run.to = target;
  const Duration full = _options.reverseDuration.value_or(_options.duration);
  run.duration = duration ? *duration : scaled(full, _value, target);
  run.curve = std::move(curve);
  return start(std::move(run), false);
}

TickerFuture AnimationController::repeat(RepeatOptions options) {
  Run run;
  run.repeating = true;
  run.pingPong = options.reverse;
  run.min = options.min.value_or(_options.lowerBound);
  run.max = options.max.value_or(_options.upperBound);
  run.period = options.period.value_or(_options.duration);
  run.count = options.count;
  // Ticks of a repeating run ignore this and work from min and max, so the first frame starts near
  // min wherever the value was.
  run.from = _value;
  return start(std::move(run), true);
}

TickerFuture AnimationController::start(Run run, bool forwardDirection) {
  stop();
  Completer<void> done;
  TickerFuture future(done.future());
  if (_disposed) return future;  // never completes
  _forward = forwardDirection;
  _run = std::move(run);
  _done = std::move(done);
  // Runs with no length end here without a frame, and their future is already done on return. This
  // also keeps tick from dividing by a zero period or duration.
  const bool instant = _run.repeating ? _run.period <= Duration{0} : (_run.duration <= Duration{0} || _run.from == _run.to);
  if (instant) {
    _value = _run.repeating ? _run.max : _run.to;
    _listeners.notify();
    finish();
    return future;
  }
  setStatus(_forward ? AnimationStatus::forward : AnimationStatus::reverse);
  _ticker->start();
  return future;
}

void AnimationController::tick(Duration elapsed) {
  if (_run.repeating) {
    const double cycles = static_cast<double>(elapsed.count()) / static_cast<double>(_run.period.count());
    // Tested before the wrap below, which would turn the end of the last cycle into the start of
    // another. Going back and forth, a count of 2 ends at min and a count of 3 at max.
    if (_run.count && cycles >= *_run.count) {
      const int n = *_run.count;
      _value = _run.pingPong && n % 2 == 0 ? _run.min : _run.max;
      _listeners.notify();
      finish();
      return;
    }
    const double whole = std::floor(cycles);
    const double t = cycles - whole;
    // Odd cycles run back. With a period of 100 ms, 150 ms gives cycle 1 at 0.5, heading to min,
    // and 250 ms gives cycle 2 at 0.5, heading to max.
    const bool backwards = _run.pingPong && static_cast<long long>(whole) % 2 == 1;
    _value = backwards ? lerp(_run.max, _run.min, t) : lerp(_run.min, _run.max, t);
    _forward = !backwards;
    _listeners.notify();
    setStatus(_forward ? AnimationStatus::forward : AnimationStatus::reverse);
    return;
  }
  if (elapsed >= _run.duration) {
    _value = _run.to;
    _listeners.notify();
    finish();
    return;
  }
  const double t = static_cast<double>(elapsed.count()) / static_cast<double>(_run.duration.count());
  // The clamp is to the controller's bounds, not to the target: easeOutBack towards 1 with an
  // upper bound of 1 is cut flat, while towards 0.5 it can pass 0.5 and return.
  _value = std::clamp(lerp(_run.from, _run.to, _run.curve.transform(t)), _options.lowerBound, _options.upperBound);
  _listeners.notify();
}

void AnimationController::finish() {
  _ticker->stop();
  // Taken out before the status listeners run, since one of them may start a new run that fills
  // _done. Completing the local one then ends only the run that finished.
  auto done = std::move(_done);
  _done.reset();
  setStatus(_forward ? AnimationStatus::completed : AnimationStatus::dismissed);
  if (done) done->complete();
}

void AnimationController::stop() {
  // The value and status stay as they were, and nobody is notified.
  if (_ticker) _ticker->stop();
  _done.reset();  // an interrupted run never completes
}

void AnimationController::dispose() {
  stop();
  _disposed = true;
  if (_ticker) _ticker->disable();
}

Listenable::ListenerId AnimationController::addListener(std::function<void()> listener) const {
  return _listeners.addListener(std::move(listener));
}
void AnimationController::removeListener(Listenable::ListenerId id) const { _listeners.removeListener(id); }

Listenable::ListenerId AnimationController::addStatusListener(std::function<void(AnimationStatus)> listener) const {
  // The status is read when the listener runs, not when the change was announced.
  return _statusListeners.addListener([this, l = std::move(listener)] { l(_status); });
}
void AnimationController::removeStatusListener(Listenable::ListenerId id) const { _statusListeners.removeListener(id); }

}  // namespace tk

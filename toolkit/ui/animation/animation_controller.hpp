#pragma once

#include <memory>
#include <optional>

#include "toolkit/async/completer.hpp"
#include "toolkit/ui/animation/animation.hpp"
#include "toolkit/ui/animation/ticker.hpp"
#include "toolkit/ui/duration.hpp"

namespace tk {

// The end of a run of an animation controller: awaitable, done when the run
// reaches its target. A run that is stopped or replaced never completes; the
// coroutines awaiting it are destroyed with it, never resumed.
class TickerFuture {
 public:
  explicit TickerFuture(Future<void> f) : _future(std::move(f)) {}
  bool isDone() const noexcept { return _future.isDone(); }
  const Future<void>& future() const noexcept { return _future; }
  auto operator co_await() const noexcept { return _future.operator co_await(); }

 private:
  Future<void> _future;
};

struct AnimationControllerOptions {
  Duration duration{0};
  std::optional<Duration> reverseDuration;
  double lowerBound = 0;
  double upperBound = 1;
  double value = 0;  // starting value, within the bounds
};

struct RepeatOptions {
  bool reverse = false;  // back and forth instead of restarting
  std::optional<double> min;
  std::optional<double> max;
  std::optional<Duration> period;  // one way; the duration by default
  std::optional<int> count;        // runs before stopping; forever by default
};

// Runs a value between bounds over time, frame by frame, on the loop's clock.
// `forward` from 0 with a duration of 300 ms reaches 1 (and "completed") at the
// first frame 300 ms after the call. Make it with the owning state as ticker
// provider so that it stops when the state goes.
class AnimationController final : public Animation<double> {
 public:
  AnimationController(TickerProvider& vsync, AnimationControllerOptions options);
  explicit AnimationController(AnimationControllerOptions options);
  AnimationController(const AnimationController&) = delete;
  AnimationController& operator=(const AnimationController&) = delete;
  ~AnimationController() override;

  double value() const override { return _value; }
  // Jumps there: stops, notifies, and sets the status from the bounds.
  void setValue(double value);
  AnimationStatus status() const override { return _status; }
  bool isAnimating() const;
  Duration duration() const noexcept { return _options.duration; }
  void setDuration(Duration d) { _options.duration = d; }
  void setReverseDuration(std::optional<Duration> d) { _options.reverseDuration = d; }
  double lowerBound() const noexcept { return _options.lowerBound; }
  double upperBound() const noexcept { return _options.upperBound; }

  TickerFuture forward(std::optional<double> from = std::nullopt);
  TickerFuture reverse(std::optional<double> from = std::nullopt);
  TickerFuture animateTo(double target, std::optional<Duration> duration = std::nullopt, Curve curve = Curve());
  TickerFuture animateBack(double target, std::optional<Duration> duration = std::nullopt, Curve curve = Curve());
  TickerFuture repeat(RepeatOptions options = {});
  void stop();
  void reset() { setValue(_options.lowerBound); }
  // Stops for good; later runs do nothing.
  void dispose();

  Listenable::ListenerId addListener(std::function<void()> listener) const override;
  void removeListener(Listenable::ListenerId id) const override;
  Listenable::ListenerId addStatusListener(std::function<void(AnimationStatus)> listener) const override;
  void removeStatusListener(Listenable::ListenerId id) const override;

 private:
  struct Notifier : ChangeNotifier {
    void notify() { notifyListeners(); }
  };
  struct Run {
    double from = 0;
    double to = 0;
    Duration duration{0};
    Curve curve;
    // Repeating runs.
    bool repeating = false;
    bool pingPong = false;
    double min = 0;
    double max = 1;
    Duration period{0};
    std::optional<int> count;
  };

  TickerFuture start(Run run, bool forwardDirection);
  void tick(Duration elapsed);
  void finish();
  void setStatus(AnimationStatus status);
  Duration scaled(Duration full, double from, double to) const;

  AnimationControllerOptions _options;
  std::unique_ptr<Ticker> _ticker;
  double _value = 0;
  AnimationStatus _status = AnimationStatus::dismissed;
  bool _forward = true;
  bool _disposed = false;
  Run _run;
  std::optional<Completer<void>> _done;
  mutable Notifier _listeners;
  mutable Notifier _statusListeners;
};

}  // namespace tk

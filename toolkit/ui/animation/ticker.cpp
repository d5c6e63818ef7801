/*
 * Turns single frame callbacks into a steady tick: each frame reports the time since start and
 * then requests the next one. A nonzero _callbackId means a request is pending, and start, stop,
 * muting and tick all keep to that. The scheduler is held weakly, so a ticker may outlive it.
 * TickerGroup also remembers the tickers it made, so that they can be disabled together.
 */
#include "toolkit/ui/animation/ticker.hpp"

#include <algorithm>
#include <stdexcept>

#include "toolkit/ui/widgets_binding.hpp"

namespace tk {

Ticker::Ticker(Callback callback, std::weak_ptr<FrameScheduler> scheduler)
    : _callback(std::move(callback)), _scheduler(std::move(scheduler)) {}

Ticker::~Ticker() { stop(); }

void Ticker::start() {
  if (_disabled) return;
  auto scheduler = _scheduler.lock();
  if (!scheduler) {
    // Made before the binding: take the frames of this thread's binding now.
    if (auto* binding = WidgetsBinding::instanceOrNull()) {
      _scheduler = binding->schedulerHandle();
      scheduler = _scheduler.lock();
    }
  }
  if (!scheduler) throw std::logic_error("Ticker started without frames (no WidgetsBinding)");
  // Restarting cancels the pending frame first; otherwise two chains of callbacks would run side
  // by side.
  if (_active) stop();
  _active = true;
  _origin = scheduler->now();
  if (!_muted) scheduleTick();
}

void Ticker::stop() {
  if (!_active) return;
  _active = false;
  if (_callbackId != 0) {
    // The scheduled callback holds a plain pointer to this ticker, so it must not stay queued once
    // the ticker is stopped or destroyed.
    if (auto scheduler = _scheduler.lock()) scheduler->cancelFrameCallback(_callbackId);
    _callbackId = 0;
  }
}

void Ticker::setMuted(bool muted) {
  if (_muted == muted) return;
  // Muting stops the frames but not the clock, as _origin stays put: muted at 100 ms and unmuted
  // at 400 ms, the next tick reports at least 400 ms, not 100.
  _muted = muted;
  if (!_active) return;
  if (muted) {
    if (auto scheduler = _scheduler.lock(); scheduler && _callbackId != 0) scheduler->cancelFrameCallback(_callbackId);
    _callbackId = 0;
  } else {
    scheduleTick();
  }
}

void Ticker::disable() {
  stop();
  _disabled = true;
}

void Ticker::scheduleTick() {
  auto scheduler = _scheduler.lock();
  if (!scheduler) return;
  _callbackId = scheduler->scheduleFrameCallback([this](Duration timestamp) { tick(timestamp); });
}

void Ticker::tick(Duration timestamp) {
  // This request is used up. Clearing it first lets the check at the end tell whether the callback
  // has already scheduled another frame by restarting.
  _callbackId = 0;
  if (!_active || _muted) return;
  // A frame's timestamp may be earlier than the now() read in start, hence the floor at zero.
  _callback(std::max(Duration{0}, timestamp - _origin));
  // Only now: the callback may have stopped (or restarted) this ticker, and a
  // finished animation must not ask for one more frame.
  if (_active && !_muted && _callbackId == 0) scheduleTick();
}

namespace {
class BindingTickerProvider final : public TickerProvider {
 public:
  std::unique_ptr<Ticker> createTicker(Ticker::Callback callback) override {
    auto* binding = WidgetsBinding::instanceOrNull();
    std::weak_ptr<FrameScheduler> scheduler;
    // Without a binding the handle stays empty, and start looks for one again.
    if (binding != nullptr) scheduler = binding->schedulerHandle();
    return std::make_unique<Ticker>(std::move(callback), std::move(scheduler));
  }
};
}  // namespace

TickerProvider& defaultTickerProvider() {
  static BindingTickerProvider provider;  // stateless
  return provider;
}

namespace detail {

struct TickerGroup::Tracked final : Ticker {
  Tracked(Callback cb, std::weak_ptr<FrameScheduler> s, std::weak_ptr<std::vector<Ticker*>> group)
      : Ticker(std::move(cb), std::move(s)), _group(std::move(group)) {}
  ~Tracked() override {
    // Leaves the group's list so that disableAll never meets a dead pointer. The weak handle
    // covers a ticker that outlives the list.
    if (auto g = _group.lock()) std::erase(*g, static_cast<Ticker*>(this));
  }
  std::weak_ptr<std::vector<Ticker*>> _group;
};

std::unique_ptr<Ticker> TickerGroup::createTicker(Ticker::Callback callback) {
  auto* binding = WidgetsBinding::instanceOrNull();
  std::weak_ptr<FrameScheduler> scheduler;
  if (binding != nullptr) scheduler = binding->schedulerHandle();
  auto ticker = std::make_unique<Tracked>(std::move(callback), std::move(scheduler), _tickers);
  _tickers->push_back(ticker.get());
  return ticker;
}

void TickerGroup::disableAll() {
  // Disabling leaves the list unchanged, so the loop is not disturbed; entries go only when a
  // ticker is destroyed.
  for (auto* t : *_tickers) t->disable();
}

TickerGroup::~TickerGroup() = default;

}  // namespace detail
}  // namespace tk

#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "toolkit/ui/duration.hpp"
#include "toolkit/ui/frame_scheduler.hpp"

namespace tk {

// Calls back once per frame while active, with the time elapsed since `start`.
// Elapsed time counts from the moment of `start` on the loop's clock, so an
// animation of 300 ms ends at the first frame 300 ms after it was started.
class Ticker {
 public:
  using Callback = std::function<void(Duration elapsed)>;

  Ticker(Callback callback, std::weak_ptr<FrameScheduler> scheduler);
  Ticker(const Ticker&) = delete;
  Ticker& operator=(const Ticker&) = delete;
  virtual ~Ticker();

  void start();
  void stop();
  bool isActive() const noexcept { return _active; }
  // A muted ticker keeps its time but calls nobody (its owner is hidden).
  void setMuted(bool muted);
  bool muted() const noexcept { return _muted; }
  // A ticker whose owner is gone never starts again.
  void disable();

 private:
  void scheduleTick();
  void tick(Duration timestamp);

  Callback _callback;
  std::weak_ptr<FrameScheduler> _scheduler;
  Duration _origin{0};
  FrameScheduler::CallbackId _callbackId = 0;
  bool _active = false;
  bool _muted = false;
  bool _disabled = false;
};

// Makes tickers for animations. States are providers: their tickers stop when
// they are disposed.
class TickerProvider {
 public:
  virtual ~TickerProvider() = default;
  virtual std::unique_ptr<Ticker> createTicker(Ticker::Callback callback) = 0;
};

// Tickers on the current binding's frames, for objects that are no state.
TickerProvider& defaultTickerProvider();

namespace detail {
// The tickers a state made, so that disposing the state stops them.
class TickerGroup : public TickerProvider {
 public:
  std::unique_ptr<Ticker> createTicker(Ticker::Callback callback) override;
  void disableAll();
  ~TickerGroup() override;

 private:
  struct Tracked;
  std::shared_ptr<std::vector<Ticker*>> _tickers = std::make_shared<std::vector<Ticker*>>();
};
}  // namespace detail

}  // namespace tk

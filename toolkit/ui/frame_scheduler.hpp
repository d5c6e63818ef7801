#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "toolkit/async/completer.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/async/timer.hpp"
#include "toolkit/ui/duration.hpp"

namespace tk {

enum class SchedulerPhase { idle, transientCallbacks, persistentCallbacks, postFrameCallbacks };

// The frame pump. A requested frame runs at the next vsync of the loop's clock
// (every ~16 ms); a frame runs, in order, the transient callbacks (tickers, with
// the frame's time stamp), the persistent ones (build, then the render tree) and
// the one-shot post-frame callbacks. Frames stop while the app is not visible.
class FrameScheduler {
 public:
  using FrameCallback = std::function<void(Duration timestamp)>;
  using CallbackId = std::uint64_t;

  static constexpr Duration kDefaultVsync = std::chrono::nanoseconds(16'666'667);

  explicit FrameScheduler(EventLoop& loop, Duration vsync = kDefaultVsync);
  FrameScheduler(const FrameScheduler&) = delete;
  FrameScheduler& operator=(const FrameScheduler&) = delete;

  EventLoop& loop() const noexcept { return _loop; }
  Duration now() const { return _loop.clock().monotonic(); }

  void scheduleFrame();
  bool hasScheduledFrame() const noexcept { return _scheduled; }
  void setFramesEnabled(bool enabled);
  bool framesEnabled() const noexcept { return _framesEnabled; }

  // Transient callbacks run once, in the next frame.
  CallbackId scheduleFrameCallback(FrameCallback callback);
  void cancelFrameCallback(CallbackId id);
  std::size_t transientCallbackCount() const noexcept { return _transient.size(); }

  void addPersistentFrameCallback(FrameCallback callback);
  // Runs once at the end of the next frame; asks for that frame.
  void addPostFrameCallback(FrameCallback callback);

  // Runs a frame now, whether one was requested or not.
  void handleFrame();

  SchedulerPhase phase() const noexcept { return _phase; }
  Duration currentFrameTimestamp() const noexcept { return _frameTimestamp; }
  std::uint64_t frameCount() const noexcept { return _frameCount; }

  // Completes at the end of the next frame, or after `frames` frames.
  Future<void> endOfFrame();
  Future<void> afterFrames(int frames);

 private:
  void run(const FrameCallback& callback, Duration timestamp);
  void completeFrameWaiters();

  EventLoop& _loop;
  Duration _vsync;
  Timer _frameTimer;
  bool _scheduled = false;
  bool _framesEnabled = true;
  SchedulerPhase _phase = SchedulerPhase::idle;
  Duration _frameTimestamp{0};
  std::uint64_t _frameCount = 0;
  CallbackId _nextId = 1;
  std::map<CallbackId, FrameCallback> _transient;
  std::vector<FrameCallback> _persistent;
  std::vector<FrameCallback> _postFrame;
  std::vector<std::pair<std::uint64_t, Completer<void>>> _frameWaiters;
};

}  // namespace tk

/*
 * Collects requests for frames into one timer and runs each frame's callbacks in three phases.
 * Requests made while one is pending add nothing. One-shot callbacks are taken out of their queues
 * before they run, so whatever they register waits for the next frame. Futures that count frames
 * complete last, once the phase is idle again.
 */
#include "toolkit/ui/frame_scheduler.hpp"

#include "toolkit/async/completer.hpp"

namespace tk {

FrameScheduler::FrameScheduler(EventLoop& loop, Duration vsync) : _loop(loop), _vsync(vsync) {}

void FrameScheduler::scheduleFrame() {
  if (_scheduled || !_framesEnabled) return;
  _scheduled = true;
  // Frames fall on vsync boundaries of the monotonic clock, as a display's do.
  const auto t = now();
  // With the default interval of 16,666,667 ns and a clock at 40,000,000 ns, the quotient is 2 and
  // the next boundary 50,000,001, a wait of 10,000,001. A time exactly on a boundary waits for the
  // following one.
  auto next = (t / _vsync + 1) * _vsync;
  if (next <= t) next = t + _vsync;
  _frameTimer = Timer::once(next - t, [this] {
    if (_scheduled) handleFrame();
  });
}

void FrameScheduler::setFramesEnabled(bool enabled) {
  if (_framesEnabled == enabled) return;
  _framesEnabled = enabled;
  if (!enabled) {
    _frameTimer.cancel();
    _scheduled = false;
  } else if (!_transient.empty() || !_postFrame.empty()) {
    // One-shot callbacks queued while frames were off got no timer, so a frame is requested for
    // them now.
    scheduleFrame();
  }
}

FrameScheduler::CallbackId FrameScheduler::scheduleFrameCallback(FrameCallback callback) {
  const auto id = _nextId++;
  _transient.emplace(id, std::move(callback));
  scheduleFrame();
  return id;
}

void FrameScheduler::cancelFrameCallback(CallbackId id) { _transient.erase(id); }

void FrameScheduler::addPersistentFrameCallback(FrameCallback callback) {
  _persistent.push_back(std::move(callback));
}

void FrameScheduler::addPostFrameCallback(FrameCallback callback) {
  _postFrame.push_back(std::move(callback));
  scheduleFrame();
}

void FrameScheduler::run(const FrameCallback& callback, Duration timestamp) {
  // Caught for each callback separately, so one that throws neither stops the others nor leaves
  // the phase stuck short of idle.
  try {
    callback(timestamp);
  } catch (...) {
    _loop.reportUncaught(std::current_exception());
  }
}

void FrameScheduler::handleFrame() {
  if (_phase != SchedulerPhase::idle) return;  // no frame inside a frame
  // Cleared before the callbacks run; otherwise a request made by one of them would be taken for
  // already pending and dropped.
  _scheduled = false;
  _frameTimer.cancel();
  _frameTimestamp = now();
  ++_frameCount;

  _phase = SchedulerPhase::transientCallbacks;
  // A ticker that registers again from its callback lands in the emptied map and runs next frame.
  // The map is ordered by id, so callbacks run in the order they were registered.
  auto transient = std::move(_transient);
  _transient.clear();
  for (auto& [id, callback] : transient) run(callback, _frameTimestamp);

  _phase = SchedulerPhase::persistentCallbacks;
  for (std::size_t i = 0; i < _persistent.size(); ++i) run(_persistent[i], _frameTimestamp);

  _phase = SchedulerPhase::postFrameCallbacks;
  auto post = std::move(_postFrame);
  _postFrame.clear();
  for (auto& callback : post) run(callback, _frameTimestamp);

  _phase = SchedulerPhase::idle;
  completeFrameWaiters();
}

Future<void> FrameScheduler::endOfFrame() { return afterFrames(1); }

Future<void> FrameScheduler::afterFrames(int frames) {
  Completer<void> done;
  auto future = done.future();
  if (frames <= 0) {
    done.complete();
    return future;
  }
  // Stored as an absolute frame number: at count 10, waiting for 2 frames completes at the end of
  // frame 12.
  _frameWaiters.emplace_back(_frameCount + static_cast<std::uint64_t>(frames), std::move(done));
  scheduleFrame();
  return future;
}

void FrameScheduler::completeFrameWaiters() {
  std::vector<std::pair<std::uint64_t, Completer<void>>> due;
  for (auto it = _frameWaiters.begin(); it != _frameWaiters.end();) {
    if (it->first <= _frameCount) {
      due.push_back(std::move(*it));
      it = _frameWaiters.erase(it);
    } else {
      ++it;
    }
  }
  // Completed only after the due entries have left the list, so a completion that adds a waiter
  // cannot disturb the loop above.
  for (auto& [frame, completer] : due) completer.complete();
  // Keeps frames coming until the furthest waiter is reached, even if nothing else asks for one.
  if (!_frameWaiters.empty()) scheduleFrame();
}

}  // namespace tk

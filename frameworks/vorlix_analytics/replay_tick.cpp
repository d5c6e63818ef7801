/*
 * Runs the recorder's periodic step: check consent, session, sampling and budget, then take at
 * most one frame and put it into the open segment. Outside denial, a gate that fails closes the
 * open segment, while a tick that merely finds the moment unsuitable for a frame leaves it open.
 * recordScreen and recordTap add to the same segment's meta between ticks, and the copy posted
 * with a frame carries what they have added so far. The counters in _state are saved before that
 * work is posted.
 */
#include <algorithm>
#include <charconv>
#include <cmath>

#include "frameworks/vorlix_analytics/replay_recorder.hpp"
#include "platform/sdk_core/vorlix_core.hpp"
#include "platform/uikit/run_loop.hpp"
#include "platform/uikit/ui_application.hpp"
#include "toolkit/async/event_loop.hpp"

namespace vorlix::native {

namespace replay_tick_detail {

std::int64_t offsetMs(ReplayRecorder::WallTime at, ReplayRecorder::WallTime startedAt) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(at - startedAt).count();
}

// Keeps offsets in range when a time lies before the segment's start: a bridged frame made 300 ms
// before its segment opened gives -300, stored as 0.
std::int64_t clampOffset(std::int64_t ms) { return std::clamp<std::int64_t>(ms, 0, ReplayRecorder::kMaxOffsetMs); }

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace replay_tick_detail

namespace rtd = replay_tick_detail;

// Decides from the id alone, so a session gets the same answer on every tick and after a relaunch.
// The last eight hex digits, dashes removed, are read as a fraction of 2^32: a tail of "40000000"
// gives 0.25, which is in at rate 0.3 and out at rate 0.25. Rate 1 takes every well-formed id,
// since the largest fraction stays below 1; rate 0 takes none.
bool ReplayRecorder::isSessionSampled(std::string_view sessionId, double rate) {
  std::string id;
  for (char c : sessionId) {
    if (c != '-') id += c;
  }
  if (id.size() < 8) return false;
  const std::string_view tail = std::string_view(id).substr(id.size() - 8);
  // Exactly eight hex digits: no sign, blank or "0x".
  if (!std::all_of(tail.begin(), tail.end(), rtd::isHexDigit)) return false;
  std::uint32_t number = 0;
  const auto [end, ec] = std::from_chars(tail.data(), tail.data() + tail.size(), number, 16);
  if (ec != std::errc{} || end != tail.data() + tail.size()) return false;
  return static_cast<double>(number) / 4294967296.0 < rate;
}

// Looks in memory first, then in the stored state, and starts from zero only when neither belongs
// to this session. Taking up the stored counters lets a session that outlives a launch go on with
// its sequence numbers and its used budget.
void ReplayRecorder::ensureSessionState(const std::string& sessionId) {
  if (_state && _state->sessionId == sessionId) return;
  if (auto stored = loadSessionState(_stateKey); stored && stored->sessionId == sessionId) {
    _state = std::move(stored);
    return;
  }
  _state = ReplaySessionState{sessionId, 0, 0};
  saveSessionState(_stateKey, *_state);
}

void ReplayRecorder::startTicking() {
  _timer.cancel();
  // The callback looks the shared recorder up each time instead of capturing this, so a tick with
  // no recorder does nothing.
  _timer = tk::Timer::periodic(kTickInterval, [] {
    if (auto recorder = sharedRecorder()) recorder->recorderTick();
  });
  _activity->startObserving();
}

// Runs on every tick that passes the gates, so the recognizer follows a change of key window. It
// is taken off its old window before it is added to the new one, and stays where it is when no
// window is found.
void ReplayRecorder::attachTouchRecognizer() {
  const auto scene = ios::UIApplication::shared().activeWindowScene();
  if (!scene) return;
  auto window = scene->keyWindow();
  if (!window && !scene->windows().empty()) window = scene->windows().front();
  if (!window || _touches->view() == window.get()) return;
  detachTouchRecognizer();
  window->addGestureRecognizer(_touches);
}

void ReplayRecorder::recorderTick() {
  // 1-5: consent, session, sampling and the session's budget.
  const auto consent = replayConsent();
  if (consent == ConsentState::denied) {
    purgeForDenial();
    return;
  }
  _purgedForDenial = false;
  // Consent that is neither granted nor denied stops recording but does not purge.
  if (consent != ConsentState::granted) {
    closeSegment();
    return;
  }
  const auto id = VorlixCore::analyticsSessionId();
  if (!id) {
    closeSegment();
    return;
  }
  // The old session's segment has to be closed before _state is replaced, so that no segment spans
  // two sessions.
  if (!_state || _state->sessionId != *id) {
    closeSegment();
    ensureSessionState(*id);
  }
  // recordedSeconds goes up by one per frame, which is why it is compared with a number of frames.
  if (!isSessionSampled(*id, _config.sampleRate) || _state->recordedSeconds >= kFramesPerSession) {
    closeSegment();
    return;
  }

  // 6-8: whether to take a frame now, and taking it.
  attachTouchRecognizer();
  const auto current = now();
  const auto& lastTouch = _touches->lastTouchAt();
  const bool quietAfterTouch = lastTouch && current - *lastTouch < kQuietAfterTouch;
  std::optional<ReplayCapture::Frame> frame;
  WallTime frameTime = current;
  // The locked pointer keeps the surface's view alive through the check and the capture below.
  std::shared_ptr<ios::UIView> surface = _bridgedFrame ? _bridgedFrame->surface.lock() : nullptr;
  if (_bridgedFrame && current - _bridgedFrame->at <= kBridgedFreshness && surface && _capturing &&
      _capturing->isBridgedSurfaceUnobstructed(*surface)) {
    // A bridged frame no newer than the last capture is not recorded again.
    if (_lastFrameAt && _bridgedFrame->at <= *_lastFrameAt) return;
    if (_lastFrameAt) {
      const auto elapsed = current - *_lastFrameAt;
      if (elapsed < kMinFrameInterval) return;
      // Recent touches put a frame off only until kForcedFrameAfter has passed; then it is taken
      // anyway, so steady touching cannot stop the recording.
      if (elapsed < kForcedFrameAfter && quietAfterTouch) return;
    }
    frame = _capturing->captureBridgedFrame(*_bridgedFrame);
    if (!frame) return;
    frameTime = _bridgedFrame->at;
  } else {
    const bool touching = !_touches->starts().empty();
    const bool tracking = ios::RunLoop::main().isTracking();
    const bool busy = _activity->isMainThreadBusy(mediaNow());
    if (_lastFrameAt) {
      const auto elapsed = current - *_lastFrameAt;
      if (elapsed < kMinFrameInterval) return;
      if (elapsed < kForcedFrameAfter && (touching || tracking || busy || quietAfterTouch)) return;
    }
    // Set before the capture, so a failed window capture also waits kMinFrameInterval before the
    // next try.
    _lastFrameAt = current;
    frame = _capturing ? _capturing->captureWindows(_config.maskAllText, _config.maskAllImages) : std::nullopt;
    if (!frame) return;
  }
  _lastFrameAt = current;

  // 9-13: the segment the frame goes into, and the counters.
  if (_segment && (_segment->meta.width != frame->width || _segment->meta.height != frame->height)) closeSegment();
  if (!_segment) {
    OpenSegment opened;
    opened.meta.sessionId = *id;
    opened.meta.seq = _state->nextSeq;
    opened.meta.runtime = replayRuntime();
    opened.meta.startedAt = formatReplayTimestamp(current);
    opened.meta.width = frame->width;
    opened.meta.height = frame->height;
    // The new segment starts with the screen already showing, at offset 0, since no recordScreen
    // call may come while it is open.
    if (_lastScreen) opened.meta.screens.push_back({0, *_lastScreen});
    opened.startedAt = current;
    _segment = std::move(opened);
    ++_state->nextSeq;
  }
  const auto offset = rtd::offsetMs(frameTime, _segment->startedAt);
  ++_segment->frames;
  // nextSeq was already raised if this frame opened a segment, so one save covers both counters
  // and a relaunch does not reuse the number.
  _state = ReplaySessionState{*id, _state->nextSeq, _state->recordedSeconds + 1};
  saveSessionState(_stateKey, *_state);

  // 14: rendering and writing happen on io, on copies.
  _io->post([buffer = _buffer, writer = _frameWriter, frame = std::move(*frame), meta = _segment->meta,
             offset = rtd::clampOffset(offset)] {
    writer->writeFrame(frame, offset);
    buffer.writeSegmentMeta(meta);
  });

  // 15
  if (_segment->frames > kFramesPerSegment - 1 || current - _segment->startedAt >= kSegmentSpan) closeSegment();
}

void ReplayRecorder::recordScreen(std::string_view name, WallTime at) {
  auto cut = cutToUtf16Units(name, kMaxScreenNameUnits);
  if (cut.empty()) return;
  // Remembered even with no open segment or a full screen list, because the next segment begins
  // with it.
  _lastScreen = cut;
  if (!_segment || _segment->meta.screens.size() >= kMaxScreens) return;
  const auto t = rtd::clampOffset(rtd::offsetMs(at, _segment->startedAt));
  _segment->meta.screens.push_back({t, std::move(cut)});
}

void ReplayRecorder::recordTap(double x, double y) {
  if (!_segment || _segment->meta.touches.size() >= kMaxTouches) return;
  const auto t = rtd::clampOffset(rtd::offsetMs(now(), _segment->startedAt));
  _segment->meta.touches.push_back({t, x, y});
}

}  // namespace vorlix::native

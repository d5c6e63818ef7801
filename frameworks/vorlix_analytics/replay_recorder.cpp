/*
 * Runs the life of the screen recorder: it starts once availability is known, follows the app in
 * and out of the foreground, closes segments and turns each closed one into a video for the
 * uploader. Recorder state belongs to the main thread, while file work and encoding go to one
 * serial io queue, so the order of posting decides what sees what. Jobs on io hold copies and
 * shared pointers instead of the recorder, so they can outlive it. They return to the main thread
 * through the event loop, where callbacks look the recorder up again in the shared slot.
 */
#include "frameworks/vorlix_analytics/replay_recorder.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "frameworks/vorlix_analytics/replay_background_task.hpp"
#include "frameworks/vorlix_analytics/replay_masker.hpp"
#include "frameworks/vorlix_analytics/replay_upload_thread.hpp"
#include "frameworks/vorlix_analytics/replay_window_capturing.hpp"
#include "frameworks/vorlix_analytics/sdk_multipart_client.hpp"
#include "platform/sdk_core/app_lifecycle.hpp"
#include "platform/sdk_core/vorlix_core.hpp"
#include "platform/uikit/ui_application.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/async/spawn.hpp"
#include "toolkit/base/crypto.hpp"

namespace vorlix::native {

namespace replay_recorder_detail {

// An empty variable counts as unset. With no XDG_CACHE_HOME and HOME=/home/a the cache folder is
// /home/a/.cache; without HOME too it is /tmp/.cache.
std::filesystem::path homeFolder(const char* variable, const char* fallback) {
  if (const char* dir = std::getenv(variable); dir && *dir) return dir;
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : "/tmp") / fallback;
}

// `id` becomes one path component of a tree that is removed recursively, so it must have passed
// isSafeProjectAppId().
std::filesystem::path cachesBase(const ReplayEnvironment& env, const std::string& id) {
  return env.cachesDirectory / "vorlix" / "replay" / id;
}

std::filesystem::path supportBase(const ReplayEnvironment& env, const std::string& id) {
  return env.applicationSupportDirectory / "vorlix" / "replay" / id;
}

// Null without a backend URL; Finalization::run() then clears each segment instead of encoding it.
std::shared_ptr<ReplayUploading> makeUploadThread(ReplayUploading::Settings settings) {
  auto url = SdkMultipartClient::backendUrlFromEnvironment();
  if (!url) return nullptr;
  settings.backendUrl = std::move(*url);
  return std::make_shared<ReplayUploadThread>(std::move(settings));
}

void systemLog(const std::string& line) {
  std::fputs((line + "\n").c_str(), stderr);
}

// What one finalization on io needs; all of it may be used off the main thread.
struct Finalization {
  ReplayFrameBuffer buffer;
  std::filesystem::path scratch;
  std::shared_ptr<ReplayUploading> uploader;
  decltype(ReplayEnvironment::encodeVideo) encode;
  decltype(ReplayEnvironment::log) log;
  // Not owned: the loop must outlive every job still queued on io.
  tk::EventLoop* main;
  // Shared by all jobs, so a failure in one is seen by those already queued behind it.
  std::shared_ptr<std::atomic<bool>> encoderUnavailable;
  std::shared_ptr<ReplayBackgroundTask> task;

  // Each return of run() ends the task through here. The posted lambda keeps its own reference, as
  // the job may be gone before the main loop gets to it.
  void endTask() const {
    main->postFromAnyThread([task = task] { task->end(); });
  }

  void run() const {
    if (!uploader || encoderUnavailable->load()) {
      buffer.clearSegment();
      return endTask();
    }
    // Loaded first, then cleared: from here the copy in memory is the only one, so a segment that
    // fails to encode is lost, not retried.
    auto contents = buffer.loadSegment();
    buffer.clearSegment();
    if (!contents) return endTask();
    std::error_code ignored;
    std::filesystem::create_directories(scratch, ignored);
    auto name = tk::uuidV4();
    // The parameter is unsigned char because std::toupper is undefined for negative char values.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    const auto url = scratch / (name + ".mp4");
    std::vector<ReplayVideoEncoder::Frame> frames;
    frames.reserve(contents->frames.size());
    // Only the images are moved out; contents->meta stays whole for the upload below.
    for (auto& frame : contents->frames) frames.push_back({frame.offsetMs, std::move(frame.image)});
    const auto encoded = encode(frames, contents->meta.width, contents->meta.height, url);
    if (!encoded) {
      const auto& failure = encoded.error();
      if (failure.kind == ReplayVideoEncoder::Failure::Kind::unavailable) {
        // Disabling closes the open segment too: one line, whatever follows.
        encoderUnavailable->store(true);
        log("[Vorlix] replay: the video encoder could not start (" + failure.message + "), recording is off");
        // The flag is already set, so the segment that disabling closes is dropped at the top of
        // run(). Passing false leaves videos already in the upload queue alone.
        main->postFromAnyThread([] {
          if (auto recorder = ReplayRecorder::sharedRecorder()) recorder->disableReplay(false);
        });
      } else {
        log("[Vorlix] replay: segment dropped, encoding failed (failed(\"" + failure.message + "\"))");
      }
      // Whatever the encoder left holds recorded screens: never kept.
      std::filesystem::remove(url, ignored);
      return endTask();
    }
    // On error file_size returns the largest value and sets the code, hence the check of both. The
    // limit is inclusive: 2097152 bytes are uploaded, 2097153 are removed, and so is an empty
    // file.
    const auto size = std::filesystem::file_size(url, ignored);
    if (!ignored && size > 0 && size <= ReplayRecorder::kMaxVideoBytes) {
      uploader->enqueue(std::move(contents->meta), url);
    } else {
      std::filesystem::remove(url, ignored);
    }
    endTask();
  }
};

}  // namespace replay_recorder_detail

namespace rrd = replay_recorder_detail;

ReplayEnvironment& ReplayEnvironment::shared() {
  static ReplayEnvironment environment{
      rrd::homeFolder("XDG_CACHE_HOME", ".cache"),
      rrd::homeFolder("XDG_DATA_HOME", ".local/share"),
      [] { return makeThreadSerialQueue(); },
      std::make_shared<ReplayWindowCapturing>(),
      nullptr,
      rrd::makeUploadThread,
      nullptr,
      rrd::systemLog,
  };
  return environment;
}

// Members are initialized in their declared order, which this list relies on: _projectAppId comes
// before the paths built from it, _buffer before _frameWriter, and _encoderSession before the
// _encode that captures it. The parameter projectAppId is moved from at once, so only the member
// may be used afterwards.
ReplayRecorder::ReplayRecorder(std::string projectAppId, const ReplayEnvironment& environment)
    : _projectAppId(std::move(projectAppId)),
      _io(environment.makeQueue ? environment.makeQueue() : makeThreadSerialQueue()),
      _buffer(rrd::cachesBase(environment, _projectAppId) / "segment"),
      _frameWriter(std::make_shared<ReplayFrameWriter>(_buffer)),
      _scratch(rrd::cachesBase(environment, _projectAppId) / "encoding"),
      _stateKey("vorlix.replay." + _projectAppId + ".session"),
      _touches(std::make_shared<ReplayTouchRecognizer>()),
      _activity(std::make_shared<ReplayMainThreadActivity>()),
      _capturing(environment.capturing),
      _finalize(environment.finalizeSegment),
      _encoderSession(std::make_shared<ReplayVideoEncoder::Session>()),
      _encode(environment.encodeVideo ? environment.encodeVideo
                                      : [session = _encoderSession](const std::vector<ReplayVideoEncoder::Frame>& frames,
                                                                    int width, int height,
                                                                    const std::filesystem::path& url) {
                                          return session->encodeSegmentVideo(frames, width, height, url);
                                        }),
      _log(environment.log ? environment.log : rrd::systemLog),
      _main(&tk::EventLoop::current()) {
  if (!environment.makeUploader) return;
  ReplayUploading::Settings settings;
  settings.queueDirectory = rrd::supportBase(environment, _projectAppId) / "queue";
  settings.appId = _projectAppId;
  // Captures the flag, not the recorder. It starts false, so the answer is no until
  // replayConsent() has read a grant.
  settings.canSend = [granted = _consentGranted] { return granted->load(); };
  // Capturing the recorder here would make a cycle, since it owns the uploader that gets these
  // settings.
  settings.onDisabled = [main = _main] {
    main->postFromAnyThread([] {
      if (auto recorder = sharedRecorder()) recorder->disableReplay(true);
    });
  };
  _uploader = environment.makeUploader(std::move(settings));
}

ReplayRecorder::~ReplayRecorder() { detachTouchRecognizer(); }

std::shared_ptr<ReplayRecorder>& ReplayRecorder::sharedRecorder() {
  static std::shared_ptr<ReplayRecorder> recorder;
  return recorder;
}

std::string& ReplayRecorder::replayRuntime() {
  static std::string runtime = "ios";
  return runtime;
}

// "app_1.2" passes; "", "a/b" and ".." do not. The explicit ranges keep the result independent of
// the locale.
bool ReplayRecorder::isSafeProjectAppId(std::string_view id) {
  if (id.empty() || id == "." || id == "..") return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
  });
}

ReplayRecorder::WallTime ReplayRecorder::now() const { return tk::EventLoop::current().clock().now(); }

double ReplayRecorder::mediaNow() const {
  return std::chrono::duration<double>(tk::EventLoop::current().clock().monotonic()).count();
}

// The slot is filled before the availability check runs, so a second call during the wait returns
// at once.
void ReplayRecorder::startReplay() {
  if (sharedRecorder()) return;
  const auto id = VorlixCore::projectAppId();
  // The id names folders deleted recursively: only one plain component.
  if (!id || !isSafeProjectAppId(*id)) return;
  auto recorder = std::make_shared<ReplayRecorder>(*id, ReplayEnvironment::shared());
  sharedRecorder() = recorder;
  tk::EventLoop::current().post([recorder] { tk::spawn(applyReplayAvailability(recorder)); });
}

void ReplayRecorder::purgeReplayFiles() {
  const auto id = VorlixCore::projectAppId();
  if (!id || !isSafeProjectAppId(*id)) return;
  const auto& env = ReplayEnvironment::shared();
  std::error_code ignored;
  std::filesystem::remove_all(rrd::cachesBase(env, *id), ignored);
  std::filesystem::remove_all(rrd::supportBase(env, *id), ignored);
}

// Without a config the recorder gives up its slot, but stored files are deleted only when the
// status is `unavailable`; after other results they stay for a later start.
tk::Future<void> ReplayRecorder::applyReplayAvailability(std::shared_ptr<ReplayRecorder> recorder) {
  const auto availability = co_await VorlixCore::replayAvailability();
  if (!availability.config) {
    if (availability.result.status == VorlixInitStatus::unavailable) purgeReplayFiles();
    // Another recorder may have taken the slot during the await, and it must not be dropped.
    if (sharedRecorder() == recorder) sharedRecorder().reset();
    co_return;
  }
  recorder->_config = *availability.config;
  // This recorder has not recorded yet, so the buffer can only hold what an earlier run left.
  // Denial deletes it; any other consent, undecided included, finalizes it.
  if (recorder->replayConsent() == ConsentState::denied) {
    recorder->purgeForDenial();
  } else {
    recorder->scheduleSegmentFinalization();
  }
  // The recorder owns _touches, so a strong reference in its callback would keep both alive
  // forever.
  std::weak_ptr<ReplayRecorder> weak = recorder;
  recorder->_touches->onTap = [weak](double x, double y) {
    if (auto r = weak.lock()) r->recordTap(x, y);
  };
  recorder->_lifecycleToken = AppLifecycle::subscribe(
      [] {
        if (auto r = sharedRecorder()) r->activateRecorder();
      },
      [] {
        if (auto r = sharedRecorder()) r->deactivateRecorder();
      });
  // The app may have become active during the await. Should the subscription report it as well,
  // _active makes the second call do nothing.
  if (ios::UIApplication::shared().applicationState() == ios::UIApplication::State::active) {
    recorder->activateRecorder();
  }
}

void ReplayRecorder::activateRecorder() {
  if (_disabled || _active) return;
  _active = true;
  if (_uploader) _uploader->flush(true);
  if (replayConsent() != ConsentState::granted) {
    startTicking();
    return;
  }
  std::weak_ptr<ReplayRecorder> weak = weak_from_this();
  // The weak pointer is a parameter, not a capture: parameters are copied into the coroutine
  // frame, while captures would die with the `resume` object when this method returns.
  auto resume = [](std::weak_ptr<ReplayRecorder> weak) -> tk::Future<void> {
    const auto id = co_await VorlixCore::activeAnalyticsSessionId();
    auto self = weak.lock();
    // During the await the recorder may have been destroyed, deactivated or disabled, and the
    // timer must not start then.
    if (!self || !self->_active || self->_disabled) co_return;
    if (id) self->ensureSessionState(*id);
    self->startTicking();
  };
  tk::spawn(resume(std::move(weak)));
}

void ReplayRecorder::detachTouchRecognizer() {
  if (auto* view = _touches->view()) view->removeGestureRecognizer(_touches.get());
}

// _active falls first so that a pending resume gives up, and the timer stops before the segment
// closes. closeSegment() posts its work ahead of the reset below, so the last segment is encoded
// before the session is let go.
void ReplayRecorder::deactivateRecorder() {
  _active = false;
  _timer.cancel();
  _activity->stopObserving();
  detachTouchRecognizer();
  closeSegment();
  // The kept frame and the encoder need not stay in memory while nothing records.
  _io->post([writer = _frameWriter, session = _encoderSession] {
    writer->forget();
    session->reset();
  });
}

// With `purge` the open segment is discarded first, so deactivateRecorder() finds nothing to
// finalize; without it the segment is closed as usual.
void ReplayRecorder::disableReplay(bool purge) {
  _disabled = true;
  ReplayMasker::clearBridgedMasks();
  _bridgedFrame.reset();
  if (purge) _segment.reset();
  deactivateRecorder();
  _lifecycleToken.reset();
  if (purge) purgeReplayStorage();
}

// Acts once while _purgedForDenial stays set. Unlike disableReplay() it leaves the timer and
// _active as they are. The segment goes first, so no later close writes its meta into the cleared
// buffer.
void ReplayRecorder::purgeForDenial() {
  if (_purgedForDenial) return;
  _purgedForDenial = true;
  _segment.reset();
  detachTouchRecognizer();
  purgeReplayStorage();
}

// The uploader's copy changes only when this is called; undecided consent stores false, just like
// denial.
ConsentState ReplayRecorder::replayConsent() {
  const auto consent = VorlixCore::consentState(ConsentPurpose::replay);
  _consentGranted->store(consent == ConsentState::granted);
  return consent;
}

void ReplayRecorder::purgeReplayStorage() {
  // Behind the finalizations queued before, so none of them brings a video
  // back; the scratch folder too, as it may hold what an encoder left.
  _io->post([buffer = _buffer, writer = _frameWriter, scratch = _scratch, uploader = _uploader] {
    writer->forget();
    buffer.clearSegment();
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    // Runs after the earlier finalizations, so videos they have just enqueued are purged too.
    if (uploader) uploader->purgeQueue();
  });
}

// Does nothing without an open segment, so repeated calls finalize it once. The meta is posted
// before the finalization that loads it.
void ReplayRecorder::closeSegment() {
  if (!_segment) return;
  auto meta = std::move(_segment->meta);
  _segment.reset();
  _io->post([buffer = _buffer, meta = std::move(meta)] { buffer.writeSegmentMeta(meta); });
  scheduleSegmentFinalization();
}

void ReplayRecorder::scheduleSegmentFinalization() {
  if (_finalize) {
    _finalize(*this);
    return;
  }
  // The values follow the field order of Finalization. The background task begins here, not in the
  // job, so it also covers the time the job waits in the queue.
  rrd::Finalization job{_buffer, _scratch, _uploader, _encode, _log, _main, _encoderUnavailable,
                        ReplayBackgroundTask::begin(ios::UIApplication::shared())};
  _io->post([job = std::move(job)] { job.run(); });
}

}  // namespace vorlix::native

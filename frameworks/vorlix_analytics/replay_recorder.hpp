#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "frameworks/vorlix_analytics/replay_capturing.hpp"
#include "frameworks/vorlix_analytics/replay_frame_buffer.hpp"
#include "frameworks/vorlix_analytics/replay_frame_writer.hpp"
#include "frameworks/vorlix_analytics/replay_main_thread_activity.hpp"
#include "frameworks/vorlix_analytics/replay_segment_meta.hpp"
#include "frameworks/vorlix_analytics/replay_touch_recognizer.hpp"
#include "frameworks/vorlix_analytics/replay_uploading.hpp"
#include "frameworks/vorlix_analytics/replay_video_encoder.hpp"
#include "frameworks/vorlix_analytics/serial_queue.hpp"
#include "platform/sdk_core/vorlix_core_types.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/async/timer.hpp"

namespace tk {
class EventLoop;
}

namespace vorlix::native {

class ReplayRecorder;
class ReplayBackgroundTask;

// Where the recorder keeps its files and what it runs on; the host sets it
// before analytics starts, tests set scripted parts.
struct ReplayEnvironment {
  std::filesystem::path cachesDirectory;
  std::filesystem::path applicationSupportDirectory;
  std::function<std::shared_ptr<SerialQueue>()> makeQueue;
  // Captures the screen; none gives no frame.
  std::shared_ptr<ReplayCapturing> capturing;
  // Replaces the finalization of whatever segment the buffer holds (tests of
  // the tick look at closed segments this way). None: encode and upload.
  std::function<void(ReplayRecorder&)> finalizeSegment;
  // Makes the recorder's uploader from its settings; none made means closed
  // segments are dropped (no backend to send them to).
  std::function<std::shared_ptr<ReplayUploading>(ReplayUploading::Settings)> makeUploader;
  // Encodes on io; blocks it until the file is finished. None: the recorder's
  // own encoder session, kept from segment to segment.
  std::function<tl::expected<void, ReplayVideoEncoder::Failure>(const std::vector<ReplayVideoEncoder::Frame>&, int,
                                                                int, const std::filesystem::path&)>
      encodeVideo;
  // The system log; any thread.
  std::function<void(const std::string&)> log;

  static ReplayEnvironment& shared();
};

// Records the screen for one SDK project as a chain of short segments. One
// per process, in the shared slot. Main thread, except the file work it puts
// on its io queue.
class ReplayRecorder : public std::enable_shared_from_this<ReplayRecorder> {
 public:
  using WallTime = std::chrono::system_clock::time_point;

  struct OpenSegment {
    ReplaySegmentMeta meta;
    WallTime startedAt;
    int frames = 0;
  };

  static constexpr auto kTickInterval = std::chrono::milliseconds(250);
  static constexpr auto kMinFrameInterval = std::chrono::milliseconds(875);
  static constexpr auto kForcedFrameAfter = std::chrono::seconds(10);
  static constexpr auto kQuietAfterTouch = std::chrono::seconds(1);
  static constexpr auto kBridgedFreshness = std::chrono::milliseconds(2500);
  static constexpr std::int64_t kFramesPerSession = 3600;
  static constexpr int kFramesPerSegment = 10;
  static constexpr auto kSegmentSpan = std::chrono::seconds(10);
  static constexpr std::int64_t kMaxOffsetMs = 600000;
  static constexpr std::size_t kMaxScreens = 100;
  static constexpr std::size_t kMaxTouches = 1000;
  static constexpr std::size_t kMaxScreenNameUnits = 128;

  ReplayRecorder(std::string projectAppId, const ReplayEnvironment& environment);
  ~ReplayRecorder();
  ReplayRecorder(const ReplayRecorder&) = delete;
  ReplayRecorder& operator=(const ReplayRecorder&) = delete;

  static std::shared_ptr<ReplayRecorder>& sharedRecorder();
  static void startReplay();
  static void purgeReplayFiles();
  // One folder name: letters, digits, '.', '_', '-', not "." or "..".
  static bool isSafeProjectAppId(std::string_view id);
  static bool isSessionSampled(std::string_view sessionId, double rate);
  // The runtime written into new segments' metas.
  static std::string& replayRuntime();

  static tk::Future<void> applyReplayAvailability(std::shared_ptr<ReplayRecorder> recorder);
  void activateRecorder();
  void deactivateRecorder();
  void disableReplay(bool purge);
  void purgeForDenial();
  void purgeReplayStorage();
  void closeSegment();
  void scheduleSegmentFinalization();
  // Reads the replay consent and keeps the uploader's copy in step.
  ConsentState replayConsent();

  static constexpr std::uintmax_t kMaxVideoBytes = 2'097'152;

  void startTicking();
  void recorderTick();
  void ensureSessionState(const std::string& sessionId);
  void attachTouchRecognizer();
  void recordScreen(std::string_view name, WallTime at);
  void recordTap(double x, double y);

  [[nodiscard]] const std::string& projectAppId() const { return _projectAppId; }
  [[nodiscard]] const VorlixReplayConfig& config() const { return _config; }
  void setConfig(const VorlixReplayConfig& config) { _config = config; }
  [[nodiscard]] const std::optional<ReplaySessionState>& state() const { return _state; }
  [[nodiscard]] const std::optional<OpenSegment>& segment() const { return _segment; }
  [[nodiscard]] const std::optional<std::string>& lastScreen() const { return _lastScreen; }
  [[nodiscard]] const std::optional<WallTime>& lastFrameAt() const { return _lastFrameAt; }
  [[nodiscard]] const std::optional<ReplayCapture::BridgedFrame>& bridgedFrame() const { return _bridgedFrame; }
  void setBridgedFrame(ReplayCapture::BridgedFrame frame) { _bridgedFrame = std::move(frame); }
  [[nodiscard]] bool isActive() const { return _active; }
  [[nodiscard]] bool isDisabled() const { return _disabled; }
  [[nodiscard]] bool isTicking() const { return _timer.isActive(); }
  [[nodiscard]] const std::string& stateKey() const { return _stateKey; }
  [[nodiscard]] const ReplayFrameBuffer& buffer() const { return _buffer; }
  [[nodiscard]] const std::filesystem::path& scratch() const { return _scratch; }
  [[nodiscard]] const std::shared_ptr<ReplayUploading>& uploader() const { return _uploader; }
  [[nodiscard]] SerialQueue& io() { return *_io; }
  [[nodiscard]] ReplayTouchRecognizer& touches() { return *_touches; }
  [[nodiscard]] ReplayMainThreadActivity& activity() { return *_activity; }

 private:
  void detachTouchRecognizer();
  [[nodiscard]] WallTime now() const;
  [[nodiscard]] double mediaNow() const;

  std::string _projectAppId;
  std::shared_ptr<SerialQueue> _io;
  ReplayFrameBuffer _buffer;
  // io only: composes frames, reusing the previous one's JPEG for a still screen.
  std::shared_ptr<ReplayFrameWriter> _frameWriter;
  std::filesystem::path _scratch;
  std::string _stateKey;
  VorlixReplayConfig _config;
  std::optional<ReplaySessionState> _state;
  std::optional<OpenSegment> _segment;
  std::optional<std::string> _lastScreen;
  tk::Timer _timer;
  std::optional<WallTime> _lastFrameAt;
  std::optional<ReplayCapture::BridgedFrame> _bridgedFrame;
  bool _active = false;
  bool _disabled = false;
  bool _purgedForDenial = false;
  std::shared_ptr<void> _lifecycleToken;
  std::shared_ptr<ReplayTouchRecognizer> _touches;
  std::shared_ptr<ReplayMainThreadActivity> _activity;
  std::shared_ptr<ReplayCapturing> _capturing;
  std::function<void(ReplayRecorder&)> _finalize;
  // io only, through _encode when the environment gives no encoder.
  std::shared_ptr<ReplayVideoEncoder::Session> _encoderSession;
  decltype(ReplayEnvironment::encodeVideo) _encode;
  decltype(ReplayEnvironment::log) _log;
  tk::EventLoop* _main;
  std::shared_ptr<std::atomic<bool>> _consentGranted = std::make_shared<std::atomic<bool>>(false);
  // Set on io once the encoder could not start: later segments are dropped unencoded.
  std::shared_ptr<std::atomic<bool>> _encoderUnavailable = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<ReplayUploading> _uploader;
};

}  // namespace vorlix::native

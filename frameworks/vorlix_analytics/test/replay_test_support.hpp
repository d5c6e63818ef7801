/*
 * Provides the scripted doubles and the fixture on which the replay tests run a real
 * ReplayRecorder without a device. ReplayFixture puts its doubles into the process-wide
 * ReplayEnvironment, so a recorder built from it captures through ScriptedCapturing, uploads
 * through ScriptedUploader and does its file work on one manual queue. Time moves only when a test
 * advances the fake clock, and queued file work runs when the test drains the queue. A closed
 * segment therefore reaches the fixture's list only after a drain. Teardown undoes all of this,
 * because the environment, the application and the defaults outlive each test.
 */
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frameworks/vorlix_analytics/manual_serial_queue.hpp"
#include "frameworks/vorlix_analytics/replay_capturing.hpp"
#include "frameworks/vorlix_analytics/replay_recorder.hpp"
#include "frameworks/vorlix_analytics/vorlix_analytics_internals.hpp"
#include "platform/sdk_core/scripted_vorlix_core.hpp"
#include "platform/sdk_core/vorlix_core.hpp"
#include "platform/uikit/run_loop.hpp"
#include "platform/uikit/standard_defaults.hpp"
#include "platform/uikit/ui_application.hpp"
#include "platform/uikit/ui_window_scene.hpp"
#include "toolkit/async/clock.hpp"
#include "toolkit/async/event_loop.hpp"

namespace vorlix::native::testing {

using namespace std::chrono_literals;

// Four bytes per pixel in the order blue, green, red, unused, with no padding between rows. The
// first factor is widened before multiplying, so the byte count is computed in size_t and not in
// int.
inline ios::CGImage solidImage(int width, int height, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
  ios::CGImage image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
  for (std::size_t i = 0; i < image.bgrx.size(); i += 4) {
    image.bgrx[i] = b;
    image.bgrx[i + 1] = g;
    image.bgrx[i + 2] = r;
    image.bgrx[i + 3] = 255;
  }
  return image;
}

// Capture as a test scripts it: the size of the next frames, failures, and
// whether a bridged surface is unobstructed. Counts what was asked.
class ScriptedCapturing final : public ReplayCapturing {
 public:
  // The default size is the fixture's 390 × 844 window at two pixels per point.
  int width = 780;
  int height = 1688;
  bool failNative = false;
  bool unobstructed = true;
  int nativeCaptures = 0;
  int bridgedCaptures = 0;
  // One (text, images) pair per native capture, in call order, including captures that then fail.
  std::vector<std::pair<bool, bool>> maskFlags;

  std::optional<ReplayCapture::Frame> captureWindows(bool maskAllText, bool maskAllImages) override {
    // Counted before the failure check, so a test can tell a failed attempt from no attempt.
    ++nativeCaptures;
    maskFlags.emplace_back(maskAllText, maskAllImages);
    if (failNative) return std::nullopt;
    return frame();
  }
  std::optional<ReplayCapture::Frame> captureBridgedFrame(const ReplayCapture::BridgedFrame&) override {
    ++bridgedCaptures;
    return frame();
  }
  bool isBridgedSurfaceUnobstructed(const ios::UIView&) override { return unobstructed; }
  // A running total over both kinds. Tests that loop over cases set nativeCaptures back to 0
  // before the next recorder starts.
  [[nodiscard]] int captures() const { return nativeCaptures + bridgedCaptures; }

 private:
  ReplayCapture::Frame frame() const {
    // Small bitmaps: the frame's size is what counts, not its pixels.
    const auto shade = static_cast<std::uint8_t>(40 + captures() % 200);
    // The bitmap is built only when the recorder calls the function. It captures the shade by
    // value, so rendering later on the io queue does not depend on the counters at that time.
    return {width, height, [shade] { return std::optional<ios::CGImage>(solidImage(16, 16, shade, shade, shade)); },
            nullptr};
  }
};

// The uploader as a test sees it: every call in order, ready at once.
class ScriptedUploader final : public ReplayUploading {
 public:
  // Only "enqueue" fills meta and video, and only "flush" carries a meaningful resetBackoff; the
  // other calls leave the defaults.
  struct Call {
    std::string name;  // "enqueue", "flush", "purgeQueue"
    std::optional<ReplaySegmentMeta> meta;
    std::filesystem::path video;
    bool resetBackoff = false;
  };
  std::vector<Call> calls;
  // Empty until a recorder asks the environment for an uploader; the fixture's makeUploader stores
  // the settings here.
  std::optional<Settings> settings;

  std::future<void> enqueue(ReplaySegmentMeta meta, std::filesystem::path videoURL) override {
    calls.push_back({"enqueue", std::move(meta), std::move(videoURL), false});
    return ready();
  }
  std::future<void> flush(bool resetBackoff) override {
    calls.push_back({"flush", std::nullopt, {}, resetBackoff});
    return ready();
  }
  std::future<void> purgeQueue() override {
    calls.push_back({"purgeQueue", std::nullopt, {}, false});
    return ready();
  }
  [[nodiscard]] std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& call : calls) out.push_back(call.name);
    return out;
  }

 private:
  // The future shares ownership of the result, so it stays valid and ready after the local promise
  // is gone.
  static std::future<void> ready() {
    std::promise<void> done;
    done.set_value();
    return done.get_future();
  }
};

class TempFolder {
 public:
  TempFolder() {
    // mkdtemp() replaces the six X characters in place, so it needs a writable buffer, and it
    // creates the folder under the resulting unique name.
    std::string pattern = (std::filesystem::temp_directory_path() / "vorlix_replay_XXXXXX").string();
    _path = ::mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ignored;
    // The overload with an error code reports file errors through it instead of throwing, which
    // matters in a destructor.
    std::filesystem::remove_all(_path, ignored);
  }
  [[nodiscard]] const std::filesystem::path& path() const { return _path; }

 private:
  std::filesystem::path _path;
};

// The process-wide state a replay test starts from: analytics, the
// application, the main run loop and the defaults.
inline void resetReplayProcessState() {
  resetAnalyticsForTesting();
  ios::UIApplication::shared().reset();
  ios::RunLoop::main().reset();
  ios::StandardDefaults::standard().reset();
}

// A fake-clock main loop, a scripted core, an active scene with a 390 × 844
// key window, and the replay environment in a temporary folder with a manual
// io queue. Closed segments are loaded back from the buffer on io and kept.
class ReplayFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    resetReplayProcessState();
    VorlixCore::install(core);
    scene = std::make_shared<ios::UIWindowScene>();
    scene->setActivationState(ios::UIScene::ActivationState::foregroundActive);
    window = std::make_shared<ios::UIWindow>(ios::CGRect::make(0, 0, 390, 844));
    scene->addWindow(window);
    window->makeKeyAndVisible();
    ios::UIApplication::shared().connectScene(scene);
    auto& env = ReplayEnvironment::shared();
    // Taken before the first override below, since env refers to the shared object itself and
    // TearDown() copies this back.
    savedEnvironment = env;
    env.cachesDirectory = folder.path() / "Caches";
    env.applicationSupportDirectory = folder.path() / "Application Support";
    // Every recorder gets the same queue, so a single io->drain() runs the pending file work of
    // all recorders in the test.
    env.makeQueue = [this] { return io; };
    env.capturing = capture;
    env.makeUploader = [this](ReplayUploading::Settings settings) {
      uploader->settings = std::move(settings);
      return uploader;
    };
    // Replaces the real finalization. The buffer is copied into the task, so the task does not
    // refer to the recorder when it runs. Loading has to come before clearSegment(), which empties
    // the buffer for the next segment.
    env.finalizeSegment = [this](ReplayRecorder& recorder) {
      recorder.io().post([this, buffer = recorder.buffer()] {
        closed.push_back(buffer.loadSegment());
        buffer.clearSegment();
      });
    };
  }

  void TearDown() override {
    // Deactivation closes an open segment and so may post a last task to io. That task writes to
    // this fixture, hence the drain below while the fixture's members still exist and before the
    // environment is put back.
    if (auto recorder = ReplayRecorder::sharedRecorder()) recorder->deactivateRecorder();
    resetAnalyticsForTesting();
    io->drain();
    // The installed functions capture the fixture's this pointer and must not stay in the shared
    // environment after the test.
    ReplayEnvironment::shared() = savedEnvironment;
    VorlixCore::install(nullptr);
    ios::UIApplication::shared().reset();
    ios::RunLoop::main().reset();
    ios::StandardDefaults::standard().reset();
  }

  // A recorder in the shared slot, configured, ticking from now.
  std::shared_ptr<ReplayRecorder> startRecorder() {
    auto recorder = std::make_shared<ReplayRecorder>("project1", ReplayEnvironment::shared());
    // TearDown() looks for the recorder here, so a test that leaves it running is still cleaned
    // up.
    ReplayRecorder::sharedRecorder() = recorder;
    recorder->startTicking();
    return recorder;
  }

  // Lets `by` pass on the main loop, ticking as it goes.
  void advance(std::chrono::nanoseconds by) { clock.advance(by); }

  std::filesystem::path cachesBase() const { return folder.path() / "Caches" / "vorlix" / "replay" / "project1"; }
  std::filesystem::path supportBase() const {
    return folder.path() / "Application Support" / "vorlix" / "replay" / "project1";
  }

  // Declared before the loop that refers to it, so it is constructed first and destroyed last.
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  std::shared_ptr<ScriptedVorlixCore> core = std::make_shared<ScriptedVorlixCore>();
  std::shared_ptr<ManualSerialQueue> io = std::make_shared<ManualSerialQueue>();
  std::shared_ptr<ScriptedCapturing> capture = std::make_shared<ScriptedCapturing>();
  std::shared_ptr<ScriptedUploader> uploader = std::make_shared<ScriptedUploader>();
  std::shared_ptr<ios::UIWindowScene> scene;
  std::shared_ptr<ios::UIWindow> window;
  TempFolder folder;
  // In closing order, one entry per finalized segment; an entry is empty when the buffer had
  // nothing to load.
  std::vector<std::optional<ReplayFrameBuffer::Contents>> closed;
  ReplayEnvironment savedEnvironment;
};

}  // namespace vorlix::native::testing

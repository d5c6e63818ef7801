// Session replay's cost through the real path, in one run: a 390 x 844 screen
// at 3x (40 text rows, 4 images, a text field), scrolled a row every 5 s and
// tapped every 7 s, 120 s of fake time at about 1 frame per second: capture,
// covers, JPEG buffer, load, H.264 encoding, the upload queue and the upload to
// a local receiver. Printed beside references of the same run:
// (1) CPU seconds per recorded second (goal: under 1 % of a core) beside the
//     same number of frames painted once and handed to the encoder alone;
// (2) bytes per second uploaded (goal: under 5 KB/s) beside sending each frame
//     as its JPEG.
// Timings are noisy while other builds run: compare within one run.
// Run by hand; never part of the tests.
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include "frameworks/vorlix_analytics/manual_serial_queue.hpp"
#include "frameworks/vorlix_analytics/replay_frame_buffer.hpp"
#include "frameworks/vorlix_analytics/replay_recorder.hpp"
#include "frameworks/vorlix_analytics/replay_video_encoder.hpp"
#include "frameworks/vorlix_analytics/replay_window_capturing.hpp"
#include "frameworks/vorlix_analytics/sdk_multipart_client.hpp"
#include "platform/sdk_core/scripted_vorlix_core.hpp"
#include "platform/sdk_core/vorlix_core.hpp"
#include "platform/testing/local_http_receiver.hpp"
#include "platform/uikit/ui_application.hpp"
#include "platform/uikit/ui_image_view.hpp"
#include "platform/uikit/ui_label.hpp"
#include "platform/uikit/ui_text_field.hpp"
#include "platform/uikit/ui_touch.hpp"
#include "platform/uikit/ui_window_scene.hpp"
#include "platform/uikit/view_rasterizer.hpp"
#include "toolkit/async/clock.hpp"
#include "toolkit/async/event_loop.hpp"

namespace {

using namespace std::chrono_literals;
using vorlix::native::ReplayRecorder;

constexpr auto kRecorded = 120s;
constexpr double kRowHeight = 28;

double cpuSeconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

std::shared_ptr<ios::CGImage> gradient(int width, int height) {
  auto image = std::make_shared<ios::CGImage>(ios::CGImage{width, height, {}});
  image->bgrx.resize(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      auto* p = &image->bgrx[(static_cast<std::size_t>(y) * width + x) * 4];
      p[0] = static_cast<std::uint8_t>(x * 255 / width);
      p[1] = static_cast<std::uint8_t>(y * 255 / height);
      p[2] = 128;
      p[3] = 255;
    }
  }
  return image;
}

struct Screen {
  std::shared_ptr<ios::UIWindowScene> scene = std::make_shared<ios::UIWindowScene>();
  std::shared_ptr<ios::UIWindow> window = std::make_shared<ios::UIWindow>(ios::CGRect::make(0, 0, 390, 844));
  std::shared_ptr<ios::UIView> content = std::make_shared<ios::UIView>(ios::CGRect::make(0, 60, 390, 784));

  Screen() {
    window->setScreenScale(3);
    window->setBackgroundColor(ios::UIColor{1, 1, 1, 1});
    content->setClipsToBounds(true);
    window->addSubview(content);
    for (int row = 0; row < 40; ++row) {
      auto label = std::make_shared<ios::UILabel>(ios::CGRect::make(16, row * kRowHeight, 358, kRowHeight));
      label->text = "Row " + std::to_string(row) + ": photosynthesis, light and dark reactions";
      content->addSubview(label);
    }
    const auto picture = gradient(200, 120);
    for (int i = 0; i < 4; ++i) {
      auto image = std::make_shared<ios::UIImageView>(ios::CGRect::make(16 + (i % 2) * 182, 1140 + (i / 2) * 110, 176, 100));
      image->setImage(picture);
      content->addSubview(image);
    }
    auto field = std::make_shared<ios::UITextField>(ios::CGRect::make(16, 8, 358, 44));
    field->setBackgroundColor(ios::UIColor{0.95, 0.95, 0.95, 1});
    field->text = "my private answer";
    window->addSubview(field);
    scene->setActivationState(ios::UIScene::ActivationState::foregroundActive);
    scene->addWindow(window);
    window->makeKeyAndVisible();
    ios::UIApplication::shared().connectScene(scene);
  }
};

}  // namespace

int main() {
  const auto folder = std::filesystem::temp_directory_path() / ("bench_replay_" + std::to_string(::getpid()));
  platform::testing::LocalHttpReceiver receiver;
  receiver.script(vorlix::native::SdkMultipartClient::kAuthPath, {{200, R"({"token":"bench"})"}});
  ::setenv(vorlix::native::SdkMultipartClient::kBackendUrlSetting, receiver.baseUrl().c_str(), 1);

  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  auto core = std::make_shared<vorlix::native::ScriptedVorlixCore>();
  vorlix::native::VorlixCore::install(core);
  Screen screen;
  auto io = std::make_shared<vorlix::native::ManualSerialQueue>();
  auto& env = vorlix::native::ReplayEnvironment::shared();
  env.cachesDirectory = folder / "Caches";
  env.applicationSupportDirectory = folder / "Application Support";
  env.makeQueue = [io] { return io; };
  double encodeCpu = 0;
  env.encodeVideo = [&encodeCpu](const std::vector<vorlix::native::ReplayVideoEncoder::Frame>& frames, int width,
                                 int height, const std::filesystem::path& url) {
    const double start = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    auto result = vorlix::native::ReplayVideoEncoder::encodeSegmentVideo(frames, width, height, url);
    encodeCpu += cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start;
    return result;
  };

  // The whole path.
  double mainCpu = 0;
  double ioCpu = 0;
  const double processStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
  ReplayRecorder::startReplay();
  loop.runUntilIdle();
  auto recorder = ReplayRecorder::sharedRecorder();
  if (!recorder || !recorder->uploader()) {
    std::fprintf(stderr, "no recorder or uploader\n");
    return 1;
  }
  int row = 0;
  for (auto at = 250ms; at <= kRecorded; at += 250ms) {
    double t0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    if (at % 5s == 0ms) screen.content->setBoundsOrigin({0, ++row * kRowHeight});
    if (at % 7s == 0ms) {
      ios::UITouch touch(screen.window.get(), {200, 400});
      screen.window->sendTouchesBegan({&touch});
      screen.window->sendTouchesEnded({&touch});
    }
    clock.advance(250ms);
    double t1 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    io->drain();
    double t2 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    mainCpu += t1 - t0;
    ioCpu += t2 - t1;
  }
  recorder->deactivateRecorder();
  double t1 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
  io->drain();
  ioCpu += cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - t1;
  loop.runUntilIdle();
  recorder->uploader()->flush(false).wait();
  const double processCpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart;

  std::size_t uploaded = 0;
  std::size_t segments = 0;
  for (const auto& request : receiver.requestsTo("/api/sdk/v1/replays/segments")) {
    ++segments;
    for (const auto& part : request.parts) uploaded += part.bytes.size();
  }
  const auto frames = static_cast<int>(recorder->state() ? recorder->state()->recordedSeconds : 0);

  // The references: one frame painted once, its JPEG, and the encoder alone.
  vorlix::native::ReplayWindowCapturing capturing;
  const auto frame = capturing.captureWindows(true, true);
  const auto image = frame ? frame->render() : std::nullopt;
  if (!image) {
    std::fprintf(stderr, "no reference frame\n");
    return 1;
  }
  const auto jpeg = vorlix::native::ReplayFrameBuffer::encodeJpeg(*image, vorlix::native::ReplayFrameBuffer::kJpegQuality);
  const double encodeStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
  for (int done = 0; done < frames; done += ReplayRecorder::kFramesPerSegment) {
    std::vector<vorlix::native::ReplayVideoEncoder::Frame> segment;
    for (int i = 0; i < std::min(ReplayRecorder::kFramesPerSegment, frames - done); ++i) segment.push_back({i * 1000, *image});
    (void)vorlix::native::ReplayVideoEncoder::encodeSegmentVideo(segment, image->width, image->height,
                                                                 folder / "reference.mp4");
  }
  const double encoderCpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - encodeStart;

  const double seconds = std::chrono::duration<double>(kRecorded).count();
  const double share = processCpu / seconds * 100;
  const double bytesPerSecond = double(uploaded) / seconds;
  const double jpegPerSecond = jpeg ? double(jpeg->size()) * frames / seconds : 0;
  std::printf("recorded %d frames in %zu segments over %.0f s of fake time\n", frames, segments, seconds);
  std::printf("CPU: %.3f s for the whole path = %.2f %% of one core (goal under 1 %%: %s)\n", processCpu, share,
              share < 1 ? "met" : "NOT MET");
  std::printf("  stages: main-thread ticks and capture %.3f s, io render, covers, JPEG and load %.3f s, "
              "encoding %.3f s, upload and receiver %.3f s\n",
              mainCpu, ioCpu - encodeCpu, encodeCpu, processCpu - mainCpu - ioCpu);
  std::printf("  beside: the same frames painted once and encoded alone %.3f s (ratio %.2f)\n", encoderCpu,
              encoderCpu > 0 ? processCpu / encoderCpu : 0);
  std::printf("upload: %.0f B/s (goal under 5000: %s) beside each frame as its JPEG %.0f B/s (ratio %.3f)\n",
              bytesPerSecond, bytesPerSecond < 5000 ? "met" : "NOT MET", jpegPerSecond,
              jpegPerSecond > 0 ? bytesPerSecond / jpegPerSecond : 0);
  if (share >= 1) {
    const std::pair<const char*, double> stages[] = {{"main-thread capture", mainCpu},
                                                     {"render, covers, JPEG and load", ioCpu - encodeCpu},
                                                     {"encoding", encodeCpu},
                                                     {"upload", processCpu - mainCpu - ioCpu}};
    const auto* costliest = &stages[0];
    for (const auto& stage : stages) {
      if (stage.second > costliest->second) costliest = &stage;
    }
    std::printf("costliest stage: %s (%.3f s)\n", costliest->first, costliest->second);
  }

  recorder.reset();
  ReplayRecorder::sharedRecorder().reset();
  vorlix::native::VorlixCore::install(nullptr);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return 0;
}

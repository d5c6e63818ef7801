// Session replay's cost through the real path, in one run: a 390 x 844 screen
// at 3x (40 text rows, 4 images, a text field), scrolled a row every 5 s and
// tapped every 7 s, 120 s of fake time at about 1 frame per second: capture,
// covers, JPEG buffer, load, H.264 encoding, the upload queue and the upload to
// a local receiver. Printed beside references of the same run:
// (1) CPU seconds per recorded second (goal: under 1 % of a core) beside the
//     same frames painted once and encoded by bare libx264 calls (through
//     libavcodec, no scaling, muxing or JPEG) with the same settings;
// (2) bytes per second uploaded (goal: under 5 KB/s) beside sending each frame
//     as its JPEG.
// Timings are noisy while other builds run: compare within one run.
// Run by hand; never part of the tests.
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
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

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace {

using namespace std::chrono_literals;
using vorlix::native::ReplayRecorder;

// Fake time, not wall time: the main loop walks it in 250 ms steps, 480 of them, and the CPU
// shares and byte rates printed at the end are divided by it.
constexpr auto kRecorded = 120s;
// Both the height of a label and the distance of one scroll step, so a scroll moves the content by
// exactly one row.
constexpr double kRowHeight = 28;

// Reads a CPU clock, not a wall clock, so waiting costs nothing. Only the difference of two
// readings of the same clock means anything, and for the thread clock both must be taken on the
// same thread.
double cpuSeconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Fills a tightly packed BGRX picture, each row width * 4 bytes long: blue grows with x and green
// with y. In a 200 wide picture, x = 100 gives 100 * 255 / 200 = 127 by integer division, and the
// last column gives 253, so a channel never overflows its byte.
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

// The screen under test, also reused for the reference frames. Scrolling means moving the bounds
// origin of content; the text field hangs on the window instead and stays where it is.
struct Screen {
  std::shared_ptr<ios::UIWindowScene> scene = std::make_shared<ios::UIWindowScene>();
  std::shared_ptr<ios::UIWindow> window = std::make_shared<ios::UIWindow>(ios::CGRect::make(0, 0, 390, 844));
  std::shared_ptr<ios::UIView> content = std::make_shared<ios::UIView>(ios::CGRect::make(0, 60, 390, 784));

  Screen() {
    window->setScreenScale(3);
    window->setBackgroundColor(ios::UIColor{1, 1, 1, 1});
    // Scrolled rows move above the top edge of content; without clipping they would be drawn over
    // the strip that holds the text field.
    content->setClipsToBounds(true);
    window->addSubview(content);
    for (int row = 0; row < 40; ++row) {
      // Row 39 ends at 40 * 28 = 1120, while content shows 784 points, so scrolling brings new
      // rows into view.
      auto label = std::make_shared<ios::UILabel>(ios::CGRect::make(16, row * kRowHeight, 358, kRowHeight));
      label->text = "Row " + std::to_string(row) + ": photosynthesis, light and dark reactions";
      content->addSubview(label);
    }
    const auto picture = gradient(200, 120);
    for (int i = 0; i < 4; ++i) {
      // A grid of two by two below the last row: i = 3 lands at x = 198, y = 1250. The pictures
      // start at 1140, so the first of them shows from scroll row 13 on, where 1140 - 364 = 776 is
      // less than 784.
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

// The real capture, timed: the main thread's snapshot and, later on io, each
// frame's composition and covers. Notes the scroll row of every frame taken.
class TimedCapturing final : public vorlix::native::ReplayCapturing {
 public:
  // Keeps a reference, not a copy, so each capture reads the scroll row of that moment. The int
  // must outlive the captures.
  explicit TimedCapturing(const int& row) : _row(row) {}

  // A call that yields no frame still adds to captureCpu but leaves no entry in rows, so the size
  // of rows is the number of frames taken.
  std::optional<vorlix::native::ReplayCapture::Frame> captureWindows(bool maskAllText, bool maskAllImages) override {
    const double start = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    auto frame = _inner.captureWindows(maskAllText, maskAllImages);
    captureCpu += cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start;
    if (!frame) return frame;
    rows.push_back(_row);
    // Composition happens later than capture, so the timing must travel with the frame: the
    // original closure is moved into a wrapper that takes its place. The wrapper holds this, so
    // the object has to be alive whenever a frame is rendered.
    frame->render = [render = std::move(frame->render), this] {
      const double begin = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
      auto image = render();
      renderCpu += cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - begin;
      ++renders;
      return image;
    };
    return frame;
  }
  std::optional<vorlix::native::ReplayCapture::Frame> captureBridgedFrame(
      const vorlix::native::ReplayCapture::BridgedFrame& frame) override {
    return _inner.captureBridgedFrame(frame);
  }
  bool isBridgedSurfaceUnobstructed(const ios::UIView& surface) override {
    return _inner.isBridgedSurfaceUnobstructed(surface);
  }

  // Running totals in CPU seconds. main subtracts them from the larger spans they are nested in.
  double captureCpu = 0;
  double renderCpu = 0;
  int renders = 0;
  // One entry for each frame taken, in order and with repeats; main replays this list to give the
  // references the same sequence.
  std::vector<int> rows;

 private:
  vorlix::native::ReplayWindowCapturing _inner;
  const int& _row;
};

// The reference encoder: libx264 through libavcodec alone, with the encoder's
// settings, fed frames already converted to YUV 4:2:0: one encoder for all
// frames, a key frame at each segment's start, as the real path has. Returns
// the bytes it produced.
struct BareCodecDeleter {
  // avcodec_free_context wants the address of a pointer, which it sets to null; the by-value
  // parameter supplies one.
  void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};

// Needs segmentFrames above zero, as it is used as a divisor. Returns 0 when libx264 is absent
// from libavcodec or the encoder does not open, and the report then shows 0 B/s for it.
std::size_t encodeBare(const std::vector<const AVFrame*>& pictures, int width, int height, int segmentFrames) {
  using Encoder = vorlix::native::ReplayVideoEncoder;
  const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
  std::unique_ptr<AVCodecContext, BareCodecDeleter> codec(h264 ? avcodec_alloc_context3(h264) : nullptr);
  if (!codec) return 0;
  codec->width = width;
  codec->height = height;
  codec->pix_fmt = AV_PIX_FMT_YUV420P;
  // Timestamps count milliseconds, so the pts step of 1000 below is one second, in line with the
  // frame rate of 1.
  codec->time_base = {1, 1000};
  codec->framerate = {1, 1};
  codec->gop_size = Encoder::kMaxKeyFrameInterval;
  codec->max_b_frames = 0;
  // The rate factor sets the quality; this ceiling and the buffer size limit the peaks it may
  // cause.
  codec->rc_max_rate = Encoder::kMaxBitRate;
  codec->rc_buffer_size = static_cast<int>(Encoder::kBufferBits);
  // The caller times this function with its own thread's CPU clock, which would miss work done on
  // encoder threads.
  codec->thread_count = 1;
  // Puts the parameter sets into the codec's extradata instead of repeating them at key frames, so
  // they are not in the byte count.
  codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  // The private options have to be in place before avcodec_open2, which configures libx264 from
  // them.
  av_opt_set(codec->priv_data, "preset", "veryfast", 0);
  av_opt_set(codec->priv_data, "tune", "zerolatency", 0);
  av_opt_set(codec->priv_data, "profile", "high", 0);
  av_opt_set_double(codec->priv_data, "crf", Encoder::kConstantRateFactor, 0);
  av_opt_set(codec->priv_data, "weightp", "none", 0);
  av_opt_set(codec->priv_data, "forced-idr", "1", 0);
  if (avcodec_open2(codec.get(), h264, nullptr) < 0) return 0;
  AVPacket* packet = av_packet_alloc();
  std::size_t bytes = 0;
  const auto drain = [&] {
    // Ends at the first nonzero result, which covers both "needs more input" and "end of stream".
    // Each packet is unreferenced so that the same one can be filled again.
    while (avcodec_receive_packet(codec.get(), packet) == 0) {
      bytes += static_cast<std::size_t>(packet->size);
      av_packet_unref(packet);
    }
  };
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    // The same painted picture can occur many times in the list. A clone shares its pixels but has
    // its own pts and picture type, so setting them leaves the original untouched.
    AVFrame* frame = av_frame_clone(pictures[i]);
    frame->pts = static_cast<std::int64_t>(i) * 1000;
    // With 5 frames in a segment, frames 0, 5 and 10 are forced; NONE leaves the choice to the
    // encoder.
    frame->pict_type = i % static_cast<std::size_t>(segmentFrames) == 0 ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    avcodec_send_frame(codec.get(), frame);
    av_frame_free(&frame);
    drain();
  }
  // A null frame starts the flush; the drain after it collects what the encoder still held.
  avcodec_send_frame(codec.get(), nullptr);
  drain();
  av_packet_free(&packet);
  return bytes;
}

struct FrameDeleter {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

// BGRX to YUV 4:2:0 once, outside the reference's timing.
std::unique_ptr<AVFrame, FrameDeleter> toYuv(const ios::CGImage& image) {
  std::unique_ptr<AVFrame, FrameDeleter> picture(av_frame_alloc());
  picture->format = AV_PIX_FMT_YUV420P;
  picture->width = image.width;
  picture->height = image.height;
  // The buffers are sized from the format, width and height set above, so those must come first.
  if (av_frame_get_buffer(picture.get(), 0) < 0) return nullptr;
  // Source and target have the same size: only the pixel format changes and the chroma is halved
  // in both directions.
  SwsContext* scaler = sws_getContext(image.width, image.height, AV_PIX_FMT_BGR0, image.width, image.height,
                                      AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (scaler == nullptr) return nullptr;
  const std::uint8_t* source[1] = {image.bgrx.data()};
  const int stride[1] = {image.width * 4};
  sws_scale(scaler, source, stride, 0, image.height, picture->data, picture->linesize);
  sws_freeContext(scaler);
  return picture;
}

}  // namespace

int main() {
  // The process id keeps runs at the same time out of each other's folders.
  const auto folder = std::filesystem::temp_directory_path() / ("bench_replay_" + std::to_string(::getpid()));
  platform::testing::LocalHttpReceiver receiver;
  receiver.script(vorlix::native::SdkMultipartClient::kAuthPath, {{200, R"({"token":"bench"})"}});
  ::setenv(vorlix::native::SdkMultipartClient::kBackendUrlSetting, receiver.baseUrl().c_str(), 1);

  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  auto core = std::make_shared<vorlix::native::ScriptedVorlixCore>();
  vorlix::native::VorlixCore::install(core);
  Screen screen;
  int row = 0;
  auto capturing = std::make_shared<TimedCapturing>(row);
  // makeQueue hands out this one queue, so main can run the queued work itself with drain() and
  // time it apart from the main thread's part.
  auto io = std::make_shared<vorlix::native::ManualSerialQueue>();
  auto& env = vorlix::native::ReplayEnvironment::shared();
  env.cachesDirectory = folder / "Caches";
  env.applicationSupportDirectory = folder / "Application Support";
  env.makeQueue = [io] { return io; };
  env.capturing = capturing;
  double encodeCpu = 0;
  int encodedFrames = 0;
  vorlix::native::ReplayVideoEncoder::Session session;  // as the recorder keeps one
  // Runs in place of the environment's encoder hook and times the thread it is called on. It
  // borrows main's locals, so it may be called only while they live.
  env.encodeVideo = [&](const std::vector<vorlix::native::ReplayVideoEncoder::Frame>& frames, int width, int height,
                        const std::filesystem::path& url) {
    const double start = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    auto result = session.encodeSegmentVideo(frames, width, height, url);
    encodeCpu += cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start;
    encodedFrames += static_cast<int>(frames.size());
    return result;
  };

  // The whole path.
  double mainCpu = 0;
  double ioCpu = 0;
  // The process clock also counts other threads, which the thread clock used for the two spans
  // below does not see.
  const double processStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
  ReplayRecorder::startReplay();
  loop.runUntilIdle();
  auto recorder = ReplayRecorder::sharedRecorder();
  if (!recorder || !recorder->uploader()) {
    std::fprintf(stderr, "no recorder or uploader\n");
    return 1;
  }
  for (auto at = 250ms; at <= kRecorded; at += 250ms) {
    double t0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    // Scroll and tap come before the clock advances, so a capture set off by this step sees the
    // new row. The first scroll, at 5 s, gives row 1 and the last, at 120 s, gives row 24, an
    // offset of 672.
    if (at % 5s == 0ms) screen.content->setBoundsOrigin({0, ++row * kRowHeight});
    if (at % 7s == 0ms) {
      ios::UITouch touch(screen.window.get(), {200, 400});
      screen.window->sendTouchesBegan({&touch});
      screen.window->sendTouchesEnded({&touch});
    }
    clock.advance(250ms);
    double t1 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    // Emptied at every step, so work queued by one step is done before the next begins.
    io->drain();
    double t2 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    mainCpu += t1 - t0;
    ioCpu += t2 - t1;
  }
  // The order matters for the totals: stop recording, run the work still queued, let the loop
  // settle, then wait for the uploads. Only after that are the process clock and the receiver's
  // requests read.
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
    // Counts the bodies of the parts, without HTTP headers or multipart boundaries.
    for (const auto& part : request.parts) uploaded += part.bytes.size();
  }
  const auto frames = static_cast<int>(capturing->rows.size());

  // The references: the same frames (the same scroll rows), each screen
  // painted once and converted to YUV once, then only the encoder's calls
  // timed; and each frame sent as its JPEG.
  vorlix::native::ReplayWindowCapturing painter;
  // Holds one YUV picture for each scroll row and owns it; sequence below only borrows the
  // pointers, so this map must outlive the encoding.
  std::map<int, std::unique_ptr<AVFrame, FrameDeleter>> painted;
  std::size_t jpegBytes = 0;
  int width = 0;
  int height = 0;
  for (const int frameRow : capturing->rows) {
    screen.content->setBoundsOrigin({0, frameRow * kRowHeight});
    const auto frame = painter.captureWindows(true, true);
    const auto image = frame ? frame->render() : std::nullopt;
    if (!image) {
      std::fprintf(stderr, "no reference frame\n");
      return 1;
    }
    width = image->width;
    height = image->height;
    // Added for every frame, repeats included, since the comparison is with sending each frame on
    // its own. The YUV conversion below is done once per row.
    if (const auto jpeg = vorlix::native::ReplayFrameBuffer::encodeJpeg(*image,
                                                                        vorlix::native::ReplayFrameBuffer::kJpegQuality)) {
      jpegBytes += jpeg->size();
    }
    if (!painted.contains(frameRow)) painted.emplace(frameRow, toYuv(*image));
  }
  std::vector<const AVFrame*> sequence;
  for (const int frameRow : capturing->rows) sequence.push_back(painted.at(frameRow).get());
  const double bareStart = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
  const std::size_t bareBytes = encodeBare(sequence, width, height, ReplayRecorder::kFramesPerSegment);
  const double bareCpu = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - bareStart;

  const double seconds = std::chrono::duration<double>(kRecorded).count();
  // 0.6 CPU seconds over 120 s give 0.5 %, so the goal of 1 % allows 1.2 s in all.
  const double share = processCpu / seconds * 100;
  const double bareShare = bareCpu / seconds * 100;
  const double bytesPerSecond = double(uploaded) / seconds;
  const double jpegPerSecond = double(jpegBytes) / seconds;
  // Composition and encoding run inside the io span, and the capture inside the main span, so they
  // are taken out here. The rest of the process time goes to uploadCpu, including starting and
  // stopping the recorder. The six stages therefore add up to processCpu.
  const double fileCpu = ioCpu - capturing->renderCpu - encodeCpu;
  const double tickCpu = mainCpu - capturing->captureCpu;
  const double uploadCpu = processCpu - mainCpu - ioCpu;
  std::printf("recorded %d frames (%d composed, %d encoded) in %zu segments over %.0f s of fake time, %dx%d\n", frames,
              capturing->renders, encodedFrames, segments, seconds, width, height);
  std::printf("CPU: %.3f s for the whole path = %.2f %% of one core (goal under 1 %%: %s)\n", processCpu, share,
              share < 1 ? "met" : "NOT MET");
  std::printf("  beside: the same frames painted once, encoded by bare libx264 calls %.3f s = %.2f %% (ratio %.2f)\n",
              bareCpu, bareShare, bareCpu > 0 ? processCpu / bareCpu : 0);
  const std::pair<const char*, double> stages[] = {
      {"main-thread snapshot and masks", capturing->captureCpu},
      {"tick and touches", tickCpu},
      {"composition and covers", capturing->renderCpu},
      {"JPEG, files and load", fileCpu},
      {"H.264 encoding and MP4", encodeCpu},
      {"upload and receiver", uploadCpu}};
  std::printf("  stages:");
  for (const auto& [name, cpu] : stages) std::printf(" %s %.3f s;", name, cpu);
  std::printf("\n");
  std::printf("upload: %.0f B/s (goal under 5000: %s) beside each frame as its JPEG %.0f B/s (ratio %.3f); "
              "bare libx264 %.0f B/s\n",
              bytesPerSecond, bytesPerSecond < 5000 ? "met" : "NOT MET", jpegPerSecond,
              jpegPerSecond > 0 ? bytesPerSecond / jpegPerSecond : 0, double(bareBytes) / seconds);
  if (share >= 1) {
    const auto* costliest = &stages[0];
    for (const auto& stage : stages) {
      // The strict comparison keeps the earlier stage on a tie.
      if (stage.second > costliest->second) costliest = &stage;
    }
    std::printf("costliest stage: %s (%.3f s)\n", costliest->first, costliest->second);
  }

  recorder.reset();
  ReplayRecorder::sharedRecorder().reset();
  vorlix::native::VorlixCore::install(nullptr);
  std::error_code ignored;
  // The error_code overload does not throw, so a failed cleanup leaves the result of the run
  // alone.
  std::filesystem::remove_all(folder, ignored);
  return 0;
}

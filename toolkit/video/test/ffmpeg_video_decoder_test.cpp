/*
 * Runs the FFmpeg decoder on a small clip encoded on the spot, first directly and then inside the
 * video player. The direct tests go through DecoderStage, which waits for worker results on its
 * event loop and checks sizes, times, colours, restarts and refusals. The player test moves a fake
 * clock forward and looks at the image actually drawn. Colours are compared with a tolerance
 * because encoding alters them slightly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/image/image_loader.hpp"
#include "toolkit/testing/drawn_images.hpp"
#include "toolkit/testing/future_results.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/rendering/render_pipeline.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/video_player.hpp"
#include "toolkit/video/ffmpeg_video_decoder.hpp"
#include "toolkit/video/test/video_fixtures.hpp"

using namespace std::chrono_literals;
using tk::testing::settle;

namespace {

constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

// Bytes by name, answered at once; unknown names fail as a missing asset would.
class BytesLoader final : public tk::ImageLoader {
 public:
  std::map<std::string, std::vector<std::uint8_t>> files;
  tk::Future<std::vector<std::uint8_t>> load(const std::string& source) override {
    auto it = files.find(source);
    if (it == files.end()) return tk::Future<std::vector<std::uint8_t>>::error(std::runtime_error("no asset " + source));
    return tk::Future<std::vector<std::uint8_t>>::value(it->second);
  }
};

// Whether a decoded pixel is within a lossy codec's reach of `rgb`, fully opaque.
bool near(std::uint32_t argb, std::uint32_t rgb) {
  if ((argb >> 24) != 0xFF) return false;
  for (int shift : {16, 8, 0}) {
    // Judged per channel: 0xE8 passes for 0xFF with a difference of 23, 0xE6 fails with 25.
    if (std::abs(static_cast<int>((argb >> shift) & 0xFF) - static_cast<int>((rgb >> shift) & 0xFF)) > 24) return false;
  }
  return true;
}

// Four frames at 10 per second, so a frame lasts 100 ms and a pass 400 ms. The colours differ
// clearly, so a skipped or repeated frame shows.
const tk::testing::TestVideo kVideo{.width = 32, .height = 24, .fps = 10, .colours = {kRed, kGreen, kBlue, kWhite}};

struct DecoderStage {
  tk::FakeClock clock;
  // The order of the members matters: the loop uses the clock and the decoder the loader, and
  // destruction runs in reverse.
  tk::EventLoop loop{clock};
  BytesLoader loader;
  tk::FfmpegVideoDecoder decoder{loader};

  DecoderStage() { loader.files["clip.mp4"] = tk::testing::encodeTestVideo(kVideo); }

  template <class T>
  T await(const tk::Future<T>& future) {
    loop.runUntil([&] { return future.isDone(); });  // blocks on the worker's post, never sleeps
    return settle(loop, future);
  }
  std::shared_ptr<tk::VideoStream> open(const std::string& source) {
    auto opened = await(decoder.open(source));
    // Ends the test with the decoder's own message, for clips that are expected to open.
    if (!opened) throw std::runtime_error(opened.error());
    return *opened;
  }
};

TEST(FfmpegVideoDecoder, DecodesEachFrameAtTheSizeAskedWithItsTimeAndRestarts) {
  DecoderStage s;
  auto stream = s.open("clip.mp4");
  EXPECT_EQ(stream->naturalSize(), (tk::Size{32, 24}));

  // Scaled down and squeezed: 20 x 10 pixels for a box of 10 x 5.
  const tk::VideoFrameRequest request{.pixelWidth = 20, .pixelHeight = 10, .size = {10, 5}};
  for (std::size_t i = 0; i < kVideo.colours.size(); ++i) {
    SCOPED_TRACE(i);
    auto read = s.await(stream->next(request));
    ASSERT_TRUE(read) << read.error();
    ASSERT_TRUE(read->has_value());
    const auto& frame = **read;
    // Positions count from the start of the video: 0, 100, 200 and 300 ms.
    EXPECT_EQ(frame.position, std::chrono::milliseconds(100 * i));
    EXPECT_EQ(frame.duration, 100ms);
    ASSERT_EQ(frame.image->pixelWidth, 20);
    ASSERT_EQ(frame.image->pixelHeight, 10);
    ASSERT_EQ(frame.image->argb.size(), 200U);
    EXPECT_EQ(frame.image->naturalSize, (tk::Size{10, 5}));
    EXPECT_EQ(frame.image->source, "clip.mp4");
    // Upright: the colour on top, black below (rows 1 and 8 keep clear of the scaled edge).
    EXPECT_TRUE(near(frame.image->argb[1 * 20 + 3], kVideo.colours[i])) << std::hex << frame.image->argb[23];
    // Row 8, column 16 of the 20 x 10 image, index 176. Black here and the colour near the top
    // rule out a flipped picture.
    EXPECT_TRUE(near(frame.image->argb[8 * 20 + 16], 0x000000)) << std::hex << frame.image->argb[176];
  }
  auto end = s.await(stream->next(request));
  // The end is a successful read without a frame, not an error.
  ASSERT_TRUE(end) << end.error();
  EXPECT_FALSE(end->has_value());

  // A restart gives the first frame again, at another size if asked.
  auto again = s.await(stream->next({.pixelWidth = 8, .pixelHeight = 8, .size = {8, 8}, .restart = true}));
  ASSERT_TRUE(again && again->has_value());
  EXPECT_EQ((*again)->position, 0ms);
  // 8 x 8 pixels: the request after the restart has its own size, so the scaler had to be
  // replaced.
  EXPECT_EQ((*again)->image->argb.size(), 64U);
  EXPECT_TRUE(near((*again)->image->argb[1], kRed));
}

TEST(FfmpegVideoDecoder, RefusesWhatIsNotAPlayableVideo) {
  DecoderStage s;
  // The reference stays valid while entries are added below, since a std::map does not move its
  // elements.
  const auto& good = s.loader.files["clip.mp4"];
  s.loader.files["text.mp4"] = {'h', 'e', 'l', 'l', 'o'};
  s.loader.files["empty.mp4"] = {};
  s.loader.files["truncated.mp4"] = std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
  // These fail at different stages: the missing name in the loader, the empty file before FFmpeg
  // is called, the text when the container is probed.
  for (const std::string source : {"text.mp4", "empty.mp4", "truncated.mp4", "missing.mp4"}) {
    SCOPED_TRACE(source);
    auto opened = s.await(s.decoder.open(source));
    if (opened) {
      // A container cut short may still open; its frames then fail or end early, never crash.
      int frames = 0;
      for (;;) {
        auto read = s.await((*opened)->next({.pixelWidth = 4, .pixelHeight = 4, .size = {4, 4}}));
        if (!read || !read->has_value()) break;
        ++frames;
      }
      // Half the file must not yield the full four frames.
      EXPECT_LT(frames, static_cast<int>(kVideo.colours.size()));
    } else {
      EXPECT_FALSE(opened.error().empty());
    }
  }
  auto stream = s.open("clip.mp4");
  // The size is checked per read, so a stream that opened well still refuses a width of 0.
  auto read = s.await(stream->next({.pixelWidth = 0, .pixelHeight = 10, .size = {0, 10}}));
  EXPECT_FALSE(read);
}

// The player over the real decoder: the worker's answers are awaited through
// the loop, the frames change on the fake clock.
TEST(FfmpegVideoDecoder, PlaysInThePlayerAtItsLaidOutSizeAndLoops) {
  BytesLoader loader;
  loader.files["clip.mp4"] = tk::testing::encodeTestVideo(kVideo);
  // Declared before the tester, so that loader and decoder outlive the widgets and pipeline using
  // them.
  tk::FfmpegVideoDecoder decoder(loader);
  tk::testing::WidgetTester tester;
  tester.binding().pipeline().setVideoDecoder(&decoder);
  bool initialized = false;
  tester.pumpWidget(tk::Center(tk::SizedBox(
      {20, 10}, tk::VideoPlayer({.asset = "clip.mp4", .looping = true, .playing = true,
                                 .onInitialized = [&] { initialized = true; }}))));
  ASSERT_TRUE(tester.loop().runUntil([&] { return initialized; }));

  // The condition is never met, so runUntil returns only when it has nothing left to wait for; by
  // then the worker's answers have arrived.
  const auto settleWorkers = [&] { tester.loop().runUntil([] { return false; }); };
  const auto shown = [&](tk::Duration after) -> std::uint32_t {
    // Pending reads finish before the clock moves, so the next frame is ready when its time comes.
    settleWorkers();
    tester.pump(after);
    const auto images = tk::testing::drawnImages(tester.displayList());
    // The 0 returned here has no alpha, so near() rejects it and the calling check fails.
    if (images.size() != 1U) return 0;
    EXPECT_EQ(images[0].image->pixelWidth, 60);
    EXPECT_EQ(images[0].image->pixelHeight, 30);
    EXPECT_EQ(images[0].dst, (tk::Rect{0, 0, 20, 10}));
    // Row 3, column 10, in the coloured upper part of the 60 x 30 image.
    return images[0].image->argb.at(3 * 60 + 10);
  };
  EXPECT_TRUE(near(shown(0ms), kRed));
  // One millisecond before the change the first frame must still show; the next step reaches
  // exactly 100 ms.
  EXPECT_TRUE(near(shown(99ms), kRed));
  EXPECT_TRUE(near(shown(1ms), kGreen));
  EXPECT_TRUE(near(shown(100ms), kBlue));
  EXPECT_TRUE(near(shown(100ms), kWhite));
  EXPECT_TRUE(near(shown(100ms), kRed));  // the second pass
  EXPECT_TRUE(near(shown(100ms), kGreen));
}

}  // namespace

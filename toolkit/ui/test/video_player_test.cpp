/*
 * Checks how a video player opens its asset, asks for frames and shows them over time, with a
 * manual decoder that answers only when the test tells it to. A shared stage mounts the player,
 * delivers solid-colour frames and reports the colour on screen after a given time. Time moves
 * through pumps, so a frame change can be pinned to the millisecond, typically by checking 99 ms
 * and then one more. Calls to `idle` let the player open videos and take answers before the next
 * check.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/base/logger.hpp"
#include "toolkit/testing/drawn_images.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/video_player.hpp"

using namespace std::chrono_literals;
using tk::testing::ManualVideoDecoder;
using tk::testing::WidgetTester;

namespace {

constexpr std::uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;
const std::string kLogo = "videos/logo.mp4";

// One player in a 20 x 10 box, its frames answered by hand.
struct VideoStage {
  int initialized = 0;
  WidgetTester tester;
  // Refers to the decoder inside `tester`, so `tester` has to stay declared above it: members are
  // initialized in order of declaration.
  ManualVideoDecoder& videos = tester.videos();

  // Calling this again updates the mounted player instead of starting a new stage, which is how
  // the tests pause, resume or swap assets. Any onInitialized passed in is replaced by the
  // counter.
  void show(tk::VideoPlayerOptions options, tk::Size box = {20, 10}) {
    options.onInitialized = [this] { ++initialized; };
    tester.pumpWidget(tk::Center(tk::SizedBox({box.width, box.height}, tk::VideoPlayer(std::move(options)))));
  }
  void showLogo(bool playing = true, bool looping = true) {
    show({.asset = kLogo, .looping = looping, .mixWithOthers = true, .playing = playing});
  }
  // The colour of the frame on screen after `d` more, if any.
  std::optional<std::uint32_t> shownAfter(tk::Duration d) {
    tester.pump(d);
    const auto images = tk::testing::drawnImages(tester.displayList());
    // No drawn image is a valid result, meaning that the player is blank.
    if (images.empty()) return std::nullopt;
    // Frames are one solid colour, so the first pixel stands for the whole picture.
    return images.front().image->argb.at(0);
  }
  // A frame of 100 ms at `at`, seen by the player once the loop has run.
  bool deliver(std::chrono::milliseconds at, std::uint32_t colour) {
    const bool waited = videos.deliver(kLogo, at, 100ms, colour);
    // Without this the frame would be answered but not yet taken in by the player, and a following
    // `deliver` could find no read waiting.
    tester.idle();
    return waited;
  }
};

TEST(VideoPlayer, TheFirstFrameAtTheLaidOutSizeInitializesIt) {
  VideoStage s;
  s.showLogo();
  const auto node = s.tester.renderNode(tk::find::byType<tk::VideoPlayer>());
  EXPECT_EQ(node.kind, "video");
  EXPECT_EQ(node.props.value("asset", ""), kLogo);
  EXPECT_TRUE(node.props.value("looping", false));
  EXPECT_TRUE(node.props.value("mixWithOthers", false));
  EXPECT_TRUE(node.props.value("playing", false));

  // Opened and asked for a frame of the box at the device's ratio (3), nothing shown yet.
  s.tester.idle();
  EXPECT_EQ(s.videos.opened(), std::vector<std::string>{kLogo});
  const auto reads = s.videos.pending();
  ASSERT_EQ(reads.size(), 1U);
  // The box of 20 x 10 at ratio 3 gives 60 x 30 pixels, while `size` stays in logical units.
  EXPECT_EQ(reads[0].request, (tk::VideoFrameRequest{.pixelWidth = 60, .pixelHeight = 30, .size = {20, 10}}));
  EXPECT_EQ(s.shownAfter(1s), std::nullopt);
  EXPECT_EQ(s.initialized, 0);

  s.tester.initializeVideo(tk::find::byType<tk::VideoPlayer>(), tk::Color(kRed));
  EXPECT_EQ(s.initialized, 1);
  s.tester.pump();
  const auto images = tk::testing::drawnImages(s.tester.displayList());
  ASSERT_EQ(images.size(), 1U);
  EXPECT_EQ(images[0].image->pixelWidth, 60);
  EXPECT_EQ(images[0].image->pixelHeight, 30);
  EXPECT_EQ(images[0].dst, (tk::Rect{0, 0, 20, 10}));
  EXPECT_EQ(images[0].image->argb.at(0), kRed);
}

TEST(VideoPlayer, FramesAdvanceOnTheLoopClockAndStartAgainWhenLooping) {
  VideoStage s;
  s.showLogo();
  s.tester.idle();
  ASSERT_TRUE(s.deliver(0ms, kRed));
  ASSERT_TRUE(s.deliver(100ms, kGreen));  // read ahead while the first shows
  // The red frame covers 0 to 100 ms, so it still shows at 99 and gives way to green at 100.
  EXPECT_EQ(s.shownAfter(99ms), kRed);
  EXPECT_EQ(s.shownAfter(1ms), kGreen);
  ASSERT_TRUE(s.videos.end(kLogo));
  s.tester.idle();
  // The end of a pass asks for the first frame again, due when the last frame's time is over.
  const auto reads = s.videos.pending();
  ASSERT_EQ(reads.size(), 1U);
  EXPECT_TRUE(reads[0].request.restart);
  ASSERT_TRUE(s.deliver(0ms, kBlue));
  // Green began at 100 and lasts 100 ms. At 199 it still shows although blue has been delivered,
  // and at 200 blue starts the new pass.
  EXPECT_EQ(s.shownAfter(99ms), kGreen);
  EXPECT_EQ(s.shownAfter(1ms), kBlue);
  // A second pass delivers a first frame again, but that does not count as another initialization.
  EXPECT_EQ(s.initialized, 1);
}

TEST(VideoPlayer, WithoutLoopingItStaysOnTheLastFrame) {
  VideoStage s;
  s.showLogo(/*playing=*/true, /*looping=*/false);
  s.tester.idle();
  ASSERT_TRUE(s.deliver(0ms, kRed));
  ASSERT_TRUE(s.deliver(100ms, kGreen));
  EXPECT_EQ(s.shownAfter(100ms), kGreen);
  ASSERT_TRUE(s.videos.end(kLogo));
  s.tester.idle();
  // With looping off, the end of the pass leads to no further read, neither now nor after five
  // more seconds.
  EXPECT_TRUE(s.videos.pending().empty());
  EXPECT_EQ(s.shownAfter(5s), kGreen);
  EXPECT_TRUE(s.videos.pending().empty());

  // Looping turned on later starts a pass from now, not from frames long due.
  s.showLogo(/*playing=*/true, /*looping=*/true);
  s.tester.idle();
  ASSERT_EQ(s.videos.pending().size(), 1U);
  EXPECT_TRUE(s.videos.pending()[0].request.restart);
  ASSERT_TRUE(s.deliver(0ms, kBlue));
  // Blue shows at once and keeps its full 100 ms. Had the new pass been timed from the old one,
  // both new frames would be overdue and red would show immediately.
  EXPECT_EQ(s.shownAfter(0ms), kBlue);
  ASSERT_TRUE(s.deliver(100ms, kRed));
  EXPECT_EQ(s.shownAfter(99ms), kBlue);
  EXPECT_EQ(s.shownAfter(1ms), kRed);
}

TEST(VideoPlayer, PausedItShowsItsFrameAndKeepsItsPlace) {
  VideoStage s;
  s.showLogo(/*playing=*/false);
  s.tester.idle();
  ASSERT_TRUE(s.deliver(0ms, kRed));
  ASSERT_TRUE(s.deliver(100ms, kGreen));
  EXPECT_EQ(s.initialized, 1);  // initialized without playing
  // Green is already read, yet a whole second while paused does not bring it up.
  EXPECT_EQ(s.shownAfter(1s), kRed);

  s.showLogo(/*playing=*/true);
  EXPECT_EQ(s.shownAfter(40ms), kRed);
  s.showLogo(/*playing=*/false);  // paused 40 ms into the first frame
  EXPECT_EQ(s.shownAfter(3s), kRed);
  s.showLogo(/*playing=*/true);
  // The 40 ms played before the pause still count: 40 + 59 = 99 keeps red, and one more reaches
  // its 100 ms. The three paused seconds add nothing.
  EXPECT_EQ(s.shownAfter(59ms), kRed);
  EXPECT_EQ(s.shownAfter(1ms), kGreen);
}

TEST(VideoPlayer, ItDoesNotPlayInTheBackground) {
  VideoStage s;
  s.showLogo();
  s.tester.idle();
  ASSERT_TRUE(s.deliver(0ms, kRed));
  ASSERT_TRUE(s.deliver(100ms, kGreen));
  EXPECT_EQ(s.shownAfter(40ms), kRed);
  s.tester.setLifecycleState(tk::AppLifecycleState::paused);
  // Ten seconds in the background would pass both frames if they counted. Red still has 60 ms left
  // on return, as 40 were used before.
  s.tester.pump(10s);
  s.tester.setLifecycleState(tk::AppLifecycleState::resumed);
  EXPECT_EQ(s.shownAfter(59ms), kRed);
  EXPECT_EQ(s.shownAfter(1ms), kGreen);
}

TEST(VideoPlayer, FailuresLeaveItBlankOrOnItsLastFrameAndAreLogged) {
  // `shown` is what must remain on screen after the failure: nothing if no frame ever arrived,
  // otherwise the last one.
  struct Case {
    const char* name;
    bool failOpening;
    bool firstFrameFirst;
    std::optional<std::uint32_t> shown;
  };
  for (const auto& c : {Case{"open refused", true, false, std::nullopt}, Case{"first read fails", false, false, std::nullopt},
                        Case{"a later read fails", false, true, kRed}}) {
    SCOPED_TRACE(c.name);
    // Captured anew for each case, so a line logged by one cannot satisfy the check of the next.
    tk::Log::ScopedCapture log;
    VideoStage s;
    // Has to be set before the player is mounted, since mounting is what leads to the open.
    if (c.failOpening) s.videos.failOpening(kLogo, "not a video");
    s.showLogo();
    s.tester.idle();
    if (c.firstFrameFirst) ASSERT_TRUE(s.deliver(0ms, kRed));
    // A refused open leaves no read to fail, so this step applies only to the other two cases.
    if (!c.failOpening) ASSERT_TRUE(s.videos.fail(kLogo, "not a video"));
    s.tester.idle();
    EXPECT_EQ(s.shownAfter(1s), c.shown);
    EXPECT_EQ(s.initialized, c.firstFrameFirst ? 1 : 0);
    // A failure is final here: the player does not ask again.
    EXPECT_TRUE(s.videos.pending().empty());
    EXPECT_THAT(log.lines(), testing::Contains("[video] " + kLogo + ": not a video"));
  }
}

TEST(VideoPlayer, AnotherAssetStartsOverAndGoingAwayDropsTheReads) {
  VideoStage s;
  s.showLogo();
  s.tester.idle();
  ASSERT_TRUE(s.deliver(0ms, kRed));
  s.show({.asset = "videos/other.mp4", .playing = true});
  s.tester.idle();
  EXPECT_EQ(s.videos.opened(), (std::vector<std::string>{kLogo, "videos/other.mp4"}));
  ASSERT_EQ(s.videos.pending().size(), 1U);
  EXPECT_EQ(s.videos.pending()[0].source, "videos/other.mp4");
  EXPECT_EQ(s.shownAfter(0ms), std::nullopt);  // the old picture went with its video
  // Goes to the decoder directly because the stage's `deliver` is tied to the logo asset.
  ASSERT_TRUE(s.videos.deliver("videos/other.mp4", 0ms, 100ms, tk::Color(kBlue)));
  s.tester.idle();
  // One call for each asset: the new video is initialized in its own right.
  EXPECT_EQ(s.initialized, 2);
  EXPECT_EQ(s.shownAfter(0ms), kBlue);

  // Unmounting withdraws the read that was still pending. The pump that follows runs the clock on
  // without a player.
  s.tester.pumpWidget(tk::SizedBox::shrink());
  EXPECT_TRUE(s.videos.pending().empty());
  s.tester.pump(1s);
}

TEST(VideoPlayer, AnUnboundedSideTakesTheVideosAspect) {
  VideoStage s;
  s.videos.setNaturalSize({100, 50});
  // Mounted without the stage's box, which would bound both sides. The column leaves the height
  // open, so it follows from the width: 390 at 100:50 gives 195. At ratio 3 the width asks for 390
  // * 3 = 1170 pixels.
  s.tester.pumpWidget(tk::Column({tk::VideoPlayer({.asset = kLogo, .playing = true})}));
  s.tester.pump();
  EXPECT_EQ(s.tester.sizeOf(tk::find::byType<tk::VideoPlayer>()), (tk::Size{390, 195}));
  s.tester.idle();
  ASSERT_EQ(s.videos.pending().size(), 1U);
  EXPECT_EQ(s.videos.pending()[0].request.size, (tk::Size{390, 195}));
  EXPECT_EQ(s.videos.pending()[0].request.pixelWidth, 1170);
}

}  // namespace

/*
 * Drives the recorder's periodic tick with a fake clock and checks when it takes a frame, when it
 * holds back and when it closes a segment. Ticks come every 250 ms, and each one weighs consent,
 * sampling, the session budget, touches and main-thread load before capturing. A frame taken goes
 * into the open segment or opens a new one, and it raises the session's recorded seconds by one.
 * Most tests follow one pattern: take the first frame at 250 ms, change one condition, advance the
 * clock and count captures. Closed segments become visible after the io queue is drained.
 */
#include "frameworks/vorlix_analytics/replay_masker.hpp"
#include "frameworks/vorlix_analytics/test/replay_test_support.hpp"
#include "frameworks/vorlix_analytics/vorlix_analytics.hpp"

namespace vorlix::native::testing {
namespace {

class ReplayTickTest : public ReplayFixture {
 protected:
  // The first tick (at 250 ms) takes the first frame.
  std::shared_ptr<ReplayRecorder> recorderWithFirstFrame() {
    auto recorder = startRecorder();
    advance(250ms);
    // An ASSERT cannot be used in a function that returns a value. The count must be 0 on entry,
    // which is why the looping tests reset nativeCaptures first.
    EXPECT_EQ(capture->captures(), 1);
    return recorder;
  }
  void touchDown(ios::UITouch& touch) { window->sendTouchesBegan({&touch}); }
  void touchUp(ios::UITouch& touch) { window->sendTouchesEnded({&touch}); }
  // Closed segments' metas, as finalization loads them.
  std::vector<ReplaySegmentMeta> closedMetas() {
    // Finalization only posts its work; without the drain, segments closed just before would be
    // absent from the list.
    io->drain();
    std::vector<ReplaySegmentMeta> out;
    for (const auto& c : closed) {
      if (c) out.push_back(c->meta);
    }
    return out;
  }
};

TEST_F(ReplayTickTest, TakesAboutOneFramePerSecond) {
  auto recorder = recorderWithFirstFrame();
  ASSERT_TRUE(recorder->segment());
  EXPECT_EQ(recorder->segment()->meta.seq, 0);
  EXPECT_EQ(recorder->state()->recordedSeconds, 1);
  EXPECT_EQ(recorder->state()->nextSeq, 1);
  // The ticks at 500, 750 and 1000 ms are at most 0.75 s after the first frame and take nothing.
  // The one at 1250 ms, a full second after it, takes the second.
  for (int i = 0; i < 3; ++i) {
    advance(250ms);
    EXPECT_EQ(capture->captures(), 1) << "tick " << i;
  }
  advance(250ms);
  EXPECT_EQ(capture->captures(), 2);
  // The session's counters are saved after each frame.
  EXPECT_EQ(loadSessionState(recorder->stateKey())->recordedSeconds, 2);
  // No configuration was set here, so both masks are on by default.
  EXPECT_EQ(capture->maskFlags.back(), (std::pair<bool, bool>{true, true}));
}

TEST_F(ReplayTickTest, FingerDownDefersUntilTenSecondsForceAFrame) {
  struct Case {
    std::chrono::milliseconds held;
    int framesWhileHeld;
  };
  // With the first frame at 250 ms, a 5 s hold ends at 5250 ms without a frame. A 12 s hold passes
  // 10250 ms, ten seconds after that frame, where one is forced; the next forced one would be due
  // at 20250 ms, after the lift.
  for (const auto& c : std::vector<Case>{{5000ms, 0}, {12000ms, 1}}) {
    resetAnalyticsForTesting();
    capture->nativeCaptures = 0;
    auto recorder = recorderWithFirstFrame();
    ios::UITouch finger(window.get(), {100, 100});
    touchDown(finger);
    advance(c.held);
    EXPECT_EQ(capture->captures(), 1 + c.framesWhileHeld) << c.held.count();
    touchUp(finger);
    const int atLift = capture->captures();
    // Lifting the finger does not release frames at once: the three ticks up to 750 ms stay quiet,
    // and one of the next two takes a single frame.
    advance(750ms);
    EXPECT_EQ(capture->captures(), atLift) << "quiet after the touch";
    advance(500ms);
    EXPECT_EQ(capture->captures(), atLift + 1) << "frames resume";
    recorder->deactivateRecorder();
  }
}

TEST_F(ReplayTickTest, TrackingAndABusyMainThreadDefer) {
  struct Case {
    std::string label;
    std::function<void()> defer;
  };
  const std::vector<Case> cases{
      {"scroll tracking", [] { ios::RunLoop::main().setTracking(true); }},
      {"six wake-ups within 0.25 s",
       [] {
         for (int i = 0; i < 6; ++i) ios::RunLoop::main().notifyAfterWaiting();
       }},
  };
  for (const auto& c : cases) {
    resetAnalyticsForTesting();
    capture->nativeCaptures = 0;
    auto recorder = recorderWithFirstFrame();
    // Stops 100 ms before the tick at 1250 ms, which would take the second frame. The condition is
    // set in that gap, so the wake-ups are only 0.1 s old when the tick looks at them.
    advance(1000ms - 100ms);
    c.defer();
    advance(100ms);
    EXPECT_EQ(capture->captures(), 1) << c.label;
    ios::RunLoop::main().setTracking(false);
    // One more tick is enough to resume. The wake-ups are 0.35 s old by then and no longer count.
    advance(250ms);
    EXPECT_EQ(capture->captures(), 2) << c.label;
    recorder->deactivateRecorder();
  }
  // Five wake-ups are not busy.
  ReplayMainThreadActivity activity;
  for (int i = 0; i < 5; ++i) activity.recordWakeup(1.0);
  // Six wake-ups make the thread busy, and the window includes its edge: at 1.25 the wake-ups from
  // 1.0 are exactly 0.25 s old and count, at 1.26 they do not.
  EXPECT_FALSE(activity.isMainThreadBusy(1.25));
  activity.recordWakeup(1.0);
  EXPECT_TRUE(activity.isMainThreadBusy(1.25));
  EXPECT_FALSE(activity.isMainThreadBusy(1.26));
}

TEST_F(ReplayTickTest, WakeupListNeverGrowsPast65) {
  ReplayMainThreadActivity activity;
  std::size_t largest = 0;
  for (int i = 0; i < 500; ++i) {
    // The wake-ups lie a whole second apart, so nearly all are outside the 0.25 s window. That at
    // least 32 remain shows the list is trimmed by length, not by age, and the newest entry has to
    // survive the trimming.
    activity.recordWakeup(i);
    largest = std::max(largest, activity.wakeups().size());
  }
  EXPECT_LE(largest, 65u);
  EXPECT_GE(activity.wakeups().size(), 32u);
  EXPECT_EQ(activity.wakeups().back(), 499);
}

TEST_F(ReplayTickTest, BridgedFrameIsTakenOnceAtItsOwnTime) {
  auto surface = std::make_shared<ios::UIView>();
  auto recorder = startRecorder();
  advance(100ms);
  // Sixteen bytes are a 2 × 2 image at four bytes per pixel. It is reported at 100 ms and taken by
  // the tick at 250 ms.
  VorlixAnalytics::setReplayBridgedFrame(std::vector<std::uint8_t>(16, 0), 2, 2, {}, surface);
  advance(150ms);
  EXPECT_EQ(capture->bridgedCaptures, 1);
  EXPECT_EQ(capture->nativeCaptures, 0);
  // The frame's offset is the report's time, before the segment opened: 0.
  advance(2000ms);
  EXPECT_EQ(capture->bridgedCaptures, 1) << "the same report is never taken twice";
  // A used report still holds off native capture: more than two seconds after it, no frame has
  // been taken in its place.
  EXPECT_EQ(capture->nativeCaptures, 0);
  VorlixAnalytics::setReplayBridgedFrame(std::vector<std::uint8_t>(16, 0), 2, 2, {}, surface);
  advance(250ms);
  EXPECT_EQ(capture->bridgedCaptures, 2);

  // Obstructed or stale: native capture.
  capture->unobstructed = false;
  VorlixAnalytics::setReplayBridgedFrame(std::vector<std::uint8_t>(16, 0), 2, 2, {}, surface);
  // The last frame was at 2500 ms, so exactly one tick in this second, the one at 3500 ms, is due.
  // It goes to native capture although the report is fresh, because the surface is obstructed.
  advance(1000ms);
  EXPECT_EQ(capture->bridgedCaptures, 2);
  EXPECT_EQ(capture->nativeCaptures, 1);
}

TEST_F(ReplayTickTest, SegmentsCloseOnTheirLimits) {
  auto recorder = recorderWithFirstFrame();
  VorlixAnalytics::screen("Home");
  loop.runUntilIdle();
  // Ten frames close the first segment; the eleventh opens seq 1 with the last screen.
  advance(9000ms);
  EXPECT_EQ(capture->captures(), 10);
  // The tenth frame, at 9250 ms, closes the segment on its own; no segment is open until the next
  // frame at 10250 ms.
  EXPECT_FALSE(recorder->segment());
  advance(1000ms);
  ASSERT_TRUE(recorder->segment());
  EXPECT_EQ(recorder->segment()->meta.seq, 1);
  EXPECT_EQ(recorder->segment()->meta.screens, (std::vector<ReplaySegmentMeta::Screen>{{0, "Home"}}));

  // A new size closes it and opens the next with the same frame.
  capture->width = 1688;
  capture->height = 780;
  advance(1000ms);
  ASSERT_TRUE(recorder->segment());
  EXPECT_EQ(recorder->segment()->meta.seq, 2);
  EXPECT_EQ(recorder->segment()->meta.width, 1688);
  // Frames of two sizes never share a segment, so the frame that revealed the change becomes the
  // first of segment 2.
  EXPECT_EQ(recorder->segment()->frames, 1);

  // Held down: the forced frame 10 s after the last closes the segment by age.
  ios::UITouch finger(window.get(), {1, 1});
  touchDown(finger);
  advance(10000ms);
  EXPECT_FALSE(recorder->segment());
  touchUp(finger);

  // A new session closes the open segment and restarts the counters.
  advance(1250ms);
  ASSERT_TRUE(recorder->segment());
  // The change is noticed by a later tick. Segment 3 closes under the old session, and numbering
  // starts again at 0 under the new id.
  core->sessionId = "11111111-2222-3333-4444-555555555555";
  advance(1000ms);
  ASSERT_TRUE(recorder->segment());
  EXPECT_EQ(recorder->segment()->meta.sessionId, *core->sessionId);
  EXPECT_EQ(recorder->segment()->meta.seq, 0);
  EXPECT_EQ(recorder->state()->recordedSeconds, 1);

  const auto metas = closedMetas();
  // Segments 0 to 3 of the first session; the new session's segment is still open and not among
  // them.
  ASSERT_EQ(metas.size(), 4u);
  EXPECT_EQ(metas[0].seq, 0);
  EXPECT_EQ(metas[0].screens, (std::vector<ReplaySegmentMeta::Screen>{{0, "Home"}}));
  // Opened at the first tick, last frame 9 s later.
  EXPECT_EQ(metas[0].startedAt, "2025-01-01T00:00:00.250Z");
  // The last frame was taken at 9.250 s and counts for one second, so the segment ends at 10.250
  // s.
  EXPECT_EQ(metas[0].endedAt, "2025-01-01T00:00:10.250Z");
  EXPECT_EQ(metas[1].seq, 1);
  EXPECT_EQ(metas[2].seq, 2);
  EXPECT_EQ(metas[2].width, 1688);
  EXPECT_EQ(metas[3].seq, 3);
}

TEST_F(ReplayTickTest, ConsentDecidesWhatIsRecorded) {
  core->replayConsent = ConsentState::undecided;
  auto recorder = startRecorder();
  advance(3000ms);
  EXPECT_EQ(capture->captures(), 0);
  EXPECT_FALSE(recorder->segment());
  core->replayConsent = ConsentState::granted;
  // The recorder kept ticking while undecided and reads consent anew, so the first tick after the
  // change already captures.
  advance(250ms);
  EXPECT_EQ(capture->captures(), 1);

  // Denied: the open segment is dropped without finalization, the buffer deleted once.
  core->replayConsent = ConsentState::denied;
  advance(250ms);
  EXPECT_FALSE(recorder->segment());
  io->drain();
  // The fixture's finalization adds an entry even when there is nothing to load, so an empty list
  // proves it was not called.
  EXPECT_TRUE(closed.empty());
  EXPECT_FALSE(std::filesystem::exists(recorder->buffer().directory()));
  advance(2000ms);
  // Eight more ticks under denied consent posted no further work to io.
  EXPECT_EQ(io->pending(), 0u) << "purged once";
  EXPECT_EQ(capture->captures(), 1);
  EXPECT_TRUE(recorder->isTicking());
}

TEST_F(ReplayTickTest, SamplingAndTheSessionBudgetKeepFramesOut) {
  struct Case {
    std::string label;
    std::string sessionId;
    double rate;
    std::int64_t recorded;
    int frames;
  };
  const std::vector<Case> cases{
      {"unsampled id", "0000-ffffffff", 0.99, 0, 0},
      {"sampled id", "0000-00000000", 0.01, 0, 3},
      {"last frame of the budget", "s-00000000", 1.0, 3599, 1},
      {"budget spent", "s-00000000", 1.0, 3600, 0},
  };
  for (const auto& c : cases) {
    resetAnalyticsForTesting();
    capture->nativeCaptures = 0;
    core->sessionId = c.sessionId;
    // Stored under the same session id, so the recorder adopts the count instead of starting at 0.
    // With 3599 of 3600 seconds used one frame remains; with 3600 none does.
    saveSessionState("vorlix.replay.project1.session", {c.sessionId, 5, c.recorded});
    auto recorder = startRecorder();
    // Set after ticking starts but before the first tick, so it applies to every frame. In 3 s
    // frames fall due at 250, 1250 and 2250 ms, hence 3 for a sampled session.
    recorder->setConfig({c.rate, true, true});
    advance(3000ms);
    EXPECT_EQ(capture->captures(), c.frames) << c.label;
    EXPECT_FALSE(recorder->segment() && c.frames == 0) << c.label;
    recorder->deactivateRecorder();
  }
}

TEST_F(ReplayTickTest, SessionSamplingReadsTheLastEightHexDigits) {
  struct Case {
    std::string id;
    double rate;
    bool sampled;
  };
  // Hyphens are skipped and the last eight characters must all be hex digits. The results fit
  // value / 2^32 < rate: 7FFFFFFF is just under 0.5 and sampled, 80000000 is exactly 0.5 and not.
  // Fewer than eight digits are not sampled even at rate 1.0. Neither are "+3456789" and
  // "0x123456", which a lenient number parser would accept.
  const std::vector<Case> cases{
      {"abcd-ffff-ffff", 0.99, false},  {"abcd-ffff-ffff", 1.0, true},   {"x-0000-0000", 0.0001, true},
      {"x-0000-0000", 0, false},        {"7FFFFFFF", 0.5, true},         {"80000000", 0.5, false},
      {"1234-567", 1.0, false},         {"----", 1.0, false},            {"123456789abcdefg", 1.0, false},
      {"12+3456789", 1.0, false},       {"00x12345", 1.0, false},        {"1234 5678", 1.0, false},
      {"aaaa-0x123456", 1.0, false},    {"ABCDEF12", 1.0, true},
  };
  for (const auto& c : cases) EXPECT_EQ(ReplayRecorder::isSessionSampled(c.id, c.rate), c.sampled) << c.id;
}

TEST_F(ReplayTickTest, FailedCaptureWaitsAndRenderFailureStillWritesMeta) {
  capture->failNative = true;
  auto recorder = startRecorder();
  advance(250ms);
  EXPECT_EQ(capture->nativeCaptures, 1);
  // A failed attempt delays the next as a frame would: 0.875 s after 250 ms is 1125 ms, so the
  // tick at 1250 ms is the first to try again.
  advance(750ms);
  EXPECT_EQ(capture->nativeCaptures, 1) << "the next attempt waits 0.875 s";
  advance(250ms);
  EXPECT_EQ(capture->nativeCaptures, 2);
  EXPECT_FALSE(recorder->segment());
  capture->failNative = false;
  advance(1000ms);
  ASSERT_TRUE(recorder->segment());
  // The recorder writes its files on io, so they exist only after the drain.
  io->drain();
  EXPECT_TRUE(std::filesystem::exists(recorder->buffer().directory() / "segment.json"));
  EXPECT_TRUE(std::filesystem::exists(recorder->buffer().directory() / "0.jpg"));
}

TEST_F(ReplayTickTest, DeactivationClosesTheSegmentAndStopsEverything) {
  auto recorder = recorderWithFirstFrame();
  // The touch recognizer sits on the key window once the first tick has run.
  EXPECT_EQ(recorder->touches().view(), window.get());
  EXPECT_TRUE(recorder->activity().isObserving());
  recorder->deactivateRecorder();
  EXPECT_FALSE(recorder->isTicking());
  EXPECT_FALSE(recorder->activity().isObserving());
  EXPECT_EQ(recorder->touches().view(), nullptr);
  EXPECT_FALSE(recorder->segment());
  // Unlike denied consent, deactivation finalizes the open segment, so its metadata is kept.
  EXPECT_EQ(closedMetas().size(), 1u);
  advance(5000ms);
  EXPECT_EQ(capture->captures(), 1);
}

}  // namespace
}  // namespace vorlix::native::testing

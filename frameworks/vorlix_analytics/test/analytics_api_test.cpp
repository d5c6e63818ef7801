/*
 * Drives the static VorlixAnalytics calls and checks what reaches the fixture's core, which
 * recorder exists afterwards and which files remain. Calls such as initialize and setConsent
 * finish their work on the loop, so the tests run it until idle before looking; file work queued
 * on io needs a drain of its own. The state behind the API is process-wide, which is why
 * table-driven tests reset it before each case.
 */
#include <fstream>

#include "frameworks/vorlix_analytics/replay_masker.hpp"
#include "frameworks/vorlix_analytics/test/replay_test_support.hpp"
#include "frameworks/vorlix_analytics/vorlix_analytics.hpp"

namespace vorlix::native::testing {
namespace {

using AnalyticsApiTest = ReplayFixture;

// Leaves a one-byte file as a marker: the tests only ask whether it still exists, so its content
// does not matter.
void touchFile(const std::filesystem::path& path) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << "x";
}

// Unknown names are ignored rather than stored: "android" after "react_native" leaves
// "react_native". The "flutter" and empty case shows that "ios" is the value after a reset, while
// "tk" then "ios" shows that a later known name replaces an earlier one.
TEST_F(AnalyticsApiTest, AcceptsOnlyTheKnownRuntimeNames) {
  struct Case {
    std::vector<std::string> names;
    std::string expected;
  };
  const std::vector<Case> cases{
      {{"react_native", "android"}, "react_native"},
      {{"tk"}, "tk"},
      {{"tk", "ios"}, "ios"},
      {{"IOS"}, "ios"},
      {{"flutter", ""}, "ios"},
  };
  for (const auto& c : cases) {
    resetAnalyticsForTesting();
    for (const auto& name : c.names) VorlixAnalytics::setReplayRuntime(name);
    EXPECT_EQ(ReplayRecorder::replayRuntime(), c.expected) << c.names.front();
  }
}

// The first return address belongs to recordError itself and is cut off: {0x10, 0x20, 0x30}
// reaches the core as {0x20, 0x30}. An empty stack stays empty, and a single address leaves
// nothing.
TEST_F(AnalyticsApiTest, RecordErrorDropsItsOwnFrame) {
  const std::vector<std::pair<std::vector<std::uintptr_t>, std::vector<std::uintptr_t>>> cases{
      {{}, {}}, {{0x10}, {}}, {{0x10, 0x20, 0x30}, {0x20, 0x30}}};
  for (const auto& [given, passed] : cases) {
    recordErrorWithStack(std::make_exception_ptr(std::runtime_error("x")), given);
    EXPECT_EQ(core->lastReturnAddresses, passed);
  }
  // The real stack: the caller's frames come through, the member's own does not.
  VorlixAnalytics::recordError(std::make_exception_ptr(std::runtime_error("boom")));
  ASSERT_FALSE(core->lastReturnAddresses.empty());
  EXPECT_EQ(core->methods().back(), "recordError");
}

// A denial before initialize must not create a recorder or queue file work, hence the check that
// io has nothing pending.
TEST_F(AnalyticsApiTest, DenialBeforeInitializeOnlyTellsTheCore) {
  VorlixAnalytics::setConsent(ConsentState::denied);
  loop.runUntilIdle();
  EXPECT_EQ(core->methods(), std::vector<std::string>{"setConsent"});
  EXPECT_EQ(core->calls.front().detail, "denied");
  EXPECT_FALSE(ReplayRecorder::sharedRecorder());
  EXPECT_FALSE(VorlixAnalytics::replayBridgeConfig());
  EXPECT_EQ(io->pending(), 0u);
}

// The core's call order is part of the contract: availability first, then analytics, then crash
// reporting and replay if they were asked for. Without replay, files left by an earlier run are
// removed; with it, the upload queue has to survive the start.
TEST_F(AnalyticsApiTest, InitializeStartsWhatWasAskedFor) {
  struct Case {
    bool crash;
    bool replay;
    std::vector<std::string> methods;
    bool recorder;
    bool filesKept;
  };
  const std::vector<Case> cases{
      {false, false, {"availability", "startAnalytics"}, false, false},
      {true, false, {"availability", "startAnalytics", "startCrashReporting"}, false, false},
      {true, true, {"availability", "startAnalytics", "startCrashReporting", "replayAvailability"}, true, true},
  };
  for (const auto& c : cases) {
    resetAnalyticsForTesting();
    // The core outlives the reset, so its record of calls is emptied by hand; otherwise the exact
    // comparison below would include the previous case.
    core->calls.clear();
    touchFile(cachesBase() / "segment" / "segment.json");
    touchFile(supportBase() / "queue" / "entry.json");
    const auto future = VorlixAnalytics::initialize(c.crash, {"Runner", "App"}, c.replay);
    loop.runUntilIdle();
    ASSERT_TRUE(future.isDone());
    EXPECT_EQ(future.get(), VorlixInitResult::ready());
    EXPECT_TRUE(VorlixAnalytics::isReady());
    EXPECT_EQ(core->methods(), c.methods);
    EXPECT_EQ(static_cast<bool>(ReplayRecorder::sharedRecorder()), c.recorder);
    EXPECT_EQ(std::filesystem::exists(supportBase() / "queue" / "entry.json"), c.filesKept);
    // In both cases with crash reporting, index 2 is startCrashReporting, after availability and
    // startAnalytics. Its detail holds the image names joined by a comma.
    if (c.crash) EXPECT_EQ(core->calls[2].detail, "Runner,App");
  }
}

// Crash reporting and replay are both requested here, yet the core must see only the availability
// query and the report. A failing query does not surface as a failed future: it resolves to
// unknown, even though the configured answer was ready.
TEST_F(AnalyticsApiTest, NotReadyIsReportedAndReturned) {
  struct Case {
    VorlixInitResult answer;
    bool fails;
    VorlixInitResult returned;
  };
  const std::vector<Case> cases{
      {VorlixInitResult::unavailable(), false, VorlixInitResult::unavailable()},
      {VorlixInitResult::notConfigured(), false, VorlixInitResult::notConfigured()},
      {VorlixInitResult::ready(), true, VorlixInitResult::unknown()},
  };
  for (const auto& c : cases) {
    resetAnalyticsForTesting();
    core->calls.clear();
    core->analyticsAvailability = c.answer;
    core->failAvailability = c.fails;
    const auto future = VorlixAnalytics::initialize(true, {}, true);
    loop.runUntilIdle();
    ASSERT_TRUE(future.isDone() && !future.hasError());
    EXPECT_EQ(future.get(), c.returned);
    EXPECT_FALSE(VorlixAnalytics::isReady());
    EXPECT_EQ(core->methods(), (std::vector<std::string>{"availability", "reportUnavailable"}));
    EXPECT_FALSE(ReplayRecorder::sharedRecorder());
  }
}

// Denial disables the recorder but leaves it shared, so the bridge config must go by the disabled
// state and not merely by whether a recorder exists.
TEST_F(AnalyticsApiTest, BridgeConfigIsNoneOnceReplayIsDisabled) {
  core->replay.config = VorlixReplayConfig{0.5, false, true};
  (void)VorlixAnalytics::initialize(false, {}, true);
  loop.runUntilIdle();
  ASSERT_TRUE(VorlixAnalytics::replayBridgeConfig());
  EXPECT_EQ(*VorlixAnalytics::replayBridgeConfig(), (VorlixReplayConfig{0.5, false, true}));

  VorlixAnalytics::setConsent(ConsentState::denied);
  loop.runUntilIdle();
  ASSERT_TRUE(ReplayRecorder::sharedRecorder());
  EXPECT_TRUE(ReplayRecorder::sharedRecorder()->isDisabled());
  EXPECT_FALSE(VorlixAnalytics::replayBridgeConfig());
  // Granting later in the process does not bring it back.
  VorlixAnalytics::setConsent(ConsentState::granted);
  // Activates directly, so the recorder's own refusal is tested and not just the absence of an
  // automatic restart.
  ReplayRecorder::sharedRecorder()->activateRecorder();
  EXPECT_FALSE(ReplayRecorder::sharedRecorder()->isActive());
}

// Neither case leaves a recorder, but the files differ. An unavailable replay deletes both the
// open segment and the queue, whereas a ready answer that merely lacks a configuration keeps them.
TEST_F(AnalyticsApiTest, ReplayAvailabilityWithoutConfigurationDropsTheRecorder) {
  struct Case {
    VorlixInitResult result;
    bool filesKept;
  };
  for (const auto& c : std::vector<Case>{{VorlixInitResult::unavailable(), false}, {VorlixInitResult::ready(), true}}) {
    resetAnalyticsForTesting();
    touchFile(cachesBase() / "segment" / "0.jpg");
    touchFile(supportBase() / "queue" / "entry.json");
    core->replay = {c.result, std::nullopt};
    (void)VorlixAnalytics::initialize(false, {}, true);
    loop.runUntilIdle();
    EXPECT_FALSE(ReplayRecorder::sharedRecorder());
    EXPECT_EQ(std::filesystem::exists(cachesBase() / "segment" / "0.jpg"), c.filesKept);
    EXPECT_EQ(std::filesystem::exists(supportBase() / "queue" / "entry.json"), c.filesKept);
  }
}

// Follows a denial through a running recorder: the segment closes without being finalized, its
// folder goes, the bridged masks are forgotten and ticking stops.
TEST_F(AnalyticsApiTest, DenialDropsTheOpenSegmentAndItsFiles) {
  (void)VorlixAnalytics::initialize(false, {}, true);
  loop.runUntilIdle();
  auto recorder = ReplayRecorder::sharedRecorder();
  ASSERT_TRUE(recorder && recorder->isActive());
  io->drain();
  closed.clear();  // the start's look for a segment left behind
  advance(1250ms);
  ASSERT_TRUE(recorder->segment());
  VorlixAnalytics::setReplayBridgedMasks({});
  VorlixAnalytics::setConsent(ConsentState::denied);
  loop.runUntilIdle();
  // The folder is checked on disk, so the file work queued by the denial has to run first.
  io->drain();
  EXPECT_FALSE(recorder->segment());
  EXPECT_FALSE(recorder->isTicking());
  EXPECT_TRUE(closed.empty()) << "a dropped segment is never finalized";
  EXPECT_FALSE(std::filesystem::exists(recorder->buffer().directory()));
  EXPECT_FALSE(ReplayMasker::freshBridgedMasks(clock.now()));
  // The count is taken after the denial; five more seconds of clock time must not add a capture to
  // it.
  const int taken = capture->captures();
  advance(5000ms);
  EXPECT_EQ(capture->captures(), taken);
}

// The first frame arrives with no recorder and must be harmless, while masks are kept regardless.
// Once a recorder runs, the frame is stamped with the current clock time and its surface is held
// weakly, as the lock call shows.
TEST_F(AnalyticsApiTest, BridgedFrameNeedsARecorderButMasksDoNot) {
  auto surface = std::make_shared<ios::UIView>();
  VorlixAnalytics::setReplayBridgedFrame({1, 2, 3, 4}, 1, 1, {}, surface);
  VorlixAnalytics::setReplayBridgedMasks({});
  EXPECT_TRUE(ReplayMasker::freshBridgedMasks(clock.now()));

  auto recorder = startRecorder();
  VorlixAnalytics::setReplayBridgedFrame({1, 2, 3, 4}, 1, 1, {ios::CGRect::make(0, 0, 1, 1)}, surface);
  ASSERT_TRUE(recorder->bridgedFrame());
  EXPECT_EQ(recorder->bridgedFrame()->at, clock.now());
  EXPECT_EQ(recorder->bridgedFrame()->surface.lock(), surface);
}

// The wall clock moves between the call and the loop's run. The screen must be recorded 400 ms
// into the segment, when screen was called, and not at 3000 ms, when the task ran.
TEST_F(AnalyticsApiTest, ScreenTimeIsTheTimeOfTheCall) {
  auto recorder = startRecorder();
  advance(250ms);  // the first tick opens a segment
  ASSERT_TRUE(recorder->segment());
  const auto opened = recorder->segment()->startedAt;

  clock.setWallTime(opened + 400ms);
  VorlixAnalytics::screen("Settings");
  clock.setWallTime(opened + 3s);  // the task runs later
  loop.runUntilIdle();

  EXPECT_EQ(core->calls.back().method, "screen");
  ASSERT_EQ(recorder->segment()->meta.screens.size(), 1u);
  EXPECT_EQ(recorder->segment()->meta.screens[0], (ReplaySegmentMeta::Screen{400, "Settings"}));
}

}  // namespace
}  // namespace vorlix::native::testing

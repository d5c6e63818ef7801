/*
 * Calls the analytics host end the way an app does, through a method channel on a messenger
 * bridge, and checks both the answer and the effect behind it. Effects show up in three places:
 * the calls a scripted core logs, the shared replay recorder, and the masks that ReplayMasker
 * holds. The recorder and masks are reached through static functions, so they outlive a single
 * call, and a test that initializes more than once resets them in between. Replies are futures
 * that need the fixture's event loop to run, which is why calls go through a settling helper.
 */
#include "platform/host/vorlix_analytics_host.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "frameworks/vorlix_analytics/replay_masker.hpp"
#include "frameworks/vorlix_analytics/test/replay_test_support.hpp"
#include "frameworks/vorlix_analytics/vorlix_analytics.hpp"
#include "packages/vorlix_analytics/vorlix_analytics_method_channel.hpp"
#include "platform/uikit/tk_surface_view.hpp"
#include "toolkit/channels/messenger_bridge.hpp"
#include "toolkit/channels/method_channel.hpp"
#include "toolkit/channels/missing_plugin_exception.hpp"
#include "toolkit/channels/platform_exception.hpp"
#include "toolkit/testing/future_results.hpp"

namespace platform::host {
namespace vorlix_analytics_host_test {

using vorlix::native::ReplayMasker;
using vorlix::native::ReplayRecorder;
using vorlix::native::VorlixAnalytics;
using vorlix::native::VorlixInitResult;

// The framework on a fake clock with a scripted core and a 390 × 844 key
// window, the end served on a bridge; the app's side calls over the wire.
class VorlixAnalyticsHostTest : public vorlix::native::testing::ReplayFixture {
 protected:
  // The base SetUp runs first because the window used here comes from it. The surface becomes the
  // window's root view so that its coordinates can be converted to the window's.
  void SetUp() override {
    ReplayFixture::SetUp();
    surface = std::make_shared<ios::TkSurfaceView>(ios::CGRect::make(0, 0, 390, 844));
    window->setRootView(surface);
    // The end asks for the surface through a function instead of holding one passed in, and the
    // hook counts its runs in readied. Both lambdas capture this, so the end must not outlive the
    // fixture.
    end = std::make_unique<VorlixAnalyticsHost>(VorlixAnalyticsHost::Options{
        .messenger = bridge.host(), .surface = [this] { return surface; }, .beforeInitialize = [this] { ++readied; }});
  }

  // Sends the call from the app's side and runs the loop until the answer is there. Leaving out
  // the arguments sends a null value, not an empty map.
  tk::EncodableValue call(const std::string& method, tk::EncodableValue arguments = {}) {
    return tk::testing::settle(loop, channel.invokeMethod(method, std::move(arguments)));
  }

  // The bridge is declared before the channel and the end because both are built on it, and
  // members are destroyed in reverse order, so the bridge goes last.
  tk::MessengerBridge bridge;
  tk::MethodChannel channel{VorlixAnalyticsHost::kChannel, bridge.app()};
  std::shared_ptr<ios::TkSurfaceView> surface;
  std::unique_ptr<VorlixAnalyticsHost> end;
  int readied = 0;
};

TEST_F(VorlixAnalyticsHostTest, InitializeAnswersTheCoresResultAndStartsReplayOnlyWhenReady) {
  // The recorder column serves twice: it also tells whether crash reporting is expected to start.
  struct Case {
    VorlixInitResult result;
    tk::EncodableValue answer;
    bool recorder;
  };
  const Case cases[] = {
      {VorlixInitResult::ready(), tk::EncodableMap{{"status", "ready"}}, true},
      {VorlixInitResult::notConfigured(), tk::EncodableMap{{"status", "notConfigured"}}, false},
      {VorlixInitResult::unavailable(), tk::EncodableMap{{"status", "unavailable"}, {"reason", "disabled"}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer.debugString());
    // The ready row comes first and leaves a shared recorder behind. Without the reset the next
    // rows would find that recorder and fail.
    vorlix::native::resetAnalyticsForTesting();
    core->calls.clear();
    core->analyticsAvailability = c.result;
    EXPECT_EQ(call("initialize", tk::EncodableMap{{"crashReporting", true}, {"sessionReplay", true}}), c.answer);
    EXPECT_EQ(ReplayRecorder::sharedRecorder() != nullptr, c.recorder);
    EXPECT_EQ(VorlixAnalytics::isReady(), c.result.isReady());
    // Both switches are on in each row, so a missing startCrashReporting comes from the core's
    // result and not from the arguments.
    const auto methods = core->methods();
    EXPECT_EQ(std::count(methods.begin(), methods.end(), "startCrashReporting"), c.recorder ? 1 : 0);
  }
  // One run of the hook per row, including the two rows where the core was not ready.
  EXPECT_EQ(readied, 3);
  // The segments name the toolkit as their runtime.
  EXPECT_EQ(ReplayRecorder::replayRuntime(), "tk");
}

TEST_F(VorlixAnalyticsHostTest, WithoutArgumentsBothSwitchesAreOnAndReplayCanBeDeclined) {
  EXPECT_EQ(call("initialize"), (tk::EncodableValue(tk::EncodableMap{{"status", "ready"}})));
  EXPECT_NE(ReplayRecorder::sharedRecorder(), nullptr);
  // Index 2 follows availability and startAnalytics, the two calls that remain below when both
  // switches are off.
  EXPECT_EQ(core->methods()[2], "startCrashReporting");

  vorlix::native::resetAnalyticsForTesting();
  core->calls.clear();
  call("initialize", tk::EncodableMap{{"crashReporting", false}, {"sessionReplay", false}});
  EXPECT_EQ(ReplayRecorder::sharedRecorder(), nullptr);
  // Comparing the whole list shows that declining both switches drops the later calls but still
  // asks for availability and starts analytics.
  EXPECT_EQ(core->methods(), (std::vector<std::string>{"availability", "startAnalytics"}));
}

TEST_F(VorlixAnalyticsHostTest, RulesFollowTheRecordersConfigurationWithoutFrames) {
  // The package's own channel class asks the same end, so the decoded rules can be checked next to
  // the raw wire value.
  vorlix::VorlixAnalyticsMethodChannel app(bridge.app());
  // Before initialize there is no recorder, and no rules is answered as null, which the app's side
  // reads as nullopt.
  EXPECT_EQ(tk::testing::settle(loop, app.replayMaskRules()), std::nullopt);
  EXPECT_TRUE(call("replayMaskRules").isNull());

  // The two mask flags differ on purpose: if they were swapped on the way, the comparison below
  // would fail.
  core->replay.config = vorlix::native::VorlixReplayConfig{.sampleRate = 1, .maskAllText = false, .maskAllImages = true};
  call("initialize");
  loop.runUntilIdle();
  EXPECT_EQ(call("replayMaskRules"), (tk::EncodableValue(tk::EncodableMap{
                                         {"maskAllText", false}, {"maskAllImages", true}, {"captureFrames", false}})));
  const auto rules = tk::testing::settle(loop, app.replayMaskRules());
  ASSERT_TRUE(rules);
  EXPECT_FALSE(rules->captureFrames);

  // A disabled recorder gives the same null as one that was never started, so the app cannot go on
  // using old rules.
  ReplayRecorder::sharedRecorder()->disableReplay(false);
  EXPECT_TRUE(call("replayMaskRules").isNull());
}

TEST_F(VorlixAnalyticsHostTest, ScreensAndBridgedErrorsReachTheCoreWithTheToolkitsRuntime) {
  // Nothing here calls initialize first: the end passes screens and errors to the core regardless,
  // and exactly two calls are expected.
  call("screen", tk::EncodableMap{{"name", "/sheets"}});
  // Two of the inputs do not fit. The list under "odd" is not a plain value, and the second entry
  // of frames is a string. Both are dropped while the rest of the report is kept, so two entries
  // become one frame with four fields.
  call("recordBridgedError",
       tk::EncodableMap{{"fatal", false},
                        {"type", "StateError"},
                        {"message", "bad state"},
                        {"frames", tk::EncodableList{tk::EncodableMap{{"fn", "Foo.bar"},
                                                                      {"file", "package:app/foo"},
                                                                      {"line", 12},
                                                                      {"inApp", true},
                                                                      {"odd", tk::EncodableList{}}},
                                                     "not a frame"}}});
  ASSERT_EQ(core->calls.size(), 2u);
  EXPECT_EQ(core->calls[0].method, "screen");
  EXPECT_EQ(core->calls[0].detail, "/sheets");
  ASSERT_TRUE(core->lastBridgedError);
  const auto& error = *core->lastBridgedError;
  // The arguments carry no runtime; the host end adds it.
  EXPECT_EQ(error.runtime, "tk");
  EXPECT_EQ(error.type, "StateError");
  EXPECT_EQ(error.message, "bad state");
  ASSERT_EQ(error.frames.size(), 1u);
  // The value types count in this comparison: the line number has to arrive as a 64-bit integer,
  // not as a double or a string.
  const vorlix::native::BridgedStackFrame expected{
      {"fn", std::string("Foo.bar")}, {"file", std::string("package:app/foo")}, {"line", std::int64_t{12}}, {"inApp", true}};
  EXPECT_EQ(error.frames[0], expected);

  // A message left out stays left out.
  call("recordBridgedError", tk::EncodableMap{{"fatal", false}, {"type", "E"}, {"frames", tk::EncodableList{}}});
  EXPECT_EQ(core->lastBridgedError->message, std::nullopt);
}

TEST_F(VorlixAnalyticsHostTest, MalformedCallsAreRefusedAndUnknownOnesNotImplemented) {
  // Each row breaks one thing: a missing name, arguments that are not a map, frames that are not a
  // list, a string among the edges, a NaN edge, and a frame without pixels.
  const std::pair<const char*, tk::EncodableValue> refused[] = {
      {"screen", tk::EncodableMap{}},
      {"screen", "name"},
      {"recordBridgedError", tk::EncodableMap{{"type", "E"}, {"frames", "none"}}},
      {"setReplayMasks", tk::EncodableMap{{"rects", tk::EncodableList{1.0, "two", 3.0, 4.0}}}},
      {"setReplayMasks", tk::EncodableMap{{"rects", tk::EncodableList{0.0, 0.0, std::nan(""), 10.0}}}},
      {"setReplayFrame", tk::EncodableMap{{"width", 2}, {"height", 2}}},
  };
  for (const auto& [method, arguments] : refused) {
    SCOPED_TRACE(std::string(method) + " " + arguments.debugString());
    auto answer = channel.invokeMethod(method, arguments);
    EXPECT_TRUE(tk::testing::failsWith<tk::PlatformException>(loop, answer));
  }
  // A refusal happens before any effect: the core heard nothing, and the two bad mask lists left
  // no masks behind, not even from their valid numbers.
  EXPECT_TRUE(core->calls.empty());
  EXPECT_EQ(ReplayMasker::freshBridgedMasks(clock.now()), std::nullopt);
  // An unknown method fails with a different exception type, so a caller can tell it from bad
  // arguments.
  EXPECT_TRUE(tk::testing::failsWith<tk::MissingPluginException>(loop, channel.invokeMethod("track")));
}

TEST_F(VorlixAnalyticsHostTest, EdgesBecomeRectangles) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    tk::EncodableValue edges;
    // nullopt means the whole input is refused, while an empty vector is a valid answer that holds
    // no rectangles.
    std::optional<std::vector<ios::CGRect>> rects;
  };
  // Edges come in fours as left, top, right, bottom: 10, 20, 110, 70 gives origin 10,20 and size
  // 100 × 50. Swapped edges are put in order first. In the incomplete row, 5, 5, 5, 9 has no width
  // and 1, 2, 3 lacks its fourth edge, so both are skipped without refusing the list.
  const Case cases[] = {
      {"two rectangles", tk::EncodableList{10.0, 20.0, 110.0, 70.0, 0, 0, 5, 5},
       std::vector{ios::CGRect::make(10, 20, 100, 50), ios::CGRect::make(0, 0, 5, 5)}},
      {"a typed list", std::vector<double>{1, 2, 3, 4}, std::vector{ios::CGRect::make(1, 2, 2, 2)}},
      {"swapped edges", tk::EncodableList{110.0, 70.0, 10.0, 20.0}, std::vector{ios::CGRect::make(10, 20, 100, 50)}},
      {"empty and incomplete", tk::EncodableList{5.0, 5.0, 5.0, 9.0, 1.0, 2.0, 3.0}, std::vector<ios::CGRect>{}},
      {"no edges", tk::EncodableList{}, std::vector<ios::CGRect>{}},
      {"an infinite edge", tk::EncodableList{0.0, 0.0, inf, 10.0}, std::nullopt},
      {"not numbers", tk::EncodableList{"a", "b", "c", "d"}, std::nullopt},
      {"not a list", tk::EncodableMap{}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VorlixAnalyticsHost::rectsFromEdges(c.edges), c.rects);
  }
}

TEST_F(VorlixAnalyticsHostTest, MasksAndFramesArriveInKeyWindowPoints) {
  // The surface below a 40 pt bar: its units are not the window's.
  surface->setFrame(ios::CGRect::make(0, 40, 390, 804));
  // The surface starts at y 40, so a top edge of 20 becomes 60 in the window, while the size stays
  // 100 × 50.
  call("setReplayMasks", tk::EncodableMap{{"rects", tk::EncodableList{10.0, 20.0, 110.0, 70.0}}});
  EXPECT_EQ(ReplayMasker::freshBridgedMasks(clock.now()), (std::vector{ios::CGRect::make(10, 60, 100, 50)}));

  // A frame needs a recorder.
  const tk::EncodableMap frame{{"rgba", std::vector<std::uint8_t>(16, 255)},
                               {"width", 2},
                               {"height", 2},
                               {"rects", tk::EncodableList{0.0, 0.0, 1.0, 1.0}}};
  // The 16 bytes are 2 × 2 pixels of four bytes each. The same frame is sent before and after the
  // recorder starts, so only the recorder makes the difference.
  call("setReplayFrame", frame);
  auto recorder = startRecorder();
  call("setReplayFrame", frame);
  ASSERT_TRUE(recorder->bridgedFrame());
  EXPECT_EQ(recorder->bridgedFrame()->width, 2);
  EXPECT_EQ(recorder->bridgedFrame()->masks, (std::vector{ios::CGRect::make(0, 40, 1, 1)}));
  // The frame keeps a weak reference to the surface, so it has to be locked, and holding a frame
  // does not keep the surface alive.
  EXPECT_EQ(recorder->bridgedFrame()->surface.lock(), surface);
}

TEST_F(VorlixAnalyticsHostTest, GoneEndServesNothing) {
  // Destroying the end takes its handler off the bridge. The app's channel still exists, and its
  // call fails instead of waiting for an answer.
  end.reset();
  EXPECT_TRUE(tk::testing::failsWith<tk::MissingPluginException>(loop, channel.invokeMethod("replayMaskRules")));
}

}  // namespace vorlix_analytics_host_test
}  // namespace platform::host

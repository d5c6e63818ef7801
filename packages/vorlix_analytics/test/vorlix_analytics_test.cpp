/*
 * Drives the real analytics facade and its method channel against a recording host, joined by the
 * two ends of one messenger bridge. The host first leaves the analytics channel unserved, then
 * serves it, and each phase reports one error through the tester's binding. Comparing what the
 * host received in the two phases shows that neither masks nor error reports are wired up until
 * initialization answers ready.
 */
#include "packages/vorlix_analytics/vorlix_analytics.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "packages/vorlix_analytics/vorlix_analytics_method_channel.hpp"
#include "packages/vorlix_core/scoped_platform.hpp"
#include "platform/host/vorlix_recording_host.hpp"
#include "toolkit/base/exception_text.hpp"
#include "toolkit/channels/messenger_bridge.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/widgets.hpp"

namespace vorlix {
namespace {

using Host = platform::host::VorlixRecordingHost;

// The process-wide facade starts its reporter and its hooks once: one test
// walks it from a missing plug-in to a ready SDK.
TEST(VorlixAnalytics, StartsTheReporterAndTheHooksOnlyOnceReady) {
  tk::testing::WidgetTester tester;
  tk::MessengerBridge bridge;
  Host host(bridge.host());
  // Declared after the bridge and the host, so it is destroyed before them and the previous
  // platform is back in place before the channel's messenger ends go away.
  ScopedPlatform<VorlixAnalyticsPlatform> platform(std::make_shared<VorlixAnalyticsMethodChannel>(bridge.app()));
  auto& analytics = VorlixAnalytics::instance();
  tester.pumpWidget(tk::Align({.alignment = tk::Alignment::topLeft()},
                              tk::SizedBox({.width = 100, .height = 20}, tk::Text("hello"))));

  host.serve(Host::kAnalyticsChannel, false);
  auto missing = analytics.initialize();
  tester.idle();
  EXPECT_EQ(missing.get(), VorlixInitResult{});
  EXPECT_FALSE(analytics.replayMaskReporter().started());
  // No crash hook is installed yet, so this error must reach the tester's handler alone.
  tester.binding().reportError(std::make_exception_ptr(std::runtime_error("before")));
  host.serve(Host::kAnalyticsChannel, true);
  tester.idle();
  EXPECT_TRUE(host.methodsOn(Host::kAnalyticsChannel).empty());

  // Set before the second initialize, because the reporter asks for its rules once it is started.
  host.settings().replayRules = tk::EncodableMap{{"captureFrames", false}};
  auto ready = analytics.initialize();
  tester.idle();
  EXPECT_EQ(ready.get(), (VorlixInitResult{.status = VorlixInitStatus::ready}));
  EXPECT_TRUE(analytics.replayMaskReporter().started());
  // The 100 by 20 box sits at the top left corner, so its mask is the flat run 0, 0, 100, 20.
  EXPECT_EQ(host.argumentsOf(Host::kAnalyticsChannel, "setReplayMasks").at(0).dump(), R"({"rects":[0.0,0.0,100.0,20.0]})");

  tester.binding().reportError(std::make_exception_ptr(std::logic_error("after")));
  tester.idle();
  const auto reports = host.argumentsOf(Host::kAnalyticsChannel, "recordBridgedError");
  // One report, not two: "before" was raised ahead of the hooks and is not replayed. The assertion
  // also guards the indexing below.
  ASSERT_EQ(reports.size(), 1U);
  EXPECT_EQ(reports[0]["fatal"], false);
  EXPECT_EQ(reports[0]["type"], "std::logic_error");
  EXPECT_EQ(reports[0]["message"], "after");
  ASSERT_FALSE(reports[0]["frames"].empty());
  // The tester's own handler, installed before, still saw both errors.
  EXPECT_EQ(tk::describeException(tester.takeException()), "before");
  EXPECT_EQ(tk::describeException(tester.takeException()), "after");
}

}  // namespace
}  // namespace vorlix

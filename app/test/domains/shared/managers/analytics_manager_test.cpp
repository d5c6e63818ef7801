/*
 * Checks that one logged event reaches two sinks: product analytics under the caller's name, and
 * the Vorlix SDK under a snake-case form of it. AnalyticsTestScope supplies recorders for both
 * sinks and for crash reports, while the manager itself is a process-wide instance. Further tests
 * cover properties, error reports, an SDK channel that nobody answers and a manager without
 * services.
 */
#include "app/lib/domains/shared/managers/analytics_manager.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "app/test/support/analytics_test_scope.hpp"
#include "packages/vorlix_core/scoped_platform.hpp"
#include "packages/vorlix_core/vorlix_core_method_channel.hpp"
#include "toolkit/async/event_loop.hpp"

namespace quorvel {
namespace {

using ::testing::ElementsAre;

struct NameCase {
  std::string caller;
  std::string sdk;
};

class VorlixEventName : public ::testing::TestWithParam<NameCase> {
 protected:
  // The loop is built from the clock, and members are initialised in declaration order, so the
  // clock has to come first.
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
};

TEST_P(VorlixEventName, ProductAnalyticsGetsTheCallersNameAndTheSdkItsSnakeCase) {
  testing::AnalyticsTestScope scope;
  AnalyticsManager::instance().logEvent(GetParam().caller);
  EXPECT_THAT(scope.analytics->eventNames(), ElementsAre(GetParam().caller));
  EXPECT_THAT(scope.vorlix->names(), ElementsAre(GetParam().sdk));
}

// An ASCII capital becomes an underscore and its small letter, and other characters outside
// letters, digits and underscore become underscores. Leading digits and underscores are then
// dropped: "3DTouch" turns into "3_d_touch" and ends as "d_touch". The cut to 64 characters comes
// last, as the final case shows: cutting before dropping the two leading underscores would leave
// 62 letters, not 64. A name with nothing left is still sent, as an empty string.
INSTANTIATE_TEST_SUITE_P(AnalyticsManager, VorlixEventName,
                         ::testing::Values(NameCase{"coachTaskGroupClicked", "coach_task_group_clicked"},
                                           NameCase{"sheet_opened", "sheet_opened"},
                                           NameCase{"Sheet Opened!", "sheet__opened_"}, NameCase{"3DTouch", "d_touch"},
                                           NameCase{"ABC", "a_b_c"}, NameCase{"\xC3\xA9t\xC3\xA9", "t_"},  // été
                                           NameCase{"\xC3\x89"
                                                    "cole",
                                                    "cole"},  // École: not an ASCII capital
                                           NameCase{"go\xF0\x9F\x9A\x80now",
                                                    "go__now"},  // an emoji is two UTF-16 units
                                           NameCase{"bad\xFF"
                                                    "byte",
                                                    "bad_byte"},
                                           NameCase{"0123_456", ""}, NameCase{"", ""}, NameCase{"a.b-c", "a_b_c"},
                                           NameCase{std::string(70, 'x'), std::string(64, 'x')},
                                           NameCase{"__" + std::string(64, 'y') + "Z", std::string(64, 'y')}));

TEST(AnalyticsManager, PropertiesReachBothSinksUnchangedAndAbsentMeansNone) {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  testing::AnalyticsTestScope scope;
  AnalyticsManager::instance().logEvent("notifications_status", Json{{"enabled", true}, {"count", 2}});
  AnalyticsManager::instance().logEvent("support_opened");

  ASSERT_EQ(scope.analytics->calls().size(), 2u);
  EXPECT_EQ(scope.analytics->calls()[0].properties, (Json{{"enabled", true}, {"count", 2}}));
  // Absent properties must stay absent rather than turn into an empty object, which a sink could
  // not tell from properties given but empty.
  EXPECT_FALSE(scope.analytics->calls()[1].properties.has_value());
  ASSERT_EQ(scope.vorlix->calls().size(), 2u);
  EXPECT_EQ(scope.vorlix->calls()[0].props, (Json{{"enabled", true}, {"count", 2}}));
  EXPECT_FALSE(scope.vorlix->calls()[1].props.has_value());
}

TEST(AnalyticsManager, LogErrorRecordsANonFatalErrorWithoutStack) {
  testing::AnalyticsTestScope scope;
  AnalyticsManager::instance().logError("remote_config_parse_failed: boom");
  auto reports = scope.crash->reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].error, "remote_config_parse_failed: boom");
  EXPECT_FALSE(reports[0].fatal);
  EXPECT_FALSE(reports[0].stack.has_value());
}

TEST(AnalyticsManager, AnUnservedSdkChannelChangesNothingForTheCaller) {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  int uncaught = 0;
  // Counts errors that reach the loop with nobody handling them, since a failing channel call
  // might surface there after logEvent has returned.
  loop.setUncaughtErrorHandler([&](std::exception_ptr) { ++uncaught; });
  testing::AnalyticsTestScope scope;
  // The SDK's default channel, with no host on the other side.
  vorlix::ScopedPlatform<vorlix::VorlixCorePlatform> unserved(std::make_shared<vorlix::VorlixCoreMethodChannel>());

  EXPECT_NO_THROW(AnalyticsManager::instance().logEvent("sheet_opened"));
  // Without this run, an error still waiting on the loop would go unseen and the count of zero
  // would prove nothing.
  loop.runUntilIdle();
  EXPECT_THAT(scope.analytics->eventNames(), ElementsAre("sheet_opened"));
  EXPECT_EQ(uncaught, 0);
}

TEST(AnalyticsManager, WithoutServicesNothingHappens) {
  auto previous = AnalyticsManager::instance().services();
  // The instance outlives this test, so its services are saved first and put back at the end.
  // EXPECT_NO_THROW lets the test go on after a failure, so the restoring line is still reached.
  AnalyticsManager::instance().setServices({});
  EXPECT_NO_THROW(AnalyticsManager::instance().logEvent("x"));
  EXPECT_NO_THROW(AnalyticsManager::instance().logError("y"));
  AnalyticsManager::instance().setServices(previous);
}

}  // namespace
}  // namespace quorvel

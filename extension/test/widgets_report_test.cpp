/*
 * Runs the whole report on a store prepared like the app group's. A snapshot and the keys of one
 * live activity are written to a suite in a temporary directory, an environment opened on the same
 * directory and group reads them back, and the printed text is searched for the expected pieces.
 */
#include "extension/widgets_report.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "extension/quorvel_widgets_bundle.hpp"
#include "extension/test/test_support.hpp"

namespace widgets {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(WidgetsReport, PrintsTimelinesViewsAndActivitiesForAPerson) {
  const testing::TemporaryDirectory directory;
  auto store = *ios::UserDefaults::suite(directory.path(), "group.test");
  // 24 March 2025 is a Monday, so the three active days are Monday to Wednesday and the Thursday
  // of the request is still without study.
  ASSERT_TRUE(store.setString(
      kSnapshotKey,
      StudySnapshot{"en", "Ana", 4, "2025-03-26", "2025-03-24", {true, true, true}, {20, 30, 25}, 2}.encode()));
  // The id prefixes each key of the activity and comes back in the report's heading for it.
  const std::string id = "1B4E28BA-2FA1-11D2-883F-0016D3CCA427";
  ASSERT_TRUE(store.setString(id + "_kind", "focus"));
  ASSERT_TRUE(store.setString(id + "_mode", "stopwatch"));
  ASSERT_TRUE(store.setBool(id + "_isCountUp", true));
  // 16:50 UTC is 17:50 in Paris, still one hour ahead on that date, so at 17:59 the stopwatch
  // reads 9:00.
  ASSERT_TRUE(store.setInteger(id + "_startDate", tk::DateTime::utc(2025, 3, 27, 16, 50).millisecondsSinceEpoch()));

  const auto environment =
      std::make_shared<const WidgetsEnvironment>(WidgetsEnvironment::Settings{directory.path(), "group.test", {"en"}});
  const auto bundle = QuorvelWidgetsBundle::body(environment);
  ios::WidgetHarness::Request request;
  // One minute before 18:00, when the at-risk entry checked below begins.
  request.now = testing::wallTime("Europe/Paris", 2025, 3, 27, 17, 59);
  request.zone = "Europe/Paris";
  request.family = ios::WidgetFamily::systemMedium;

  const auto report = widgetsReport(bundle, request, environment->sharedDefaults());
  EXPECT_THAT(report, HasSubstr("Widgets at 2025-03-27T17:59:00.000+01:00 (Europe/Paris), family systemMedium"));
  EXPECT_THAT(report, HasSubstr("== QuorvelStudyStreak \"Study streak\""));
  EXPECT_THAT(report, HasSubstr("== QuorvelStudyTime \"Study time\""));
  EXPECT_THAT(report, HasSubstr("-- timeline: 5 entries, reload after 2025-03-29T00:00:00.000+01:00"));
  EXPECT_THAT(report, HasSubstr("-- entry 2: 2025-03-27T18:00:00.000+01:00 status=atRisk streak=4"));
  // This is focusAccent as argb() packs it: opacity FF, then 0.76, 0.65 and 1.0 times 255, rounded
  // to C2, A6 and FF.
  EXPECT_THAT(report, HasSubstr("\"color\":\"#FFC2A6FF\"")) << "colours written for people";
  EXPECT_THAT(report, HasSubstr("== live activity " + id));
  EXPECT_THAT(report, HasSubstr("(timer reads 9:00 at that moment)"));
  EXPECT_THAT(report, Not(HasSubstr("error")));

  request.family = ios::WidgetFamily::accessoryCircular;
  EXPECT_THAT(widgetsReport(bundle, request, environment->sharedDefaults()),
              HasSubstr("(does not support the family accessoryCircular)"));
}

}  // namespace
}  // namespace widgets

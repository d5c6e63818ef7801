// The learning-days week over the real user manager, and the flash-quiz points.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/components/blocks/flash_quiz_points.hpp"
#include "app/lib/domains/shared/ui/components/blocks/learning_days_week.hpp"
#include "app/lib/domains/shared/ui/theme/custom_token_values.hpp"
#include "app/test/domains/shared/ui/components/themed_test_app.hpp"
#include "app/test/support/profile_backend_fixture.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/widgets.hpp"

namespace quorvel::learning_days_test {

using tk::testing::WidgetTester;
namespace find = tk::find;
using namespace std::chrono_literals;

// Monday comes first, and the order matters: the profile helper below uses the index to choose
// which days are learned. The tests also look for these strings as displayed text.
const std::vector<std::string> kDayKeys{"days_mon", "days_tue", "days_wed", "days_thu",
                                        "days_fri", "days_sat", "days_sun"};

// The widget tester's loop is made after the fixture's, so the manager's
// requests run on it.
class LearningDaysWeekTest : public testing::ProfileBackendFixture,
                             public ::testing::WithParamInterface<tk::ThemeMode> {
 protected:
  WidgetTester tester;

  CustomTokenValues tokens() const {
    return GetParam() == tk::ThemeMode::dark ? CustomTokenValues::dark() : CustomTokenValues::light();
  }
  // Repeated calls update the tree in the same tester, so a test can change the style while the
  // manager, and whatever profile it has loaded, stays the same.
  void show(LearningDaysWeekOptions options) {
    tester.pumpWidget(tk::ProviderScope(
        {tk::Provide<UserManager>::value(manager)},
        testing::themedTestApp(GetParam(), tk::Scaffold({}, tk::Column({LearningDaysWeek(options)})))));
  }
  // A profile whose week has Monday and Tuesday learned, loaded by the manager.
  void loadProfileLearningMondayAndTuesday() {
    // Signing in starts work on the loop; idle() finishes it before the row is prepared, so that
    // the explicit fetch below is the one that brings in the learned days.
    signInAs("user-a", false);
    tester.idle();
    auto row = testing::profileRow("user-a");
    nlohmann::json days = nlohmann::json::array();
    // Gives titles J1 to J7. Days 0 and 1 get the dates 2025-03-10 and 2025-03-11, a Monday and a
    // Tuesday; the other five have a null date, which stands for not learned. Both branches are
    // wrapped in json because the conditional operator needs a common type.
    for (std::size_t i = 0; i < kDayKeys.size(); ++i) {
      days.push_back({{"title", "J" + std::to_string(i + 1)},
                      {"learningDate", i < 2 ? nlohmann::json("2025-03-1" + std::to_string(i) + "T00:00:00.000Z")
                                             : nlohmann::json(nullptr)}});
    }
    row["learning_days"] = {{"days", days}};
    // Must be set before the fetch, which is what reads it.
    serverRow = row;
    auto loaded = manager->fetchUserProfile();
    tester.idle();
    // get() is only reached once the future is done. A failed ASSERT leaves just this helper, and
    // the calling test goes on.
    ASSERT_TRUE(loaded.isDone());
    ASSERT_TRUE(loaded.get());
  }
  // Per day column, left to right: whether it is marked as learned.
  std::vector<bool> marks(const LearningDaysWeekOptions& o) {
    // Only the plain style with white marks uses the check icon; the streak style uses the
    // checkbox icon whatever whiteMarks says.
    const std::string icon = o.whiteMarks && !o.streakStyle ? CustomImages::iconCheck() : CustomImages::iconCheckbox();
    std::vector<bool> marked;
    // Each day is one Column inside the widget. The Column that show() puts around the widget is
    // not a descendant of it and so isn't counted.
    const auto columns = find::descendant(find::byType<LearningDaysWeek>(), find::byType<tk::Column>());
    for (std::size_t i = 0; i < tester.count(columns); ++i) {
      marked.push_back(tester.any(find::descendant(columns.at(i), find::byIcon(icon))));
    }
    return marked;
  }
};

// The first entry is also used by index, as the style on screen while the profile loads.
const std::vector<std::pair<std::string, LearningDaysWeekOptions>> kStyles{
    {"streak", {.streakStyle = true, .whiteMarks = false}},
    {"plain, white marks", {.streakStyle = false, .whiteMarks = true}},
    {"plain", {.streakStyle = false, .whiteMarks = false}},
};

TEST_P(LearningDaysWeekTest, WithoutAProfileSevenUnmarkedDaysCarryTheDayNames) {
  for (const auto& [name, style] : kStyles) {
    SCOPED_TRACE(name);
    show(style);
    // Comparing whole vectors also fixes the number of day columns at seven.
    EXPECT_EQ(marks(style), std::vector<bool>(7, false));
    for (const auto& key : kDayKeys) EXPECT_TRUE(tester.any(find::byText(key))) << key;
  }
}

TEST_P(LearningDaysWeekTest, MondayAndTuesdayLearnedAreMarkedInEveryStyleOnceTheProfileLoads) {
  const std::vector<bool> mondayAndTuesday{true, true, false, false, false, false, false};
  const auto t = tokens();
  // Shown before the profile exists, so the marks checked first can only come from a rebuild after
  // the manager changes, not from the initial build.
  show(kStyles[0].second);
  loadProfileLearningMondayAndTuesday();
  tester.pump();  // the week follows the manager
  EXPECT_EQ(marks(kStyles[0].second), mondayAndTuesday);
  for (const auto& [name, style] : kStyles) {
    SCOPED_TRACE(name);
    show(style);
    EXPECT_EQ(marks(style), mondayAndTuesday);
    // Once a profile is loaded, the labels are the titles from its days instead of the day keys.
    EXPECT_TRUE(tester.any(find::byText("J1")));
    // Boxes are counted in tree order: 0 is Monday, learned, and 2 is Wednesday, not learned. An
    // extra Box inside a day would shift these indexes.
    const auto firstBox = find::descendant(find::byType<LearningDaysWeek>(), find::byType<tk::Box>());
    const auto learned = tester.renderNode(firstBox.at(0)).props;
    const auto other = tester.renderNode(firstBox.at(2)).props;
    // The streak style is told apart by the border of a learned day, the two plain styles by its
    // fill.
    if (style.streakStyle) {
      EXPECT_EQ(tester.sizeOf(firstBox.at(0)), (tk::Size{32, 32}));
      EXPECT_EQ(learned["border"]["top"]["color"], 0xFF6ACF82);
      EXPECT_EQ(other["color"], t.layoutDeep.value);
    } else if (style.whiteMarks) {
      EXPECT_EQ(tester.sizeOf(firstBox.at(0)), (tk::Size{24, 24}));
      EXPECT_EQ(learned["color"], 0xFFFFFFFF);
      EXPECT_EQ(other["color"], t.layoutSurfaceNormal.value);
    } else {
      EXPECT_EQ(tester.sizeOf(firstBox.at(0)), (tk::Size{30, 30}));
      EXPECT_EQ(learned["color"], t.layoutSurfaceInvert.value);
      EXPECT_EQ(other["color"], t.layoutSurfaceMedium.value);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Themes, LearningDaysWeekTest, testing::kLightAndDark, testing::themeModeName);

class FlashQuizPointsTest : public ::testing::TestWithParam<tk::ThemeMode> {
 protected:
  WidgetTester tester;
  // Pumps into the same tester each time, so the widget keeps its state and a new percent animates
  // from the value shown before.
  void show(int points, double percent, tk::VoidCallback onTap = {}) {
    tester.pumpWidget(testing::themedTestApp(
        GetParam(), tk::Center(FlashQuizPoints({.onTap = std::move(onTap), .points = points, .percent = percent}))));
  }
  // Returns -1 when the indicator has no value. That lies outside the 0 to 1 range, so it can't be
  // mistaken for real progress.
  double ring() {
    auto props = tester.renderNode(find::byType<tk::CircularProgressIndicator>()).props;
    return props.contains("value") ? props["value"].get<double>() : -1;
  }
};

TEST_P(FlashQuizPointsTest, TheRingMovesFromItsLastValueThroughTheValuesBetween) {
  show(3, 0);
  EXPECT_DOUBLE_EQ(ring(), 0);
  EXPECT_EQ(tester.sizeOf(find::byType<tk::CircularProgressIndicator>()), (tk::Size{68, 68}));
  EXPECT_TRUE(tester.any(find::byText("3")));

  show(3, 0.2);
  // Lets the first animation finish, so that the next one starts from exactly 0.2.
  tester.pumpAndSettle();
  EXPECT_DOUBLE_EQ(ring(), 0.2);
  show(4, 0.6);
  // The first sample is taken before any time passes and must still be the old value; five steps
  // of 100 ms then cover the whole 500 ms.
  std::vector<double> seen{ring()};
  for (int i = 0; i < 5; ++i) {
    tester.pump(100ms);
    seen.push_back(ring());
  }
  EXPECT_DOUBLE_EQ(seen.front(), 0.2);
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]) << "frame " << i;
  EXPECT_NEAR(seen.back(), 0.6, 1e-9);
  // Progress is linear: 0.2 + (0.6 - 0.2) * 200 / 500 = 0.36.
  EXPECT_NEAR(seen[2], 0.36, 1e-9);  // 200 of 500 ms
  EXPECT_TRUE(tester.any(find::byText("4")));
}

TEST_P(FlashQuizPointsTest, ATapAnywhereCallsOnTap) {
  int taps = 0;
  show(7, 0.5, [&] { ++taps; });
  tester.tap(find::byType<FlashQuizPoints>(), tk::Offset{3, 3});  // on the ring's edge, outside the disc
  tester.tap(find::byText("7"));
  EXPECT_EQ(taps, 2);
}

INSTANTIATE_TEST_SUITE_P(Themes, FlashQuizPointsTest, testing::kLightAndDark, testing::themeModeName);

}  // namespace quorvel::learning_days_test

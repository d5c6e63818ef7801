/*
 * Checks the study time widget from the bar arithmetic up to the finished views. The largest day
 * of the week sets a scale, each day's minutes are divided by it to size a bar, and a separate
 * rule picks the bar's colour from the day's position relative to today. The view tests then read
 * texts and labels from the render tree to compare the medium and small families.
 */
#include "extension/study_time_widget.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "extension/test/test_support.hpp"
#include "extension/widget_palette.hpp"

namespace widgets {
namespace {

using testing::englishState;
using testing::findKind;
using testing::texts;

// Only the minutes and today's index are replaced; the rest stays as englishState made it.
StudyState withMinutes(std::array<std::int64_t, 7> minutes, int todayIndex) {
  auto state = englishState();
  state.minutes = minutes;
  state.todayIndex = todayIndex;
  return state;
}

// The scale is a divisor, so an empty week, or one with only zero or negative minutes, must still
// give 1 and not 0.
TEST(StudyTimeBars, TheScaleIsTheLargestDayButAtLeastOne) {
  EXPECT_EQ(barScale(withMinutes({}, 3)), 1);
  EXPECT_EQ(barScale(withMinutes({-5, -1, 0, 0, 0, 0, 0}, 3)), 1);
  EXPECT_EQ(barScale(withMinutes({10, 90, 30, 0, 0, 0, 0}, 3)), 90);
}

TEST(StudyTimeBars, BarsAreAtLeastFourPointsAndTheFullestDayFillsTheArea) {
  // The columns are area, minutes, scale and height. 45 of 90 in 40 points gives 20, while 1 of
  // 200 would give 0.2 and is raised to 4. The minimum even wins over the area: 2 points of space
  // still give a bar of 4.
  const std::vector<std::tuple<double, std::int64_t, std::int64_t, double>> cases{
      {40, 0, 1, 4}, {40, 90, 90, 40}, {40, 45, 90, 20}, {40, 1, 200, 4}, {40, -10, 1, 4}, {2, 1, 1, 4},
  };
  for (const auto& [area, minutes, scale, height] : cases) {
    EXPECT_DOUBLE_EQ(barHeight(area, minutes, scale), height) << area << " " << minutes << "/" << scale;
  }
  // The largest day is 60, so 30 minutes become a fraction of 0.5 and 60 become 1.
  const auto bars = findKind(weekBars(withMinutes({0, 30, 0, 60, 0, 0, 0}, 3), true), "bar");
  ASSERT_EQ(bars.size(), 7U);
  EXPECT_EQ(bars[1].props["fraction"], 0.5);
  EXPECT_EQ(bars[3].props["fraction"], 1.0);
  EXPECT_EQ(bars[0].props["minHeight"], 4.0);
  EXPECT_EQ(bars[0].props["maxWidth"], 22);
}

TEST(StudyTimeBars, TheFirstColourRuleThatAppliesWins) {
  const auto state = withMinutes({20, 0, 0, 35, 0, 50, 0}, 3);
  // Today is index 3. Day 5 has 50 minutes and is still dimmed, so the test for a later day must
  // come before the test for minutes.
  const std::vector<std::pair<int, Color>> cases{
      {0, WidgetPalette::accent},                     // earlier day with minutes
      {1, WidgetPalette::inactive},                   // no minutes
      {3, WidgetPalette::flame},                      // today with minutes
      {5, WidgetPalette::inactive.withOpacity(0.5)},  // a later day, whatever its minutes
      {6, WidgetPalette::inactive.withOpacity(0.5)},
  };
  for (const auto& [day, color] : cases) {
    EXPECT_EQ(barColor(state, day), color) << day;
  }
  EXPECT_EQ(barColor(withMinutes({20, 0, 0, 0, 0, 50, 0}, 3), 3), WidgetPalette::inactive) << "today without minutes";
  // The opacity multiplies the colour's own alpha: 0x1C is 28 of 255, whereas replacing the alpha
  // with 0.5 would give about 128.
  EXPECT_EQ(WidgetPalette::inactive.withOpacity(0.5).argb(), 0x1CFFFFFFU);

  // With today at index 6 no day lies ahead, so none may be dimmed. With today at 0, the other six
  // are.
  const auto sunday = withMinutes({1, 1, 1, 1, 1, 1, 1}, 6);
  for (int day = 0; day < 7; ++day) {
    EXPECT_NE(barColor(sunday, day), WidgetPalette::inactive.withOpacity(0.5)) << "nothing after Sunday";
  }
  const auto monday = withMinutes({}, 0);
  for (int day = 1; day < 7; ++day) EXPECT_EQ(barColor(monday, day), WidgetPalette::inactive.withOpacity(0.5));
}

TEST(StudyTimeView, TheMediumFamilyAddsTheStreakLabelAndTodaysLine) {
  auto state = withMinutes({20, 0, 0, 35, 0, 0, 0}, 3);
  state.status = StreakStatus::done;
  state.streak = 9;
  const auto medium = StudyTimeWidget::view(state, {ios::WidgetFamily::systemMedium, {}});
  const auto mediumTexts = texts(medium);
  EXPECT_EQ(mediumTexts[0], "Study time");
  // 20 + 35 minutes make the week's total of 55; today's line further down shows only the 35 of
  // index 3.
  EXPECT_EQ(mediumTexts[1], "55 min");
  EXPECT_EQ(mediumTexts[3], "Today \u00B7 35 min");
  const auto label = findKind(medium, "label");
  ASSERT_EQ(label.size(), 1U);
  EXPECT_EQ(label[0].props["text"], "9");
  EXPECT_EQ(label[0].props["color"], WidgetPalette::flame.argb());

  // The label keeps its place while the streak is at risk, but loses the flame colour that done
  // gives it.
  state.status = StreakStatus::atRisk;
  EXPECT_EQ(findKind(StudyTimeWidget::view(state, {ios::WidgetFamily::systemMedium, {}}), "label")[0].props["color"],
            white(0.6).argb());

  const auto small = StudyTimeWidget::view(state, {ios::WidgetFamily::systemSmall, {}});
  EXPECT_TRUE(findKind(small, "label").empty());
  EXPECT_EQ(texts(small),
            (std::vector<std::string>{"Study time", "55 min", "This week", "M", "T", "W", "T", "F", "S", "S"}));
}

TEST(StudyTimeView, TheWeekTotalStaysInRange) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  // kMax + 5 does not fit into int64, and signed overflow is undefined in C++, so the sum has to
  // stop at the maximum.
  EXPECT_EQ(weekTotal(withMinutes({kMax, 5, 0, 0, 0, 0, 0}, 3)), kMax);
  EXPECT_EQ(weekTotal(withMinutes({60, 60, 5, 0, 0, 0, 0}, 3)), 125);
}

}  // namespace
}  // namespace widgets

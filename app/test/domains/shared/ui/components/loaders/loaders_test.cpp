/*
 * Tests the two loading placeholders, `PointsLoader` and `LinesLoader`, in each theme mode the
 * suite is instantiated with. Time moves only through `pump`, so the highlight's steps are checked
 * to the millisecond on the tester's clock. `activeDots` reads which dot is flagged, while
 * `dotColors` reads the colour currently painted, which lags behind during a transition. Expected
 * colours come from `colorsOf` as literal values, not from the theme, so a changed theme colour
 * makes these tests fail.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <vector>

#include "app/lib/domains/shared/ui/components/loaders/lines_loader.hpp"
#include "app/lib/domains/shared/ui/components/loaders/point.hpp"
#include "app/lib/domains/shared/ui/components/loaders/points_loader.hpp"
#include "app/test/domains/shared/ui/components/themed_test_app.hpp"
#include "toolkit/base/json.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/widgets.hpp"

namespace quorvel::loaders_test {

using std::chrono::milliseconds;
using tk::testing::WidgetTester;
namespace find = tk::find;

// In dark mode `moderate` and `medium` are the same colour, so only the light run can tell a
// mix-up of those two.
struct ThemeColors {
  tk::Color moderate, medium, normal, important;
};
ThemeColors colorsOf(tk::ThemeMode mode) {
  if (mode == tk::ThemeMode::dark) return {0xFF2C2B29, 0xFF2C2B29, 0xFF373633, 0xFF9E9A8F};
  return {0xFFF4F2EC, 0xFFEDE9DE, 0xFFE5E1D2, 0xFFC9C5B6};
}

// The flag is a property of the widget and flips in one frame, unlike the painted colour, which
// takes 300 ms to follow.
std::vector<bool> activeDots(const WidgetTester& tester) {
  std::vector<bool> out;
  for (auto* e : tester.findAll(find::byType<Point>()))
    out.push_back(static_cast<const Point&>(e->widget()).isActive());
  return out;
}

// The painted colours of the three dots, left to right.
std::vector<std::int64_t> dotColors(const WidgetTester& tester) {
  // One entry per `Box` found under a `Point`. A box with no colour is listed as 0, so the list
  // keeps its length and the mismatch shows up in the comparison.
  std::vector<std::int64_t> out;
  for (auto* e : tester.findAll(find::descendant(find::byType<Point>(), find::byType<tk::Box>()))) {
    out.push_back(static_cast<const tk::Box&>(e->widget()).options().color.value_or(0).value);
  }
  return out;
}

class LoaderThemes : public ::testing::TestWithParam<tk::ThemeMode> {};

TEST_P(LoaderThemes, PointsLoaderMovesItsHighlightEvery300Ms) {
  const auto colors = colorsOf(GetParam());
  // True when the colour is neither of the two end values. It does not pin down the easing curve,
  // only that a transition is under way.
  const auto between = [](std::int64_t c, tk::Color a, tk::Color b) { return c != a.value && c != b.value; };
  WidgetTester tester;
  tester.pumpWidget(testing::themedTestApp(GetParam(), tk::Center(PointsLoader())));
  EXPECT_EQ(activeDots(tester), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(dotColors(tester),
            (std::vector<std::int64_t>{colors.important.value, colors.medium.value, colors.medium.value}));
  // Three dots of 8 with two gaps of 4 give a width of 32.
  EXPECT_EQ(tester.sizeOf(find::byType<PointsLoader>()), (tk::Size{8 * 3 + 4 * 2, 32}));
  // 299 ms and then 1 ms pin the step from both sides: the highlight must not move early and must
  // have moved at exactly 300 ms.
  tester.pump(milliseconds(299));
  EXPECT_EQ(activeDots(tester), (std::vector<bool>{true, false, false}));
  tester.pump(milliseconds(1));
  EXPECT_EQ(activeDots(tester), (std::vector<bool>{false, true, false}));
  // Halfway through the 300 ms colour change both dots are on their way.
  tester.pump(milliseconds(150));
  // This is 450 ms after the start. Dot 0 is fading out and dot 1 fading in, so both are compared
  // with the same pair of end colours.
  const auto midway = dotColors(tester);
  EXPECT_TRUE(between(midway[0], colors.important, colors.medium)) << std::hex << midway[0];
  EXPECT_TRUE(between(midway[1], colors.important, colors.medium)) << std::hex << midway[1];
  // The clock reaches 600 ms here, the second step. The next 300 ms bring it to 900 ms, where the
  // highlight wraps from the last dot to the first.
  tester.pump(milliseconds(150));
  EXPECT_EQ(activeDots(tester), (std::vector<bool>{false, false, true}));
  tester.pump(milliseconds(300));
  EXPECT_EQ(activeDots(tester), (std::vector<bool>{true, false, false}));
}

TEST_P(LoaderThemes, PointsLoaderIsSilentOnceRemovedAndStartsAgainWhenShown) {
  WidgetTester tester;
  // Pumping `shown(false)` over `shown(true)` takes the loader out of the tree while the rest of
  // the app stays the same.
  auto shown = [&](bool on) {
    return testing::themedTestApp(GetParam(), on ? tk::WidgetPtr(PointsLoader()) : tk::WidgetPtr(tk::SizedBox({})));
  };
  tester.pumpWidget(shown(true));
  tester.pump(milliseconds(300));
  EXPECT_EQ(activeDots(tester), (std::vector<bool>{false, true, false}));
  tester.pumpWidget(shown(false));
  // Counted after the removal, as a baseline that allows for timers belonging to others. The 3000
  // ms that follow cover ten steps of 300 ms, so a timer that kept running would have had ten
  // chances to fire.
  const auto timers = tester.loop().pendingTimerCount();
  tester.pump(milliseconds(3000));
  EXPECT_EQ(tester.takeException(), nullptr);  // a tick after removal would set a disposed state
  EXPECT_LE(tester.loop().pendingTimerCount(), timers);
  tester.pumpWidget(shown(true));
  // The loader was removed with its second dot active. Starting at the first dot again shows that
  // the position is not carried over.
  EXPECT_EQ(activeDots(tester), (std::vector<bool>{true, false, false}));
}

TEST_P(LoaderThemes, LinesLoaderDrawsItsBarsUnderAThemedShimmer) {
  const auto colors = colorsOf(GetParam());
  const double inf = std::numeric_limits<double>::infinity();
  WidgetTester tester;
  // Aligning to the top left puts the loader at the origin, so the rectangles below can be written
  // as absolute numbers. The first bar's infinite width has to end up as the 300 of the
  // surrounding box.
  tester.pumpWidget(testing::themedTestApp(
      GetParam(),
      tk::Align({.alignment = tk::Alignment::topLeft()},
                tk::SizedBox({.width = 300},
                             LinesLoader({.items = {{.height = 20, .width = inf, .radius = 6, .bottomMargin = 12},
                                                    {.height = 14, .width = 120, .radius = 4}}})))));
  const auto shimmer = tester.renderNode(find::byType<tk::Shimmer>()).props;
  EXPECT_EQ(shimmer["baseColor"], colors.moderate.value);
  EXPECT_EQ(shimmer["highlightColor"], colors.normal.value);
  EXPECT_EQ(shimmer["periodMs"], 1500);
  const auto bars = tester.findAll(find::descendant(find::byType<LinesLoader>(), find::byType<tk::Box>()));
  ASSERT_EQ(bars.size(), 2U);
  // The measured box includes its bottom margin, which is why the second bar starts at 32 and not
  // at 20. That bar has no margin, so its height is the plain 14.
  EXPECT_EQ(tester.rectOf(find::descendant(find::byType<LinesLoader>(), find::byType<tk::Box>()).first()),
            (tk::Rect{0, 0, 300, 32}));  // 20 high and 12 below
  EXPECT_EQ(tester.rectOf(find::descendant(find::byType<LinesLoader>(), find::byType<tk::Box>()).last()),
            (tk::Rect{0, 32, 120, 14}));
  EXPECT_EQ(static_cast<const tk::Box&>(bars[0]->widget()).options().color, tk::colors::white);

  // Colours passed in the options must win over the theme's. The new tree goes to the same tester,
  // so this also covers a loader whose options change.
  tester.pumpWidget(
      testing::themedTestApp(GetParam(), tk::Center(LinesLoader({.items = {{.height = 10, .width = 50}},
                                                                 .baseColor = tk::Color(0xFF010101),
                                                                 .highlightColor = tk::Color(0xFF020202)}))));
  EXPECT_EQ(tester.renderNode(find::byType<tk::Shimmer>()).props["baseColor"], 0xFF010101);
  EXPECT_EQ(tester.renderNode(find::byType<tk::Shimmer>()).props["highlightColor"], 0xFF020202);

  // An empty item list must take no space, so a caller can pass one without leaving a gap.
  tester.pumpWidget(testing::themedTestApp(GetParam(), tk::Center(LinesLoader({}))));
  EXPECT_EQ(tester.sizeOf(find::byType<LinesLoader>()), (tk::Size{0, 0}));
}

INSTANTIATE_TEST_SUITE_P(Themes, LoaderThemes, testing::kLightAndDark, testing::themeModeName);

}  // namespace quorvel::loaders_test

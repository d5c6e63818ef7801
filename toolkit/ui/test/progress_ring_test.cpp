// The ring moves from the value it shows to a new one on the fake clock.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/progress.hpp"
#include "toolkit/ui/widgets/progress_ring.hpp"

namespace {

using tk::testing::WidgetTester;
using namespace std::chrono_literals;
namespace find = tk::find;

// Reads the progress from the indicator's node. A node without a value gives -1, which lies
// outside 0 to 1 and so can't be mistaken for real progress.
double shownValue(WidgetTester& tester) {
  auto props = tester.renderNode(find::byType<tk::CircularProgressIndicator>()).props;
  return props.contains("value") ? props["value"].get<double>() : -1;
}

// Pumping this again with another value updates the ring already in the tree, because the widget
// types and their places stay the same.
tk::WidgetPtr ring(double value, tk::Duration duration = 400ms) {
  return tk::Center(tk::ProgressRing({.value = value,
                                      .radius = 34,
                                      .lineWidth = 5,
                                      .trackColor = tk::Color(0x0AFFFFFF),
                                      .progressColor = tk::Color(0xFF111111),
                                      .duration = duration}));
}

TEST(ProgressRing, TheFirstValueShowsAtOnceAtTheGivenSizeAndColours) {
  WidgetTester tester;
  tester.pumpWidget(ring(0));
  EXPECT_DOUBLE_EQ(shownValue(tester), 0);
  // The size is the diameter: 2 x 34 = 68.
  EXPECT_EQ(tester.sizeOf(find::byType<tk::CircularProgressIndicator>()), (tk::Size{68, 68}));
  auto props = tester.renderNode(find::byType<tk::CircularProgressIndicator>()).props;
  EXPECT_EQ(props["strokeWidth"], 5);
  EXPECT_EQ(props["backgroundColor"], 0x0AFFFFFF);
  EXPECT_EQ(props["color"], 0xFF111111);
  // The first value is set without an animation, so no further frame is requested.
  EXPECT_FALSE(tester.binding().scheduler().hasScheduledFrame());
}

TEST(ProgressRing, ANewValueIsReachedThroughTheValuesBetween) {
  WidgetTester tester;
  tester.pumpWidget(ring(0.2));
  EXPECT_DOUBLE_EQ(shownValue(tester), 0.2);
  tester.pumpWidget(ring(0.6));
  // Sampled before time advances: the new target alone must not move the ring, so the first entry
  // is still 0.2.
  std::vector<double> seen{shownValue(tester)};
  for (int i = 0; i < 4; ++i) {
    // Each step is a quarter of the 400 ms, and the movement is linear: 0.4 / 4 = 0.1 per frame.
    tester.pump(100ms);
    seen.push_back(shownValue(tester));
  }
  const std::vector<double> expected{0.2, 0.3, 0.4, 0.5, 0.6};
  ASSERT_EQ(seen.size(), expected.size());
  for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], expected[i], 1e-9) << "frame " << i;
  tester.pump();  // the rebuild of the last value; then it rests
  EXPECT_FALSE(tester.binding().scheduler().hasScheduledFrame());
}

TEST(ProgressRing, AChangeMidwayStartsFromWhatIsShownAndValuesAreClamped) {
  WidgetTester tester;
  tester.pumpWidget(ring(0));
  tester.pumpWidget(ring(1));
  tester.pump(200ms);  // halfway: 0.5
  tester.pumpWidget(ring(0.1));
  EXPECT_NEAR(shownValue(tester), 0.5, 1e-9);
  tester.pump(200ms);
  // The change starts a fresh 400 ms run from 0.5. Halfway through it, the value is 0.5 + (0.1 -
  // 0.5) / 2 = 0.3.
  EXPECT_NEAR(shownValue(tester), 0.3, 1e-9);
  tester.pumpAndSettle();
  EXPECT_NEAR(shownValue(tester), 0.1, 1e-9);

  // The target 3 is clamped to 1, and with a zero duration a single pump reaches it.
  tester.pumpWidget(ring(3, 0ms));
  tester.pump();
  EXPECT_DOUBLE_EQ(shownValue(tester), 1);
}

}  // namespace

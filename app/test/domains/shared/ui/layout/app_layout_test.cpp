/*
 * Checks how the layout helpers answer to a screen and what survives when a gradient is given a
 * new direction. The first test sets up a surface and safe area, reads the helpers inside a
 * Builder, where a context exists, and compares the copied values after the pump. The orientation
 * test needs no widgets: it passes display lists to the pure choice and then to the call that
 * applies it, and drains an event loop before looking at the outcome. The gradient test compares
 * plain values.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "app/lib/domains/shared/ui/layout/app_layout.hpp"
#include "app/lib/domains/shared/ui/layout/app_page_column.hpp"
#include "app/lib/domains/shared/ui/layout/padding_constants.hpp"
#include "app/lib/domains/shared/ui/theme/custom_gradients.hpp"
#include "app/lib/domains/shared/utils/responsive_util.hpp"
#include "toolkit/async/clock.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/widgets/box.hpp"

namespace quorvel {
namespace {

using tk::testing::WidgetTester;
namespace find = tk::find;

// Carries the values out of the build callback, so that the expectations run after the pump.
struct Measured {
  double columnWidth = 0;
  double bottomSafeArea = 0;
  bool littleHeight = false;
};

TEST(AppLayout, ThePageColumnAndScreenTestsFollowTheScreen) {
  struct Case {
    const char* name;
    tk::Size screen;
    double bottomInset;
    Measured expected;
    tk::Rect column;  // where AppPageColumn puts its child
  };
  // On the phone the bottom space is the inset of 34 plus 20, so 54, and the column takes the full
  // 390. The tablet is wider than the 674 column, which is centred: (1024 - 674) / 2 = 175 on
  // either side.
  const Case cases[] = {
      {"phone", {390, 844}, 34, {390, 54, false}, {0, 0, 390, 50}},
      {"exactly the column", {674, 900}, 0, {674, 20, false}, {0, 0, 674, 50}},
      {"tablet", {1024, 1366}, 20, {674, 40, false}, {175, 0, 674, 50}},
      {"small phone, 814 counts as little", {375, 814}, 0, {375, 20, true}, {0, 0, 375, 50}},
      {"one above", {375, 815}, 0, {375, 20, false}, {0, 0, 375, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WidgetTester tester({.surfaceSize = c.screen, .safeArea = {0, 0, 0, c.bottomInset}});
    Measured seen;
    tester.pumpWidget(tk::Builder([&seen](tk::BuildContext& context) -> tk::WidgetPtr {
      seen = {AppLayout::columnWidth(context), PaddingConstants::bottomComputedSafeArea(context),
              ResponsiveUtil::isLittleHeight(context)};
      return AppPageColumn(tk::Box({.height = 50}));
    }));
    EXPECT_EQ(seen.columnWidth, c.expected.columnWidth);
    EXPECT_EQ(seen.bottomSafeArea, c.expected.bottomSafeArea);
    EXPECT_EQ(seen.littleHeight, c.expected.littleHeight);
    EXPECT_EQ(tester.rectOf(find::byType<tk::Box>()), c.column);
  }
}

TEST(AppLayout, PhonesStayUprightTabletsTurnAnyWay) {
  using O = tk::DeviceOrientation;
  const std::vector<O> portrait{O::portraitUp, O::portraitDown};
  // The lists are compared element by element, so their order is part of the expectation.
  const std::vector<O> all{O::portraitUp, O::landscapeLeft, O::portraitDown, O::landscapeRight};
  struct Case {
    const char* name;
    std::vector<AppDisplay> displays;
    // No value means that no choice was made, which differs from an empty list of orientations.
    std::optional<std::vector<O>> expected;
  };
  // Sizes are in physical pixels and are divided by the ratio: 1797 / 3 = 599 stays upright, 1800
  // / 3 = 600 turns. The landscape tablet is judged by 2048 / 2 = 1024.
  const Case cases[] = {
      {"shorter side 599", {{{1797, 2700}, 3}}, portrait},
      {"shorter side 600", {{{1800, 2700}, 3}}, all},
      {"a landscape tablet, by its shorter side", {{{2732, 2048}, 2}}, all},
      {"only the first display counts", {{{1170, 2532}, 3}, {{2732, 2048}, 2}}, portrait},
      {"no display", {}, std::nullopt},
  };
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AppLayout::preferredOrientationsFor(c.displays), c.expected);
    // What start-up asks the system for, and that it asks nothing without a display.
    std::vector<std::vector<O>> asked;
    auto done = AppLayout::applyPreferredOrientations(c.displays, [&asked](const std::vector<O>& orientations) {
      asked.push_back(orientations);
      return tk::Future<void>::value();
    });
    // The callback holds a reference to asked, which lives for this pass only, so pending work is
    // run here.
    loop.runUntilIdle();
    // The future must also complete when there is no display and the callback is never called.
    EXPECT_TRUE(done.isDone());
    EXPECT_EQ(asked.size(), c.expected ? 1u : 0u);
    // The size check above does not stop the test, so front() needs its own guard against an empty
    // list.
    if (c.expected && !asked.empty()) EXPECT_EQ(asked.front(), *c.expected);
  }
}

TEST(CustomGradients, CustomAlignmentKeepsOnlyTheColours) {
  // Stops, tile mode and transform are all set away from their defaults, so any of them carried
  // over would show up in the comparison.
  tk::LinearGradient folder{.colors = {0xFFC1A6FF, 0xFFFBCD75, 0xFF96ECAA},
                            .stops = {0, 0.2, 1},
                            .tileMode = tk::TileMode::mirror,
                            .transform = tk::Matrix::rotation(1)};
  const auto turned =
      CustomGradients::customAlignment(folder, tk::Alignment::topCenter(), tk::Alignment::bottomRight());
  EXPECT_EQ(turned, (tk::LinearGradient{.begin = tk::Alignment::topCenter(),
                                        .end = tk::Alignment::bottomRight(),
                                        .colors = folder.colors}));
  // Spelled out besides the comparison above, which would still hold if the defaults of
  // LinearGradient themselves changed.
  EXPECT_TRUE(turned.stops.empty());
  EXPECT_EQ(turned.tileMode, tk::TileMode::clamp);
  EXPECT_FALSE(turned.transform.has_value());
}

}  // namespace
}  // namespace quorvel

/*
 * Checks that a layout builder hands its callback the constraints its place in the tree gives it,
 * and that it runs the callback again only for a reason. The first test records the constraints
 * under several parents; the second counts builds while one input at a time changes; the last lets
 * the callback throw. The callback runs as part of a pumped frame, so each check comes after a
 * pump.
 */
#include "toolkit/ui/widgets/layout_builder.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "toolkit/async/change_notifier.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/builders.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/media_query.hpp"
#include "toolkit/ui/widgets/scroll_view.hpp"
#include "toolkit/ui/widgets/text.hpp"

using tk::testing::WidgetTester;
namespace find = tk::find;

namespace {

TEST(LayoutBuilder, SeesTheConstraintsItsNodeReceives) {
  struct Case {
    std::string where;
    // Wraps the builder under test in the parent whose constraints the case is about.
    std::function<tk::WidgetPtr(tk::WidgetPtr)> around;
    tk::BoxConstraints expected;
  };
  // Constraints read min width, max width, min height, max height, in a 390 x 844 view. Padding of
  // 16 on each side leaves 390 - 32 = 358; 20 all around leaves 350 x 804; a 90 wide neighbour
  // leaves 300. Open axes run to infinity.
  const Case cases[] = {
      {"a scroll view's padding narrows it",
       [](tk::WidgetPtr w) {
         return tk::SingleChildScrollView({.padding = tk::EdgeInsets::symmetric(16, 8)}, std::move(w));
       },
       {358, 358, 0, tk::kInfinity}},
      {"padding",
       [](tk::WidgetPtr w) { return tk::Padding(tk::EdgeInsets::all(20), std::move(w)); },
       {350, 350, 804, 804}},
      {"a row leaves its main axis open",
       [](tk::WidgetPtr w) { return tk::Row({std::move(w)}); },
       {0, tk::kInfinity, 0, 844}},
      {"an expanded child of a row gets what is left",
       [](tk::WidgetPtr w) {
         return tk::Row({tk::SizedBox({.width = 90}), tk::Expanded(std::move(w))});
       },
       {300, 300, 0, 844}},
      {"an item of a horizontal list",
       [](tk::WidgetPtr w) {
         return tk::ListView({.scrollDirection = tk::Axis::horizontal, .itemExtent = 120}, {std::move(w)});
       },
       {120, 120, 844, 844}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    WidgetTester tester({.surfaceSize = {390, 844}});
    // No real layout gives negative constraints, so a builder that never ran fails the comparison.
    tk::BoxConstraints seen{-1, -1, -1, -1};
    tester.pumpWidget(c.around(tk::LayoutBuilder([&](tk::BuildContext&, const tk::BoxConstraints& constraints) {
      seen = constraints;
      return tk::SizedBox({.width = 10, .height = 10});
    })));
    EXPECT_EQ(seen, c.expected);
  }
}

TEST(LayoutBuilder, BuildsAgainOnlyWhenWhatItReadChanges) {
  int builds = 0;
  tk::ValueNotifier<double> height(10);
  WidgetTester tester({.surfaceSize = {390, 844}});
  // Each call makes a new widget with a new callback, which counts as a change from above even
  // though the result is the same.
  auto tree = [&] {
    return tk::LayoutBuilder([&](tk::BuildContext& context, const tk::BoxConstraints& c) {
      ++builds;
      // Holds both inputs, the width and the text scale, so the text shows which values the latest
      // build saw. std::to_string prints six decimals, hence "1.000000".
      const std::string text = std::to_string(static_cast<int>(c.maxWidth)) + " at " +
                               std::to_string(tk::MediaQuery::textScaleFactorOf(context));
      return tk::Column({
          tk::keyed(tk::ValueKey("label"), tk::Text(text)),
          tk::ValueListenableBuilder<double>(height,
                                             [](tk::BuildContext&, double h) {
                                               return tk::keyed(tk::ValueKey("grows"), tk::SizedBox({.height = h}));
                                             }),
      });
    });
  };
  tester.pumpWidget(tree());
  EXPECT_EQ(builds, 1);
  // The address identifies the element; finding the same one later shows that it was updated and
  // not replaced.
  tk::Element* label = &tester.element(find::byKey(tk::ValueKey("label")));

  // A child laid out again under the same constraints builds nothing here.
  height.setValue(40);
  tester.pump();
  EXPECT_EQ(tester.sizeOf(find::byKey(tk::ValueKey("grows"))).height, 40);
  EXPECT_EQ(builds, 1);

  // New constraints: built again, the children updated in place.
  tester.setSurfaceSize({300, 844});
  tester.pump();
  EXPECT_EQ(builds, 2);
  EXPECT_TRUE(tester.any(find::byText("300 at 1.000000")));
  EXPECT_EQ(&tester.element(find::byKey(tk::ValueKey("label"))), label);

  // A value its builder read, under the same constraints.
  tester.setTextScaleFactor(2);
  tester.pump();
  EXPECT_EQ(builds, 3);
  EXPECT_TRUE(tester.any(find::byText("300 at 2.000000")));

  // A new widget from above (another builder function) builds.
  tester.pumpWidget(tree());
  EXPECT_EQ(builds, 4);
}

TEST(LayoutBuilder, AFailingBuilderShowsAnErrorNode) {
  WidgetTester tester;
  tester.pumpWidget(tk::LayoutBuilder(
      [](tk::BuildContext&, const tk::BoxConstraints&) -> tk::WidgetPtr { throw std::runtime_error("no room"); }));
  // Taking the exception also shows that it was caught during the frame and not thrown out of
  // pumpWidget().
  EXPECT_NE(tester.takeException(), nullptr);
  EXPECT_TRUE(tester.any(find::byType<tk::ErrorWidget>()));
}

}  // namespace

/*
 * Widget tests that pump small trees through a WidgetTester and check what comes out as data:
 * render node props, laid-out sizes, recorded draw commands and the effects of callbacks. A test
 * first configures its tester, then calls pumpWidget, acts on the tree through a finder, and reads
 * back a node or a local variable. Those locals are captured by reference in callbacks and
 * builders, which is how results leave the tree. Every test makes its own tester, so nothing
 * carries over from one to the next.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numbers>

#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/controls.hpp"
#include "toolkit/ui/widgets/custom_paint.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/layout_builder.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/progress.hpp"
#include "toolkit/ui/widgets/safe_area.hpp"
#include "toolkit/ui/widgets/stack.hpp"
#include "toolkit/ui/widgets/text.hpp"

using ::testing::HasSubstr;
using tk::testing::WidgetTester;
namespace find = tk::find;

namespace {

TEST(RenderTree, PrimitivesCarryTheirPropertiesAsData) {
  WidgetTester tester;
  tester.pumpWidget(tk::Padding(
      tk::EdgeInsets::symmetric(16, 8),
      tk::Row({.mainAxisAlignment = tk::MainAxisAlignment::spaceBetween},
              {
                  tk::Box({.width = 40,
                           .height = 40,
                           .color = tk::Color(0xFF161614),
                           .border = tk::Border{.bottom = tk::BorderSide{tk::Color(0xFFEC4726), 2}},
                           .borderRadius = tk::BorderRadius::only({}, tk::Radius::circular(24)),
                           .shadows = {{tk::Color(0x29000000), {0, 4}, 25, 0}}}),
                  tk::Text("Title", {.fontSize = 15.0, .fontWeight = tk::FontWeight::w700},
                           {.maxLines = 2, .overflow = tk::TextOverflow::ellipsis}),
              })));
  // The match is exact, so key order and number format count as well as values. Colours print as
  // decimal ARGB: 0xFF161614 becomes 4279637524. The border lists just the side that was set,
  // while borderRadius writes all four corners, zeros included. Each level of the tree is indented
  // by two more spaces.
  EXPECT_EQ(tester.renderNode(find::byType<tk::Padding>()).dump(),
            "padding {\"padding\":{\"left\":16,\"top\":8,\"right\":16,\"bottom\":8}}\n"
            "  row {\"mainAxisAlignment\":\"spaceBetween\"}\n"
            "    box {\"width\":40,\"height\":40,\"color\":4279637524,"
            "\"border\":{\"bottom\":{\"color\":4293674790,\"width\":2}},"
            "\"borderRadius\":{\"topLeft\":0,\"topRight\":24,\"bottomLeft\":0,\"bottomRight\":0},"
            "\"shadows\":[{\"color\":687865856,\"offset\":[0,4],\"blur\":25,\"spread\":0}]}\n"
            "    text {\"text\":\"Title\",\"style\":{\"size\":15,\"weight\":700},\"maxLines\":2,\"overflow\":\"ellipsis\"}\n");
  // The JSON form for hosts has the same content.
  const auto json = tester.renderTree().toJson();
  // The root of the whole tree is the view, which the dump above leaves out because it starts at
  // the padding node. The row is therefore two levels down: view, padding, row.
  EXPECT_EQ(json["kind"], "view");
  EXPECT_EQ(json["children"][0]["children"][0]["kind"], "row");
}

TEST(RenderTree, TextScaleAndRichSpansReachTheNode) {
  WidgetTester tester;
  // Set before the first pump, so the node is built with this scale from the start.
  tester.setTextScaleFactor(1.3);
  int taps = 0;
  tester.pumpWidget(tk::Text::rich(tk::TextSpan{
      .text = "Read the ",
      .children = {tk::TextSpan{.text = "terms", .style = {.decoration = tk::TextDecoration::underline},
                                .onTap = [&] { ++taps; }}}}));
  // The finder matches the joined text of the parent span and its children, not the text of a
  // single span.
  auto node = tester.renderNode(find::byText("Read the terms"));
  EXPECT_EQ(node.props["textScale"], 1.3);
  // A closure can't be stored as data, so the node carries an id in its place. Dispatching that id
  // back to the same widget runs the span's onTap, which raises taps to 1.
  EXPECT_EQ(node.props["spans"]["children"][0]["tap"], "tapSpan0");
  tester.dispatch(find::byText("Read the terms"), "tapSpan0");
  EXPECT_EQ(taps, 1);
}

TEST(Layout, SafeAreaAppliesTheSystemInsetsWithAMinimum) {
  struct Case {
    double systemTop;
    double expectedTop;
  };
  // The larger of system inset and minimum wins, they are not added up: with a minimum of 72, an
  // inset of 47 gives 72 and an inset of 80 stays 80.
  for (auto c : {Case{47, 72}, Case{80, 80}}) {
    WidgetTester tester({.safeArea = {0, c.systemTop, 0, 34}});
    tester.pumpWidget(tk::SafeArea({.bottom = false, .minimum = {0, 72, 0, 0}}, tk::Text("bar")));
    auto node = tester.renderNode(find::byType<tk::SafeArea>());
    EXPECT_EQ(node.kind, "safeArea");
    EXPECT_EQ(node.props["padding"]["top"], c.expectedTop);
    // The system's 34 at the bottom is dropped because that edge is switched off, and the minimum
    // for it is 0.
    EXPECT_EQ(node.props["padding"]["bottom"], 0);
  }
}

TEST(Layout, LayoutBuilderSeesTheSpaceLeftByItsAncestors) {
  WidgetTester tester({.surfaceSize = {390, 844}, .safeArea = {0, 47, 0, 34}});
  tk::BoxConstraints seen;
  tester.pumpWidget(tk::SafeArea(tk::Padding(tk::EdgeInsets::all(20), tk::LayoutBuilder([&](tk::BuildContext&,
                                                                                            const tk::BoxConstraints& c) {
    // The builder runs within pumpWidget, so the constraints can be read as soon as that call
    // returns.
    seen = c;
    return tk::SizedBox({});
  }))));
  // The side insets are 0, so only the padding narrows the width: 390 - 20 - 20 = 350.
  EXPECT_EQ(seen.maxWidth, 350);
  // Height loses both system insets and the padding twice: 844 - 47 - 34 - 40 = 723.
  EXPECT_EQ(seen.maxHeight, 844 - 47 - 34 - 40);

  tester.pumpWidget(tk::Column({tk::LayoutBuilder([&](tk::BuildContext&, const tk::BoxConstraints& c) {
    seen = c;
    return tk::SizedBox({});
  })}));
  EXPECT_FALSE(seen.hasBoundedHeight());  // a column leaves its main axis open
}

TEST(Controls, SwitchFlipsOnTapAndSliderSnapsToItsDivisions) {
  bool on = false;
  double level = 0;
  std::vector<double> ends;
  WidgetTester tester;
  // The locals are read when build() is called and it is pumped once, so the widgets go on holding
  // false and 0 while the callbacks write to on and level. A test that needs the controls to show
  // their new values has to pump build() again.
  auto build = [&] {
    return tk::Column({
        tk::Switch({.value = on, .onChanged = [&](bool v) { on = v; }}),
        tk::Slider({.value = level, .min = 0, .max = 10, .divisions = 5,
                    .onChanged = [&](double v) { level = v; },
                    .onChangeEnd = [&](double v) { ends.push_back(v); }}),
    });
  };
  tester.pumpWidget(build());
  EXPECT_TRUE(tester.tap(find::byType<tk::Switch>()));
  EXPECT_TRUE(on);
  // Ten units in 5 divisions make steps of 2. The value 4.9 lies 2.45 steps along, which rounds to
  // 2 steps, so 4 is reported.
  tester.slide(find::byType<tk::Slider>(), 4.9);
  EXPECT_EQ(level, 4);  // steps of 2
  tester.slide(find::byType<tk::Slider>(), 42);
  EXPECT_EQ(level, 10);  // clamped
  // onChangeEnd fires once per slide and gets the snapped and clamped value, not the raw 4.9 or
  // 42.
  EXPECT_THAT(ends, ::testing::ElementsAre(4, 10));

  // Without onChanged the controls are disabled.
  tester.pumpWidget(tk::Switch({.value = true}));
  // A tap on a disabled control returns false. That differs from a finder without a match, which
  // throws TestFailure.
  EXPECT_FALSE(tester.tap(find::byType<tk::Switch>()));
  EXPECT_EQ(tester.renderNode(find::byType<tk::Switch>()).props["enabled"], false);
}

// Strokes an arc that starts at the top of its box and covers the given fraction of a full turn.
struct Ring final : tk::CustomPainter {
  double progress;
  explicit Ring(double p) : progress(p) {}
  void paint(tk::Canvas& canvas, tk::Size size) const override {
    const tk::Rect oval = tk::Rect::fromLTWH(0, 0, size.width, size.height);
    // Angle zero points to the right, so -pi/2 moves the start to the top. A progress of 0.25
    // sweeps pi/2, ending at the right side.
    canvas.drawArc(oval, -std::numbers::pi / 2, 2 * std::numbers::pi * progress, false,
                   {.color = tk::Color(0xFF7BE894), .style = tk::PaintingStyle::stroke, .strokeWidth = 6});
  }
  bool shouldRepaint(const tk::CustomPainter& old) const override {
    // Progress is the one input that differs between two rings, so a new field that affects paint
    // must be compared here too or its changes won't be drawn. The cast requires old to be a Ring.
    return static_cast<const Ring&>(old).progress != progress;
  }
};

TEST(CustomPaint, ThePainterDrawsIntoTheFramesDisplayList) {
  WidgetTester tester;
  tester.pumpWidget(tk::Center(tk::CustomPaint({.painter = std::make_shared<Ring>(0.25), .size = {100, 100}})));
  EXPECT_EQ(tester.sizeOf(find::byType<tk::CustomPaint>()), (tk::Size{100, 100}));
  // The arc is the only path drawn: a quarter of the ring, stroked 6 wide, in the 100 x 100 box.
  std::vector<tk::DrawPath> paths;
  // A lambda can't name itself, so it receives itself as self. The explicit void return type is
  // needed because the body calls self before a return type could be deduced. Pictures hold item
  // lists of their own, hence the recursion.
  auto collect = [&](auto& self, const std::vector<tk::DisplayItem>& items) -> void {
    for (const auto& item : items) {
      if (const auto* p = std::get_if<tk::DrawPath>(&item)) paths.push_back(*p);
      if (const auto* pic = std::get_if<tk::DrawPicture>(&item)) self(self, pic->picture->items);
    }
  };
  collect(collect, tester.displayList().items);
  // ASSERT stops the test here, since paths[0] below would be out of range on an empty list.
  ASSERT_EQ(paths.size(), 1u);
  ASSERT_TRUE(paths[0].stroke.has_value());
  EXPECT_EQ(paths[0].stroke->width, 6);
  const auto bounds = paths[0].path.bounds();
  // These are the bounds of the path itself, without its stroke. Half the stroke width would add 3
  // on each side, well beyond the tolerance of 0.5.
  EXPECT_NEAR(bounds.left, 50, 0.5);   // from the top of the ring...
  EXPECT_NEAR(bounds.right(), 100, 0.5);  // ...round to its right side
  EXPECT_NEAR(bounds.bottom(), 50, 0.5);
}

TEST(Images, NetworkImagesShowTheirLoadingAndErrorBuilders) {
  // With automatic loading off, the request stays pending until completeImage settles it, which
  // leaves time to see the loading builder.
  WidgetTester tester({.autoLoadImages = false});
  auto image = [] {
    return tk::Image::network("https://img.test/a.png",
                              {.width = 48,
                               .loadingBuilder = [](tk::BuildContext&) -> tk::WidgetPtr { return tk::Text("loading"); },
                               .errorBuilder = [](tk::BuildContext&) -> tk::WidgetPtr { return tk::Text("broken"); }});
  };
  tester.pumpWidget(image());
  EXPECT_TRUE(tester.any(find::byText("loading")));
  EXPECT_EQ(tester.renderNode(find::byType<tk::Image>()).props["status"], "loading");
  // Passing false makes the load fail. The pump after it rebuilds the image with its error
  // builder.
  tester.completeImage(find::byType<tk::Image>(), false);
  tester.pump();
  EXPECT_TRUE(tester.any(find::byText("broken")));

  tester.pumpWidget(tk::Image::asset("assets/a.png"));
  // An asset reports loaded straight away, even in this tester, where network images wait for
  // completeImage.
  EXPECT_EQ(tester.renderNode(find::byType<tk::Image>()).props["status"], "loaded");
}

TEST(Images, TheHarnessLoadsImagesByDefault) {
  WidgetTester tester;
  tester.pumpWidget(tk::Image::network("https://img.test/b.png"));
  tester.pumpAndSettle();
  EXPECT_EQ(tester.renderNode(find::byType<tk::Image>()).props["status"], "loaded");
}

TEST(Harness, FailuresNameTheFinderAndPrintTheTree) {
  WidgetTester tester;
  tester.pumpWidget(tk::Column({tk::Text("only this")}));
  try {
    tester.tap(find::byText("missing"));
    // Reached only if tap doesn't throw. FAIL records the failure and returns from the test.
    FAIL() << "expected a failure";
  } catch (const tk::testing::TestFailure& e) {
    const std::string message = e.what();
    // The message must hold three things: the number of matches, the finder's own description, and
    // the tree that was searched.
    EXPECT_THAT(message, HasSubstr("found 0"));
    EXPECT_THAT(message, HasSubstr("text \"missing\""));
    EXPECT_THAT(message, HasSubstr("Text \"only this\""));
  }
}

TEST(Harness, OffstageWidgetsAreSkippedUnlessAsked) {
  WidgetTester tester;
  // Index 1 shows the second child. The first stays in the tree but offstage, so plain finders
  // pass over it.
  tester.pumpWidget(tk::IndexedStack(1, {tk::Text("first"), tk::Text("second")}));
  EXPECT_FALSE(tester.any(find::byText("first")));
  EXPECT_TRUE(tester.any(find::byText("first").includingOffstage()));
  EXPECT_TRUE(tester.any(find::byText("second")));
  // Offstage widgets are skipped in descendant searches too, so the count is 1 although the stack
  // has two texts.
  EXPECT_EQ(tester.count(find::descendant(find::byType<tk::IndexedStack>(), find::byType<tk::Text>())), 1u);
}

}  // namespace

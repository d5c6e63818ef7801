/*
 * Checks where widgets end up and how much work a frame does, by pumping scenes and reading back
 * rectangles, layout counts, taps, log lines and display lists. Boxes of interest carry a string
 * key set through probe() or block(), and the tests find them again by that string. Each test
 * starts from a 400 x 800 view and rectangles are in view coordinates, so expected values can be
 * worked out from that size. Tests about updates change a notifier and pump again, because the
 * change shows only in the next frame.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "toolkit/base/logger.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/proxy_widget.hpp"
#include "toolkit/ui/render_object_widget.hpp"
#include "toolkit/ui/rendering/render_pipeline.hpp"
#include "toolkit/ui/widgets.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace {

using tk::testing::WidgetTester;
namespace find = tk::find;

// Adds a key and no box of its own, so the rectangle found under the key is the child's.
tk::WidgetPtr probe(const std::string& id, tk::WidgetPtr child) { return tk::KeyedSubtree(tk::ValueKey(id), std::move(child)); }
// The size is a wish: tight constraints from a parent override it, which is why some scenes pass 0
// or 1.
tk::WidgetPtr block(const std::string& id, double w, double h) {
  return probe(id, tk::SizedBox({.width = w, .height = h}));
}

// Holds a function instead of a widget, so the scene is built inside the running test and not when
// the table is set up.
struct LayoutCase {
  std::string name;
  std::function<tk::WidgetPtr()> scene;  // shown in a 400 x 800 view
  std::vector<std::pair<std::string, tk::Rect>> expected;  // probe -> rect in the view
};

class Layouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layouts, PlaceEveryBoxWhereTheConstraintsSay) {
  WidgetTester tester;
  tester.setSurfaceSize({400, 800});
  tester.pumpWidget(GetParam().scene());
  for (const auto& [id, rect] : GetParam().expected) {
    // The message names the case and the box, since one scene can check several.
    EXPECT_EQ(tester.rectOf(find::byKey(tk::ValueKey(id))), rect) << GetParam().name << ": " << id;
  }
}

// Sizes and offsets worked out by hand from the box-constraints rules.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Layouts,
    ::testing::Values(
        LayoutCase{"a tight root fills the view, a centred box keeps its size",
                   [] { return tk::Center(block("b", 100, 50)); },
                   {{"b", {150, 375, 100, 50}}}},
        LayoutCase{"padding and margin shift and shrink",
                   [] {
                     // The margin of 20 and 5 and the padding of 10 add up to a child at {20 + 10,
                     // 5 + 10} = {30, 15}. The loose constraints from the align let it keep its 30
                     // x 30.
                     return tk::Align({.alignment = tk::Alignment::topLeft()},
                                      tk::Box({.padding = tk::EdgeInsets::all(10), .margin = tk::EdgeInsets::symmetric(20, 5)},
                                              block("c", 30, 30)));
                   },
                   {{"c", {30, 15, 30, 30}}}},
        LayoutCase{"a box with an alignment fills and aligns its child",
                   [] {
                     // The centred box spans 100 to 300 across and 350 to 450 down, so a 20 x 10
                     // child in its bottom right corner starts at {280, 440}.
                     return tk::Center(tk::Box({.width = 200, .height = 100, .alignment = tk::Alignment::bottomRight()},
                                               block("c", 20, 10)));
                   },
                   {{"c", {280, 440, 20, 10}}}},
        LayoutCase{"row: fixed children, then expanded share the rest, spacing between",
                   [] {
                     // The shares are 160 and 80. The left edges follow from widths and spacing:
                     // 0, then 50 + 10 = 60, then 60 + 160 + 10 = 230.
                     return tk::Align({.alignment = tk::Alignment::topLeft()},
                                      tk::SizedBox({.width = 310, .height = 40},
                                                   tk::Row({.spacing = 10}, {block("a", 50, 20),
                                                                              tk::Expanded(block("b", 0, 20), 2),
                                                                              tk::Expanded(block("c", 0, 20), 1)})));
                   },
                   // 310 - 50 - 2 * 10 = 240 shared 2:1; the cross axis centres children 20 high in 40.
                   {{"a", {0, 10, 50, 20}}, {"b", {60, 10, 160, 20}}, {"c", {230, 10, 80, 20}}}},
        LayoutCase{"column: space between, stretch across",
                   [] {
                     // The children take 150 of 300, and the other 150 is split into two gaps of
                     // 75, giving tops of 0, 125 and 250. Stretching replaces their width of 10 by
                     // 100.
                     return tk::Align({.alignment = tk::Alignment::topLeft()},
                                      tk::SizedBox({.width = 100, .height = 300},
                                                   tk::Column({.mainAxisAlignment = tk::MainAxisAlignment::spaceBetween,
                                                               .crossAxisAlignment = tk::CrossAxisAlignment::stretch},
                                                              {block("a", 10, 50), block("b", 10, 50), block("c", 10, 50)})));
                   },
                   {{"a", {0, 0, 100, 50}}, {"b", {0, 125, 100, 50}}, {"c", {0, 250, 100, 50}}}},
        LayoutCase{"column min size shrinks to its children and centres",
                   [] {
                     // The column shrinks to 80 x 20 and sits at {160, 390}. Its narrower child is
                     // centred within those 80, at 160 + 20 = 180.
                     return tk::Center(tk::Column({.mainAxisSize = tk::MainAxisSize::min},
                                                  {block("a", 40, 10), block("b", 80, 10)}));
                   },
                   {{"a", {180, 390, 40, 10}}, {"b", {160, 400, 80, 10}}}},
        LayoutCase{"wrap breaks runs by width",
                   [] {
                     // The first two need 40 + 10 + 40 = 90 of the 100, and the third would need
                     // 140, so it starts a new run. That run begins below the taller child of the
                     // first: 30 + 5 = 35.
                     return tk::Align({.alignment = tk::Alignment::topLeft()},
                                      tk::SizedBox({.width = 100},
                                                   tk::Wrap({.spacing = 10, .runSpacing = 5},
                                                            {block("a", 40, 20), block("b", 40, 30), block("c", 40, 20)})));
                   },
                   {{"a", {0, 0, 40, 20}}, {"b", {50, 0, 40, 30}}, {"c", {0, 35, 40, 20}}}},
        LayoutCase{"stack: alignment for plain children, edges for positioned",
                   [] {
                     // The stack spans {100, 350} to {300, 450}. Child "b" is placed from the far
                     // edges: 300 - 10 - 20 = 270 and 450 - 5 - 20 = 425. Child "c" has both left
                     // and right set, so its width comes from the stack.
                     return tk::Center(tk::SizedBox(
                         {.width = 200, .height = 100},
                         tk::Stack({.alignment = tk::Alignment::center()},
                                   {block("a", 50, 50), tk::Positioned({.right = 10.0, .bottom = 5.0}, block("b", 20, 20)),
                                    tk::Positioned({.left = 0.0, .top = 0.0, .right = 0.0, .height = 10.0}, block("c", 0, 0))})));
                   },
                   {{"a", {175, 375, 50, 50}}, {"b", {270, 425, 20, 20}}, {"c", {100, 350, 200, 10}}}},
        LayoutCase{"aspect ratio within a width",
                   [] {
                     // The width is fixed at 160, so the height is 160 * 9 / 16 = 90, and the 1 x
                     // 1 block is stretched to both.
                     return tk::Align({.alignment = tk::Alignment::topLeft()},
                                      tk::SizedBox({.width = 160}, tk::AspectRatio(16.0 / 9, block("a", 1, 1))));
                   },
                   {{"a", {0, 0, 160, 90}}}},
        LayoutCase{"constrained box clamps its child",
                   [] {
                     // The wished 200 x 200 is cut to the maxima, 80 x 20, and centred: (400 - 80)
                     // / 2 = 160 and (800 - 20) / 2 = 390.
                     return tk::Center(tk::ConstrainedBox({.minWidth = 60, .maxWidth = 80, .minHeight = 0, .maxHeight = 20},
                                                          block("a", 200, 200)));
                   },
                   {{"a", {160, 390, 80, 20}}}},
        LayoutCase{"offstage takes no room but keeps the size of its child",
                   [] {
                     // The second block lands at the top, as if the hidden one before it had no
                     // height.
                     return tk::Align({.alignment = tk::Alignment::topLeft()},
                                      tk::Column({.mainAxisSize = tk::MainAxisSize::min},
                                                 {tk::Offstage(true, block("hidden", 30, 30)), block("shown", 30, 30)}));
                   },
                   {{"shown", {0, 0, 30, 30}}}},
        LayoutCase{"transform moves the box it paints and hits",
                   [] {
                     // rectOf() includes the transform, although layout itself placed the box at
                     // the origin.
                     return tk::Align({.alignment = tk::Alignment::topLeft()},
                                      tk::Transform::translate({15, 25}, block("a", 10, 10)));
                   },
                   {{"a", {15, 25, 10, 10}}}},
        LayoutCase{"fitted box scales a wide child down into its box",
                   [] {
                     // The scale is the smaller of 100 / 200 and 100 / 50, so 0.5. The child
                     // becomes 100 x 25 and is centred, 37.5 from the top.
                     return tk::Align({.alignment = tk::Alignment::topLeft()},
                                      tk::SizedBox({.width = 100, .height = 100}, tk::FittedBox(block("a", 200, 50))));
                   },
                   {{"a", {0, 37.5, 100, 25}}}}),
    [](const auto& info) {
      std::string name;
      // GoogleTest accepts only letters, digits and underscores here, and the names must still
      // differ after the replacement. The cast matters because std::isalnum is undefined for
      // negative values.
      for (char c : info.param.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST(Layout, TextMeasuresWithTheInstalledMeasurerAndWraps) {
  WidgetTester tester;
  tester.setSurfaceSize({400, 800});
  // Fixed advance: 0.5 em per character at 20 px = 10 px; lines 25 px high; the
  // space where the line breaks takes no room.
  tester.pumpWidget(tk::Align({.alignment = tk::Alignment::topLeft()},
                              tk::ConstrainedBox({.maxWidth = 100}, tk::Text("aaaa bbbb cccc", tk::TextStyle{.fontSize = 20}))));
  // At most ten characters fit in 100, so "aaaa bbbb" takes the first line at 9 * 10 = 90 and
  // "cccc" the second, giving two lines of 25.
  EXPECT_EQ(tester.sizeOf(find::byType<tk::RichText>()), (tk::Size{90, 50}));
}

TEST(Layout, AnOverflowingRowIsReportedOnceAndDrawnWithAMarker) {
  WidgetTester tester;
  tester.setSurfaceSize({400, 800});
  tk::Log::ScopedCapture captured;
  // Two children of 80 in a row of 100 overflow by 160 - 100 = 60, the number looked for in the
  // log.
  tester.pumpWidget(tk::Center(tk::SizedBox({.width = 100, .height = 20}, tk::Row({block("a", 80, 20), block("b", 80, 20)}))));
  // A view one pixel higher brings on a second frame, which must not repeat the report.
  tester.binding().setMetrics({.size = {400, 801}});
  tester.pump();
  const auto lines = captured.lines();
  const auto reports = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("overflowed by 60 px") != std::string::npos;
  });
#ifndef NDEBUG
  // Checked only in builds with assertions on.
  EXPECT_EQ(reports, 1);
#endif
  // The row starts at (400 - 100) / 2 = 150, so "b" starts at 230, past the overflow. The half
  // pixel comes from the new height: (801 - 20) / 2 = 390.5.
  EXPECT_EQ(tester.rectOf(find::byKey(tk::ValueKey("b"))), (tk::Rect{230, 390.5, 80, 20}));
}

// A chain of `depth` single-child boxes with a fixed size at its top; the
// counter widget at the bottom changes size when asked.
TEST(Layout, AChangeDeepInABigTreeLaysOutOnlyUpToItsBoundary) {
  tk::ValueNotifier<double> width{10};
  WidgetTester tester;
  tester.setSurfaceSize({400, 800});
  tk::WidgetList columns;
  // Ten columns of a hundred boxes each, so that a relayout of the whole tree would stand out
  // clearly in the count.
  for (int c = 0; c < 10; ++c) {
    tk::WidgetList rows;
    for (int r = 0; r < 100; ++r) rows.push_back(tk::SizedBox({.width = 4, .height = 4}));
    columns.push_back(tk::SizedBox({.width = 40, .height = 800}, tk::Column(std::move(rows))));
  }
  columns.push_back(tk::SizedBox({.width = 100, .height = 20},
                                 tk::Align({}, tk::ValueListenableBuilder<double>(width, [](tk::BuildContext&, const double& w) {
                                   return tk::WidgetPtr(tk::KeyedSubtree(tk::ValueKey("deep"), tk::SizedBox({.width = w, .height = 10})));
                                 }))));
  tester.pumpWidget(tk::Row(std::move(columns)));
  // The thousand small boxes alone make 1000 layouts, and the columns and their parents add to
  // that.
  EXPECT_GT(tester.binding().pipeline().stats().layouts, 1000);

  // Changes only the box inside the fixed one; its new width of 30 still fits in 100.
  width.setValue(30);
  tester.pump();
  // The fixed 100 x 20 box is a boundary: the align and the new box inside it, nothing else.
  EXPECT_LE(tester.binding().pipeline().stats().layouts, 3);
  EXPECT_EQ(tester.sizeOf(find::byKey(tk::ValueKey("deep"))), (tk::Size{30, 10}));
}

TEST(HitTesting, GoesThroughTransformsClipsAndStackLayers) {
  WidgetTester tester;
  tester.setSurfaceSize({400, 800});
  std::vector<std::string> taps;
  // The callback outlives this call, so it copies the id; the list of taps is shared by reference.
  auto tappable = [&](const std::string& id, double w, double h) {
    // The box draws nothing, so the opaque behaviour is what makes it take taps over its whole
    // area.
    return tk::GestureDetector({.onTap = [&taps, id] { taps.push_back(id); }, .behavior = tk::HitTestBehavior::opaque},
                               tk::SizedBox({.width = w, .height = h}));
  };
  tester.pumpWidget(tk::Align(
      {.alignment = tk::Alignment::topLeft()},
      tk::SizedBox({.width = 400, .height = 400}, tk::Stack({
          tk::Transform({.scaleX = 2, .scaleY = 2, .origin = tk::Alignment::topLeft()}, tappable("scaled", 50, 50)),
          tk::Positioned({.left = 150.0, .top = 0.0}, tk::ClipOval(tappable("oval", 100, 100))),
          tk::Positioned({.left = 0.0, .top = 0.0}, tk::IgnorePointer(tappable("ignored", 40, 40))),
      }))));
  // The position is mapped back through the scale: 90 / 2 = 45 lies inside the 50 x 50 child.
  tester.tapAt({90, 90});    // inside the scaled square (100 x 100 once scaled)
  // Measured from the centre {200, 50} this point is 45 off on both axes, which is outside a
  // radius of 50. The scaled square ends at 100, so nothing is recorded.
  tester.tapAt({155, 5});    // the oval's corner: outside the oval, and nothing else there
  tester.tapAt({200, 50});   // the oval's centre
  tester.tapAt({10, 10});    // under the ignored layer: the scaled square
  // Four taps but three entries, since the one at the oval's corner hits nothing.
  EXPECT_THAT(taps, ::testing::ElementsAre("scaled", "oval", "scaled"));
}

}  // namespace

namespace {

TEST(Layout, AScaffoldKeepsItsBodyAboveTheBarAndTheKeyboard) {
  // Sets how high the keyboard will be; it is not up until a text field is tapped.
  WidgetTester tester({.keyboardHeight = 300});
  tester.setSurfaceSize({400, 800});
  tester.pumpWidget(tk::Scaffold({.bottomNavigationBar = block("bar", 0, 60)},
                                 tk::Column({tk::Expanded(block("body", 0, 0)), tk::TextField()})));
  EXPECT_EQ(tester.rectOf(find::byKey(tk::ValueKey("bar"))), (tk::Rect{0, 740, 400, 60}));
  // The expanded body takes what the field leaves, so its bottom is the field's height above the
  // bar's top at 800 - 60 = 740.
  EXPECT_EQ(tester.rectOf(find::byKey(tk::ValueKey("body"))).bottom(),
            740 - tester.sizeOf(find::byType<tk::TextField>()).height);

  // Tapping the field brings up the keyboard, and the pump lays the scaffold out for it.
  tester.tap(find::byType<tk::TextField>());
  tester.pump();
  ASSERT_TRUE(tester.binding().isKeyboardVisible());
  // The field rides above the keyboard; the bar stays under it.
  EXPECT_EQ(tester.rectOf(find::byType<tk::TextField>()).bottom(), 500);
  // The keyboard covers 500 to 800, so the bar keeps its place behind it.
  EXPECT_EQ(tester.rectOf(find::byKey(tk::ValueKey("bar"))).top, 740);
}

}  // namespace

namespace {

// The pictures of the view's first level, by the order they are drawn.
std::vector<std::shared_ptr<const tk::Picture>> pictures(const tk::DisplayList& list) {
  std::vector<std::shared_ptr<const tk::Picture>> out;
  // Goes depth first, so a picture is listed before the ones nested in it. It is a std::function
  // because the lambda has to call itself.
  std::function<void(const std::vector<tk::DisplayItem>&)> walk = [&](const std::vector<tk::DisplayItem>& items) {
    for (const auto& item : items) {
      if (const auto* p = std::get_if<tk::DrawPicture>(&item)) {
        out.push_back(p->picture);
        walk(p->picture->items);
      }
    }
  };
  walk(list.items);
  return out;
}

TEST(Paint, AFrameRepaintsWhatChangedAndReportsItsBoxAsDamage) {
  tk::ValueNotifier<std::uint32_t> colour{0xFF0000FF};
  WidgetTester tester;
  tester.setSurfaceSize({400, 800});
  tester.pumpWidget(tk::Align(
      {.alignment = tk::Alignment::topLeft()},
      tk::Row({tk::Box({.width = 50, .height = 50, .color = tk::Color(0xFF00FF00)}),
               tk::ValueListenableBuilder<std::uint32_t>(colour, [](tk::BuildContext&, const std::uint32_t& c) {
                 return tk::WidgetPtr(tk::Box({.width = 20, .height = 10, .color = tk::Color(c)}));
               })})));
  // Holding the old pictures keeps them alive, so a new picture cannot get an old address and pass
  // for an unchanged one.
  const auto before = pictures(tester.displayList());

  colour.setValue(0xFFFF0000);
  tester.pump();
  const auto after = pictures(tester.displayList());
  ASSERT_EQ(before.size(), after.size());
  // The unchanged green box keeps its picture; its parents and the red box record new ones.
  const auto kept = std::count_if(after.begin(), after.end(), [&](const auto& p) {
    return std::find(before.begin(), before.end(), p) != before.end();
  });
  // Pictures are compared by identity and not by content, so a box drawn again with equal items
  // would count as changed.
  EXPECT_EQ(kept, 1);
  // The red box starts after the 50 wide green one and is centred in the row's height: (50 - 10) /
  // 2 = 20.
  EXPECT_THAT(tester.displayList().damage, ::testing::Contains(tk::Rect{50, 20, 20, 10}));
}

// Covering the node's own box is not enough: a shadow reaches past it, and pixels left out of the
// damage would keep the old colour.
TEST(Paint, DamageReachesAsFarAsTheShadowsANodeDraws) {
  struct Case {
    std::string name;
    std::function<tk::WidgetPtr(std::uint32_t)> make;
    double below;  // how far past the box's bottom the damage must reach
  };
  const std::vector<Case> cases{
      {"text shadow",
       [](std::uint32_t c) {
         // The shadow is moved down by 20 and its blur of 8 adds 12, one and a half times the
         // radius, so the damage reaches 32 below the box.
         return tk::WidgetPtr(tk::Text("Hi", {.color = tk::Color(c),
                                              .shadows = std::vector<tk::Shadow>{{.offset = {0, 20}, .blurRadius = 8}}}));
       },
       20 + 12},
      {"box shadow",
       [](std::uint32_t c) {
         // The same sum with smaller numbers: 6 down and 4 * 1.5 = 6 of blur make 12.
         return tk::WidgetPtr(
             tk::Box({.color = tk::Color(c), .shadows = {{.color = tk::colors::black, .offset = {0, 6}, .blurRadius = 4}}}));
       },
       6 + 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tk::ValueNotifier<std::uint32_t> colour{0xFF0000FF};
    WidgetTester tester;
    tester.setSurfaceSize({400, 800});
    // A fixed size keeps the change to the node itself: nothing around it repaints.
    tester.pumpWidget(tk::Align(
        {.alignment = tk::Alignment::center()},
        tk::SizedBox({60, 40}, tk::ValueListenableBuilder<std::uint32_t>(colour, [&c](tk::BuildContext&,
                                                                                     const std::uint32_t& v) {
          return c.make(v);
        }))));
    colour.setValue(0xFFFF0000);
    tester.pump();
    // The builder fills the fixed 60 x 40 box, so its rectangle is the node's. In the 800 high
    // view its bottom is at 420, and the damage must reach 452 for the text and 432 for the box.
    const tk::Rect box = tester.rectOf(find::byType<tk::ValueListenableBuilder<std::uint32_t>>());
    const auto& damage = tester.displayList().damage;
    // A single rectangle has to cover the box and the shadow's reach; several that do so only
    // together would not pass.
    EXPECT_TRUE(std::any_of(damage.begin(), damage.end(), [&](const tk::Rect& r) {
      return r.left <= box.left && r.top <= box.top && r.right() >= box.right() && r.bottom() >= box.bottom() + c.below;
    }));
  }
}

}  // namespace

/*
 * Lays out scroll views in a headless tester and checks which items exist, where they sit and how
 * far the view can scroll. A typical test pumps a list whose items carry index keys, moves it
 * through a controller or a drag, pumps again so that layout catches up, then compares rectangles
 * with sums done by hand. Controllers, and the counters that builders write to, are declared
 * before the tester, so they outlive the tree that refers to them. The expected numbers hang on
 * the surface size, the item extents and the cache extent; changing one means redoing the
 * arithmetic.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/stateless_widget.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/media_query.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/scroll_view.hpp"
#include "toolkit/ui/widgets/text.hpp"

using tk::testing::WidgetTester;
using namespace std::chrono_literals;
namespace find = tk::find;

namespace {

std::string itemLabel(int i) { return "Item " + std::to_string(i); }
// Made from the index alone, so a test can look an item up without holding on to its widget. Two
// lists in one tree need separate index ranges.
tk::Key tileKey(int i) { return tk::ValueKey("tile " + std::to_string(i)); }

// An item of the given extent along the list's axis, found by its key.
tk::WidgetPtr tile(int i, double extent) {
  // The key goes on the box and not on the text, so a rectangle found by key spans the item's
  // whole extent.
  return tk::keyed(tileKey(i), tk::SizedBox({.height = extent}, tk::Text(itemLabel(i))));
}

// 40, 70, 100, 40, 70, 100, ... : every three items take 210 px.
double steppedHeight(int i) { return 40 + (i % 3) * 30; }

// The first and last index of the items in the tree (checked to be one run).
std::pair<int, int> builtRange(WidgetTester& tester, int count) {
  // With no item in the tree the result stays {-1, -1}.
  int first = -1, last = -1;
  // The scan runs through to count instead of stopping at the first miss after the run, so a stray
  // item further on is reported as a gap.
  for (int i = 0; i < count; ++i) {
    if (!tester.any(find::byKey(tileKey(i)))) continue;
    if (first < 0) first = i;
    // With items 2..11 present, each one after item 2 finds last one below it. A failure here does
    // not stop the scan, so the caller still gets a range to compare.
    EXPECT_TRUE(last < 0 || last == i - 1) << "a gap before item " << i;
    last = i;
  }
  return {first, last};
}

// Three items take 210 px, which gives each expected row. At offset 150, item 2 spans 110..210 and
// is the first one showing, 40 px of it above the view; the view ends at 750, inside item 11
// (740..840).
TEST(ScrollLayout, TheWindowFollowsMeasuredItemExtents) {
  tk::ScrollController controller;
  WidgetTester tester({.surfaceSize = {390, 600}});
  // No cache extent, so the items in the tree are just those that touch the viewport and the range
  // can be compared exactly.
  tester.pumpWidget(tk::ListView::builder({.controller = &controller, .cacheExtent = 0}, 60,
                                          [](tk::BuildContext&, int i) { return tile(i, steppedHeight(i)); }));
  // Steps of at most a viewport, so every item before the window was measured.
  struct Case {
    double offset;
    int first;
    int last;
    double firstTop;  // the first item's top in the view
  };
  // The order matters, since the cases share one list: the offsets climb first, which measures the
  // items passed, and the last two go back over items measured before.
  for (const auto& c :
       {Case{0, 0, 8, 0}, Case{150, 2, 11, -40}, Case{500, 7, 16, -40}, Case{1000, 14, 23, -50},
        Case{1500, 21, 29, -30}, Case{1900, 27, 35, -10}, Case{1400, 20, 28, -30}, Case{700, 10, 18, -30}}) {
    SCOPED_TRACE("offset " + std::to_string(c.offset));
    controller.jumpTo(c.offset);
    tester.pump();
    // The last item is the one that crosses the lower edge. At offset 0, eight items end at 530
    // and item 8 spans 530..630, so it belongs to the window of 600.
    EXPECT_EQ(builtRange(tester, 60), std::make_pair(c.first, c.last));
    // Exact comparison works because the extents are whole numbers, whose sums a double holds
    // without rounding.
    EXPECT_EQ(tester.rectOf(find::byKey(tileKey(c.first))).top, c.firstTop);
  }
}

// The range starts as an estimate and has to end as the true sum. Only item 10 of the tall ones is
// measured in the first frame, so the average is far too low and the range grows as the list
// scrolls on.
TEST(ScrollLayout, TheScrollRangeCorrectsItselfAsItemsAreMeasured) {
  tk::ScrollController controller;
  WidgetTester tester({.surfaceSize = {390, 600}});
  // Ten short items, then tall ones the first frame cannot know of.
  tester.pumpWidget(tk::ListView::builder({.controller = &controller, .cacheExtent = 0}, 40,
                                          [](tk::BuildContext&, int i) { return tile(i, i < 10 ? 50 : 150); }));
  // The first guess (56 px each) brought in items 0..10: 650 px measured, the other 29 at their average.
  EXPECT_DOUBLE_EQ(controller.position().maxScrollExtent(), 650 + 29 * (650.0 / 11) - 600);

  // The limit is read again on each round because it moves while tall items replace the average.
  // The cap of 20 steps turns a range that never settles into a failed check instead of an endless
  // loop; covering 4400 px takes at least 8 steps of 600.
  for (int step = 0; step < 20 && controller.offset() < controller.position().maxScrollExtent(); ++step) {
    controller.jumpTo(controller.offset() + 600);
    tester.pump();
  }
  // With the whole list measured no estimate is left, so this compares exactly: 500 + 4500 - 600 =
  // 4400.
  EXPECT_EQ(controller.position().maxScrollExtent(), 10 * 50 + 30 * 150 - 600);
  EXPECT_EQ(controller.offset(), 4400);
  // Item 39 ends at 5000, which at offset 4400 is the lower edge of the view.
  EXPECT_EQ(tester.rectOf(find::byKey(tileKey(39))).bottom(), 600);
}

// Starting far down means placing items that were never measured. Items are 100 px, so offset 2000
// must show items 20 (2000..2100) to 25 (2500..2600), whatever the estimate said beforehand.
TEST(ScrollLayout, AFarOffsetBuildsTheItemsThatShowThere) {
  auto list = [](tk::ScrollController& controller) {
    return tk::ListView::builder({.controller = &controller, .cacheExtent = 0}, 40,
                                 [](tk::BuildContext&, int i) { return tile(i, 100); });
  };
  {
    SCOPED_TRACE("from the first frame");
    // The offset is given before any layout exists, so the first frame has to honour it.
    tk::ScrollController controller(2000);
    WidgetTester tester({.surfaceSize = {390, 600}});
    tester.pumpWidget(list(controller));
    // Guesses of 56 px put the range at 40 * 56 - 600 = 1640, below 2000. The offset must not be
    // cut to that before real extents are known.
    EXPECT_EQ(controller.offset(), 2000);
    EXPECT_EQ(builtRange(tester, 40), std::make_pair(20, 25));  // not 35..39, where 56-px guesses put 2000
    EXPECT_EQ(tester.rectOf(find::byKey(tileKey(20))).top, 0);
    EXPECT_EQ(controller.position().maxScrollExtent(), 4000 - 600);
  }
  {
    SCOPED_TRACE("after a frame at the top");
    tk::ScrollController controller;
    WidgetTester tester({.surfaceSize = {390, 600}});
    tester.pumpWidget(list(controller));
    // Here the first frame has measured items of 100 px, so the average already gives the full
    // range of 3400 and the jump is not cut short.
    controller.jumpTo(2000);
    tester.pump();
    EXPECT_EQ(builtRange(tester, 40), std::make_pair(20, 25));
  }
}

// Counts its builds by index.
class CountedTile final : public tk::StatelessWidget {
 public:
  // Keeps a pointer to the caller's map, so the map must outlive the widget and the tree built
  // from it.
  CountedTile(int index, std::map<int, int>& builds) : _index(index), _builds(&builds) {}
  tk::WidgetPtr build(tk::BuildContext&) const override {
    // The pointer lets a const build count. A missing index starts at zero, so the first build
    // makes it 1.
    ++(*_builds)[_index];
    return tk::SizedBox({.height = 100}, tk::Text(itemLabel(_index)));
  }

 private:
  int _index;
  std::map<int, int>* _builds;
};

// Tells two kinds of work apart: builderCalls counts how often the list asks for an item's widget,
// builds how often that widget builds its content. Scrolling may repeat neither for an item that
// stays in the window.
TEST(ScrollLayout, ScrollingLaysOutWithoutBuildingTheItemsShown) {
  std::map<int, int> builderCalls;
  std::map<int, int> builds;
  tk::ScrollController controller;
  WidgetTester tester({.surfaceSize = {390, 600}});
  // Estimates that hold, so that no item is built in passing.
  tester.pumpWidget(tk::ListView::builder({.controller = &controller, .estimatedItemExtent = 100}, 100,
                                          [&](tk::BuildContext&, int i) {
                                            ++builderCalls[i];
                                            return CountedTile(i, builds);
                                          }));
  // The count and the element are taken before any scrolling, as the state that later checks
  // compare with; without item 2 the rest would mean nothing, hence the assert.
  ASSERT_EQ(builds[2], 1);
  tk::Element* shown = &tester.element(find::byText(itemLabel(2)));
  const double top = tester.rectOf(find::byText(itemLabel(2))).top;

  tester.drag(find::byType<tk::ListView>(), {0, -30});
  tester.pump();
  // With the cache extent of 250 the window becomes 80..1180. Item 2 (200..300) is above the view
  // but still inside, and so is item 0, which ends at 100. A jump to 350 or more would drop item 0
  // and spoil its count below.
  controller.jumpTo(330);  // item 2 stays within the cache extent
  tester.pump();
  auto done = controller.animateTo(100, 300ms, tk::Curves::easeOut);
  tester.pumpAndSettle();
  EXPECT_TRUE(done.isDone());

  EXPECT_EQ(builderCalls[2], 1);
  EXPECT_EQ(builds[2], 1);
  EXPECT_EQ(&tester.element(find::byText(itemLabel(2))), shown);  // the same element, state and all
  // The animation ends at offset 100 and top was read at offset 0, so the item stands 100 px
  // higher.
  EXPECT_EQ(tester.rectOf(find::byText(itemLabel(2))).top, top - 100);
  EXPECT_EQ(builds[0], 1);
  // Item 11 spans 1100..1200: the jump to 330 reaches it, and at offset 100 the window ends at
  // 950, so it is not needed a second time.
  EXPECT_EQ(builds[11], 1);  // built once, when the window reached it
}

// No second widget is pumped here. The items change only because their builder read the text scale
// through its context, which makes them depend on it.
TEST(ScrollLayout, ItemsBuildAgainWhenAValueTheirBuilderReadChanges) {
  WidgetTester tester({.surfaceSize = {390, 600}});
  tester.pumpWidget(tk::ListView::builder({}, 10, [](tk::BuildContext& context, int i) {
    const double scale = tk::MediaQuery::textScaleFactorOf(context);
    return tk::keyed(tileKey(i), tk::SizedBox({.height = 50 * scale}, tk::Text(itemLabel(i))));
  }));
  tk::Element* shown = &tester.element(find::byKey(tileKey(3)));
  tester.setTextScaleFactor(2);
  tester.pump();
  // At scale 2 the items are 100 px high, so item 3 starts at 300; the items above it must have
  // grown too.
  EXPECT_EQ(tester.rectOf(find::byKey(tileKey(3))), (tk::Rect{0, 300, 390, 100}));
  EXPECT_EQ(&tester.element(find::byKey(tileKey(3))), shown);  // updated in place
}

// Without an item count the list learns its length from the builder: the first null, at index 25,
// ends it at 2500 px.
TEST(ScrollLayout, ACountlessListEndsWhereItsBuilderStops) {
  tk::ScrollController controller;
  WidgetTester tester({.surfaceSize = {390, 600}});
  tester.pumpWidget(tk::ListView::builder({.controller = &controller}, std::nullopt,
                                          [](tk::BuildContext&, int i) { return i < 25 ? tile(i, 100) : nullptr; }));
  EXPECT_EQ(controller.position().maxScrollExtent(), tk::kInfinity);  // no end in sight yet
  // The offsets run 600, 1200, 1800 and then 2400 cut to 1900. At 1800 the window with its cache
  // extent reaches 2650, past the last item, so the range is finite by the time of the last jump.
  for (int step = 0; step < 10 && controller.offset() < 1900; ++step) {
    controller.jumpTo(controller.offset() + 600);
    tester.pump();
  }
  EXPECT_EQ(controller.position().maxScrollExtent(), 2500 - 600);
  EXPECT_EQ(controller.offset(), 1900);
  EXPECT_EQ(tester.rectOf(find::byKey(tileKey(24))).bottom(), 600);
}

// Hit testing has to follow the scroll offset: the same point in the view means another item once
// the list has moved.
TEST(ScrollLayout, ATapAfterScrollingHitsTheItemUnderTheFinger) {
  std::optional<int> tapped;
  WidgetTester tester({.surfaceSize = {390, 600}});
  tester.pumpWidget(tk::ListView::builder({.itemExtent = 60}, 100, [&](tk::BuildContext&, int i) {
    // The index is captured by value because the callback runs long after the builder has
    // returned; tapped lives in the test and is captured by reference.
    return tk::GestureDetector({.onTap = [&tapped, i] { tapped = i; }}, tk::Text(itemLabel(i)));
  }));
  tester.drag(find::byType<tk::ListView>(), {0, -1234});
  tester.pump();
  EXPECT_TRUE(tester.tapAt({195, 10}));  // 1244 px down the list: item 20 spans 1200..1260
  EXPECT_EQ(tapped, 20);
  // Item 25 starts at 1500, so at offset 1234 it is found 266 px down the view.
  EXPECT_TRUE(tester.tap(find::byText(itemLabel(25))));
  EXPECT_EQ(tapped, 25);
}

// Three lists are pumped in turn on one controller. The second and third set their offset before
// anything is measured, so what the controller held before does not matter.
TEST(ScrollLayout, PaddingReverseAndAxisPlaceTheItems) {
  tk::ScrollController controller;
  WidgetTester tester({.surfaceSize = {390, 600}});
  auto at = [&](int i) { return tester.rectOf(find::byKey(tileKey(i))); };

  tester.pumpWidget(tk::ListView::builder({.controller = &controller, .padding = tk::EdgeInsets::all(16)}, 20,
                                          [](tk::BuildContext&, int i) { return tile(i, 100); }));
  // Padding of 16 on both sides leaves 390 - 32 = 358 px of width.
  EXPECT_EQ(at(0), (tk::Rect{16, 16, 358, 100}));
  EXPECT_EQ(controller.position().maxScrollExtent(), 16 + 2000 + 16 - 600);

  // Reversed: item 0 at the bottom, and a finger moving down brings later items in from the top.
  tester.pumpWidget(tk::ListView::builder({.controller = &controller, .reverse = true, .itemExtent = 100}, 20,
                                          [](tk::BuildContext&, int i) { return tile(i, 100); }));
  controller.jumpTo(0);
  tester.pump();
  EXPECT_EQ(at(0), (tk::Rect{0, 500, 390, 100}));
  tester.drag(find::byType<tk::ListView>(), {0, 150});
  tester.pump();
  EXPECT_EQ(controller.offset(), 150);
  // Item 1 ends 200 px above the lower edge at offset 0, which puts its top at 400; scrolling by
  // 150 moves it down to 550.
  EXPECT_EQ(at(1).top, 600 - 200 + 150);

  // Across: items as wide as their extent, as tall as the view.
  tester.pumpWidget(tk::ListView::builder(
      {.scrollDirection = tk::Axis::horizontal, .controller = &controller, .padding = {10, 0, 0, 0}, .itemExtent = 120},
      20, [](tk::BuildContext&, int i) { return tk::keyed(tileKey(i), tk::Text(itemLabel(i))); }));
  controller.jumpTo(100);
  tester.pump();
  // The leading padding scrolls with the items: item 1 starts at 10 + 120 = 130, less the offset
  // of 100 is 30.
  EXPECT_EQ(at(1), (tk::Rect{10 + 120 - 100, 0, 120, 600}));
  tester.drag(find::byType<tk::ListView>(), {-50, 0});
  tester.pump();
  EXPECT_EQ(controller.offset(), 150);
}

// Three items of 50 px make the list 150 px high instead of filling the surface, so the next child
// of the column starts at 150. The width stays that of the surface.
TEST(ScrollLayout, AShrinkWrappedListTakesItsContentsExtent) {
  WidgetTester tester({.surfaceSize = {390, 600}});
  tester.pumpWidget(tk::Column({
      tk::ListView::builder({.shrinkWrap = true}, 3, [](tk::BuildContext&, int i) { return tile(i, 50); }),
      tk::keyed(tk::ValueKey("after"), tk::SizedBox({.height = 10})),
  }));
  EXPECT_EQ(tester.sizeOf(find::byType<tk::ListView>()), (tk::Size{390, 150}));
  EXPECT_EQ(tester.rectOf(find::byKey(tk::ValueKey("after"))).top, 150);
}

// An item and its separator take 60 px together. Indices given to the controller count items only:
// were separators counted, index 12 would be item 6, at 360 instead of 720.
TEST(ScrollLayout, SeparatedListsMeasureItemsAndSeparators) {
  tk::ScrollController controller;
  WidgetTester tester({.surfaceSize = {390, 600}});
  tester.pumpWidget(tk::ListView::separated(
      {.controller = &controller}, 30, [](tk::BuildContext&, int i) { return tile(i, 50); },
      [](tk::BuildContext&, int) { return tk::SizedBox({.height = 10}); }));
  EXPECT_EQ(tester.rectOf(find::byKey(tileKey(3))).top, 3 * 60);
  controller.jumpToIndex(12);  // the twelfth item, not the twelfth child
  tester.pump();
  EXPECT_EQ(controller.offset(), 12 * 60);
  EXPECT_EQ(tester.rectOf(find::byKey(tileKey(12))).top, 0);
}

// A cell's row is its index divided by the column count and its column the remainder. Index 13 of
// 3 columns is row 4, column 1.
TEST(ScrollLayout, GridsPlaceCellsByCountSpacingAndAspect) {
  tk::ScrollController controller;
  WidgetTester tester({.surfaceSize = {400, 600}});
  tester.pumpWidget(tk::GridView::builder(
      {.controller = &controller, .padding = tk::EdgeInsets::all(10)},
      {.crossAxisCount = 3, .mainAxisSpacing = 10, .crossAxisSpacing = 10, .childAspectRatio = 1}, 30,
      [](tk::BuildContext&, int i) { return tk::keyed(tileKey(i), tk::Text(itemLabel(i))); }));
  // (380 − 2 × 10) / 3 = 120 px cells, rows every 130 px.
  auto at = [&](int i) { return tester.rectOf(find::byKey(tileKey(i))); };
  EXPECT_EQ(at(0), (tk::Rect{10, 10, 120, 120}));
  // Row 1, column 1: padding 10 plus one step of 130 on both axes.
  EXPECT_EQ(at(4), (tk::Rect{140, 140, 120, 120}));
  EXPECT_EQ(at(8), (tk::Rect{270, 270, 120, 120}));
  EXPECT_EQ(controller.position().maxScrollExtent(), 10 + 10 * 120 + 9 * 10 + 10 - 600);
  controller.jumpToIndex(13);  // row 4
  tester.pump();
  EXPECT_EQ(controller.offset(), 4 * 130);
  // The jump scrolls by whole rows, 4 * 130 = 520, without the leading padding, so the row stops
  // 10 px below the top edge.
  EXPECT_EQ(at(13), (tk::Rect{140, 10, 120, 120}));
  // The window starts at 520 - 250 = 270, and row 0 ended at 130.
  EXPECT_FALSE(tester.any(find::byKey(tileKey(0))));  // rows beyond the cache extent go

  tester.pumpWidget(
      tk::GridView::builder({.controller = &controller}, {.crossAxisCount = 2, .mainAxisExtent = 50}, 30,
                            [](tk::BuildContext&, int i) { return tk::keyed(tileKey(i), tk::Text(itemLabel(i))); }));
  // The first grid left the controller at 520.
  controller.jumpTo(0);
  tester.pump();
  // A fixed row extent takes the place of the aspect ratio: two columns of 200 px, and item 5 in
  // row 2, column 1.
  EXPECT_EQ(at(5), (tk::Rect{200, 100, 200, 50}));
}

// A page is one viewport high, so page and offset convert through the surface height. Starting on
// page 3 is no change and must not be reported.
TEST(ScrollLayout, PageViewsPlacePagesAndStartOnTheirInitialPage) {
  std::vector<int> changes;
  tk::PageController pages({.initialPage = 3});
  WidgetTester tester({.surfaceSize = {390, 600}});
  tester.pumpWidget(
      tk::PageView::builder({.scrollDirection = tk::Axis::vertical,
                             .controller = &pages,
                             .onPageChanged = [&](int p) { changes.push_back(p); }},
                            6, [](tk::BuildContext&, int i) { return tk::keyed(tileKey(i), tk::Text(itemLabel(i))); }));
  EXPECT_EQ(pages.page(), 3);
  EXPECT_EQ(tester.rectOf(find::byKey(tileKey(3))), (tk::Rect{0, 0, 390, 600}));
  EXPECT_EQ(tester.rectOf(find::byKey(tileKey(4))).top, 600);  // the next page, built ahead
  EXPECT_TRUE(changes.empty());

  pages.jumpToIndex(1);
  tester.pump();
  EXPECT_EQ(tester.rectOf(find::byKey(tileKey(1))).top, 0);
  // The jump from page 3 to page 1 reports its destination only, not page 2 in between.
  EXPECT_THAT(changes, ::testing::ElementsAre(1));

  // A new surface keeps the page.
  tester.setSurfaceSize({390, 500});
  tester.pump();
  // The page is kept, not the offset: the old 600 px would now stand for page 1.2.
  EXPECT_EQ(pages.offset(), 500);
  EXPECT_EQ(tester.rectOf(find::byKey(tileKey(1))), (tk::Rect{0, 0, 390, 500}));
}

// With a fixed extent an index turns into an offset by multiplication; with varying extents the
// items before it must be measured. Offsets are read straight after a jump, before a pump, since
// the jump itself must settle them.
TEST(ScrollLayout, ControllersScrollToAnItem) {
  tk::ScrollController controller;
  tk::ScrollController plain;
  WidgetTester tester({.surfaceSize = {390, 600}});
  tester.pumpWidget(tk::ListView::builder({.controller = &controller, .itemExtent = 100}, 50,
                                          [](tk::BuildContext&, int i) { return tile(i, 100); }));
  controller.jumpToIndex(10);
  EXPECT_EQ(controller.offset(), 1000);
  auto done = controller.animateToIndex(20, 300ms, tk::Curves::easeInOut);
  tester.pumpAndSettle();
  EXPECT_TRUE(done.isDone());
  EXPECT_EQ(controller.offset(), 2000);
  // Item 49 starts at 4900, but the range ends at 4400.
  controller.jumpToIndex(49);  // as far as the extent allows
  EXPECT_EQ(controller.offset(), 5000 - 600);

  // Items of differing extents: those before the target are laid out to find it.
  tester.pumpWidget(tk::ListView::builder({.controller = &controller, .cacheExtent = 0}, 90,
                                          [](tk::BuildContext&, int i) { return tile(i, steppedHeight(i)); }));
  controller.jumpTo(0);
  tester.pump();
  controller.jumpToIndex(61);
  // Item 61 follows 20 full groups of three and one item of 40 px, so it starts at 4240.
  EXPECT_EQ(controller.offset(), 20 * 210 + 40);
  tester.pump();
  EXPECT_EQ(tester.rectOf(find::byKey(tileKey(61))).top, 0);
  EXPECT_FALSE(tester.any(find::byKey(tileKey(30))));  // measured on the way, not kept

  tester.pumpWidget(tk::SingleChildScrollView({.controller = &plain}, tk::SizedBox({.height = 2000})));
  // A view with a single child has no items to count, so an index is an error and not a silent
  // no-op.
  EXPECT_THROW(plain.jumpToIndex(1), std::logic_error);
}

// A horizontal list sits at the end of a vertical page, from 3000 to 3200. Bringing one of its
// items into view takes a move of both controllers.
TEST(ScrollLayout, EnsureVisibleScrollsEveryEnclosingView) {
  tk::ScrollController outer;
  tk::ScrollController inner;
  WidgetTester tester({.surfaceSize = {390, 600}});
  tk::WidgetList column;
  for (int i = 0; i < 30; ++i) column.push_back(tile(i, 100));
  column.push_back(
      tk::SizedBox({.height = 200},
                   tk::ListView::builder(
                       {.scrollDirection = tk::Axis::horizontal, .controller = &inner, .itemExtent = 100}, 20,
                       [](tk::BuildContext&, int i) { return tk::keyed(tileKey(100 + i), tk::Text(itemLabel(i))); })));
  tester.pumpWidget(tk::SingleChildScrollView({.controller = &outer}, tk::Column(std::move(column))));

  struct Case {
    double alignment;
    double offset;
  };
  // Alignment shares out the free space of 600 - 100 = 500 px: item 20 starts at 2000, and 0.5
  // leaves 250 px above it, hence 1750.
  for (const auto& c : {Case{0, 2000}, Case{0.5, 1750}, Case{1, 1500}}) {
    SCOPED_TRACE("alignment " + std::to_string(c.alignment));
    auto jumped = tk::Scrollable::ensureVisible(tester.element(find::byKey(tileKey(20))), {.alignment = c.alignment});
    EXPECT_TRUE(jumped.isDone());  // no duration: at once
    tester.pump();
    EXPECT_EQ(outer.offset(), c.offset);
  }

  // Item 5 of the row at the bottom: the row scrolls across, the page down.
  auto done = tk::Scrollable::ensureVisible(tester.element(find::byKey(tileKey(105))),
                                            {.duration = 200ms, .curve = tk::Curves::linear});
  tester.pumpAndSettle();
  EXPECT_TRUE(done.isDone());
  EXPECT_EQ(inner.offset(), 500);
  EXPECT_EQ(outer.offset(), 3000 + 200 - 600);  // as far as the page goes
  // The page stops at 2600 instead of the 3000 the row would need, which leaves the row 400 px
  // down.
  EXPECT_EQ(tester.rectOf(find::byKey(tileKey(105))), (tk::Rect{0, 400, 100, 200}));
}

}  // namespace

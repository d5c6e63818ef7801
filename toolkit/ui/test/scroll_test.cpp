/*
 * Drives lists, grids, pages and pull-to-refresh by controller and by finger, and checks offsets,
 * what gets built and what listeners hear. Most lists have a fixed item extent, so expected
 * positions are plain multiples. Jumps and drags change the offset at once, while the tree and its
 * rectangles follow on the next pump; animations advance only as the tester pumps time.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/async/completer.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/notification.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/scroll_view.hpp"
#include "toolkit/ui/widgets/text.hpp"

using ::testing::ElementsAre;
using tk::testing::WidgetTester;
using namespace std::chrono_literals;
namespace find = tk::find;

namespace {

tk::WidgetPtr numbered(tk::BuildContext&, int i) { return tk::Text("Item " + std::to_string(i)); }

// The range comes from the first layout, so the controller has no client until a list is pumped.
// Jumps are cut to 0..1200 at both ends.
TEST(Scrolling, ControllerJumpsWithinTheExtentAndAnimatesToItsTarget) {
  tk::ScrollController controller;
  WidgetTester tester({.surfaceSize = {390, 800}});
  EXPECT_FALSE(controller.hasClients());
  tester.pumpWidget(tk::ListView::builder({.controller = &controller, .itemExtent = 100}, 20, numbered));
  ASSERT_TRUE(controller.hasClients());
  EXPECT_EQ(controller.position().maxScrollExtent(), 2000 - 800);

  controller.jumpTo(5000);
  EXPECT_EQ(controller.offset(), 1200);
  controller.jumpTo(-10);
  EXPECT_EQ(controller.offset(), 0);

  auto done = controller.animateTo(600, 300ms, tk::Curves::easeOut);
  // Two pumps of 150 ms make up the 300 ms of the animation, so the first check falls exactly
  // half-way in time.
  tester.pump(150ms);
  EXPECT_GT(controller.offset(), 300);  // ease-out: past half-way at half-time
  EXPECT_FALSE(done.isDone());
  tester.pump(150ms);
  EXPECT_EQ(controller.offset(), 600);
  EXPECT_TRUE(done.isDone());
}

TEST(Scrolling, LazyListsBuildWhatIsNearTheViewport) {
  tk::ScrollController controller;
  WidgetTester tester({.surfaceSize = {390, 800}});
  tester.pumpWidget(tk::ListView::builder({.controller = &controller, .itemExtent = 100}, 1000, numbered));
  EXPECT_TRUE(tester.any(find::byText("Item 0")));
  // At offset 0 the window ends at 800 + 250 = 1050, and item 10 spans 1000..1100.
  EXPECT_TRUE(tester.any(find::byText("Item 10")));  // within the cache extent
  EXPECT_FALSE(tester.any(find::byText("Item 20")));

  tester.drag(find::byType<tk::ListView>(), {0, -1000});
  tester.pump();
  EXPECT_EQ(controller.offset(), 1000);
  // The window is 750..2050: the cache extent (250) on both sides of the viewport.
  EXPECT_FALSE(tester.any(find::byText("Item 6")));
  // Items 7 (700..800) and 20 (2000..2100) straddle the two edges of the window and are kept. Item
  // 6 ends at 700 and item 21 starts at 2100, so both are out.
  EXPECT_TRUE(tester.any(find::byText("Item 7")));
  EXPECT_TRUE(tester.any(find::byText("Item 20")));
  EXPECT_FALSE(tester.any(find::byText("Item 21")));
}

// A move is told as start, update and end, in that order, whether code or a finger caused it; only
// the end says which. No pump is needed before the check, as the notifications come during the
// move.
TEST(Scrolling, NotificationsTellAncestorsOfEachMove) {
  std::vector<std::string> seen;
  tk::ScrollController controller;
  WidgetTester tester;
  tester.pumpWidget(tk::NotificationListener<tk::ScrollNotification>(
      [&](const tk::ScrollNotification& n) {
        if (dynamic_cast<const tk::ScrollStartNotification*>(&n)) seen.push_back("start");
        if (auto* u = dynamic_cast<const tk::ScrollUpdateNotification*>(&n)) {
          // The cast drops the decimals that to_string would print for a double.
          seen.push_back("update " + std::to_string(static_cast<int>(u->scrollDelta)));
        }
        if (dynamic_cast<const tk::ScrollEndNotification*>(&n)) seen.push_back(n.byUser ? "end by user" : "end");
        return false;
      },
      tk::ListView::builder({.controller = &controller, .itemExtent = 50}, 100, numbered)));
  controller.jumpTo(120);
  // A finger going up by 30 scrolls forward, so the delta is positive.
  tester.drag(find::byType<tk::ListView>(), {0, -30});
  EXPECT_THAT(seen, ElementsAre("start", "update 120", "end", "start", "update 30", "end by user"));
}

// The vertical padding of 20 counts towards the range, at both ends: 2040 - 844 = 1196. It also
// shifts the child, which starts at 20 before scrolling.
TEST(Scrolling, ExtentsComeFromLayout) {
  tk::ScrollController controller;
  WidgetTester tester({.surfaceSize = {390, 844}});
  tester.pumpWidget(tk::SingleChildScrollView(
      {.controller = &controller, .padding = tk::EdgeInsets::symmetric(0, 20)},
      tk::keyed(tk::ValueKey("page"), tk::SizedBox({.height = 2000}))));
  EXPECT_EQ(controller.position().viewportDimension(), 844);
  EXPECT_EQ(controller.position().maxScrollExtent(), 20 + 2000 + 20 - 844);
  controller.jumpTo(5000);
  EXPECT_EQ(controller.offset(), 1196);
  tester.pump();
  EXPECT_EQ(tester.rectOf(find::byKey(tk::ValueKey("page"))), (tk::Rect{0, 20 - 1196, 390, 2000}));

  // Content that fits does not scroll.
  tester.pumpWidget(tk::SingleChildScrollView({.controller = &controller}, tk::SizedBox({.height = 300})));
  EXPECT_EQ(controller.position().maxScrollExtent(), 0);
  // The controller still held 1196 from the taller page; laying out content that fits brings it
  // back to 0 without a jump.
  EXPECT_EQ(controller.offset(), 0);
}

// The test holds the completer, so the refresh lasts until it says so. That allows a look at the
// state in between.
TEST(Scrolling, PullToRefreshAwaitsItsFuture) {
  int calls = 0;
  WidgetTester tester;
  tk::Completer<void> refresh;
  tester.pumpWidget(tk::RefreshIndicator({.onRefresh =
                                              [&] {
                                                ++calls;
                                                return refresh.future();
                                              }},
                                         tk::ListView::builder({.itemExtent = 50}, 50, numbered)));
  // The pull that triggers a refresh lies somewhere between 60 and 150 px; this one must only
  // spring back.
  tester.drag(find::byType<tk::ListView>(), {0, 60});  // not far enough
  tester.pump();
  EXPECT_EQ(calls, 0);

  tester.drag(find::byType<tk::ListView>(), {0, 150});
  tester.pump();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(tester.renderNode(find::byType<tk::RefreshIndicator>()).props["refreshing"], true);
  tester.drag(find::byType<tk::ListView>(), {0, 150});  // no second refresh meanwhile
  EXPECT_EQ(calls, 1);

  // Completing the future ends the refresh, and the pump lets the indicator show it.
  refresh.complete();
  tester.pump();
  EXPECT_EQ(tester.renderNode(find::byType<tk::RefreshIndicator>()).props["refreshing"], false);
}

// Pages take 0.8 of 400 = 320 px, centred with (400 - 320) / 2 = 40 px on either side. Offsets
// count in pages of 320, not in viewports.
TEST(Scrolling, PageViewSnapsToPagesAndReportsPageChanges) {
  tk::PageController pages({.viewportFraction = 0.8});
  std::vector<int> changes;
  WidgetTester tester({.surfaceSize = {400, 800}});
  tester.pumpWidget(tk::PageView::builder({.controller = &pages, .onPageChanged = [&](int p) { changes.push_back(p); }},
                                          5, numbered));
  EXPECT_EQ(pages.page(), 0);
  // Pages of 320 px, the current one centred: the neighbour peeks in.
  EXPECT_EQ(tester.rectOf(find::byText("Item 0")), (tk::Rect{40, 0, 320, 800}));
  EXPECT_EQ(tester.rectOf(find::byText("Item 1")), (tk::Rect{360, 0, 320, 800}));

  // Half a page is 160 px, so a slow drag of 100 falls back to page 0 and reports no change.
  tester.drag(find::byType<tk::PageView>(), {-100, 0});  // less than half a page (320)
  tester.pumpAndSettle();
  EXPECT_EQ(pages.page(), 0);

  // The same distance as before; only the speed makes the difference.
  tester.fling(find::byType<tk::PageView>(), {-100, 0}, 1000);  // a quick swipe turns it
  tester.pumpAndSettle();
  EXPECT_EQ(pages.page(), 1);
  EXPECT_EQ(pages.offset(), 320);
  EXPECT_EQ(tester.rectOf(find::byText("Item 1")).left, 40);

  auto done = pages.animateToPage(3, 300ms, tk::Curves::easeInOut);
  tester.pumpAndSettle();
  EXPECT_TRUE(done.isDone());
  EXPECT_EQ(pages.page(), 3);
  // The animation from page 1 to 3 passes page 2 and reports it on the way. The drag that fell
  // back left no entry.
  EXPECT_THAT(changes, ElementsAre(1, 2, 3));
}

// Four columns in 400 px give rows of 100 px. The window ends at 1050: item 40 is in row 10
// (1000..1100), item 60 in row 15, which starts at 1500.
TEST(Scrolling, GridsBuildRowsNearTheViewport) {
  WidgetTester tester({.surfaceSize = {400, 800}});
  tester.pumpWidget(tk::GridView::builder({}, {.crossAxisCount = 4, .childAspectRatio = 1}, 400, numbered));
  EXPECT_TRUE(tester.any(find::byText("Item 40")));   // row 10 (100 px rows) within the cache
  EXPECT_FALSE(tester.any(find::byText("Item 60")));
  EXPECT_EQ(tester.renderNode(find::byType<tk::GridView>()).props["crossAxisCount"], 4);
}

}  // namespace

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
  EXPECT_TRUE(tester.any(find::byText("Item 10")));  // within the cache extent
  EXPECT_FALSE(tester.any(find::byText("Item 20")));

  tester.drag(find::byType<tk::ListView>(), {0, -1000});
  tester.pump();
  EXPECT_EQ(controller.offset(), 1000);
  EXPECT_FALSE(tester.any(find::byText("Item 0")));
  EXPECT_TRUE(tester.any(find::byText("Item 15")));
  EXPECT_EQ(tester.renderNode(find::byType<tk::ListView>()).props["firstIndex"], 7);
}

TEST(Scrolling, NotificationsTellAncestorsOfEachMove) {
  std::vector<std::string> seen;
  tk::ScrollController controller;
  WidgetTester tester;
  tester.pumpWidget(tk::NotificationListener<tk::ScrollNotification>(
      [&](const tk::ScrollNotification& n) {
        if (dynamic_cast<const tk::ScrollStartNotification*>(&n)) seen.push_back("start");
        if (auto* u = dynamic_cast<const tk::ScrollUpdateNotification*>(&n)) {
          seen.push_back("update " + std::to_string(static_cast<int>(u->scrollDelta)));
        }
        if (dynamic_cast<const tk::ScrollEndNotification*>(&n)) seen.push_back(n.byUser ? "end by user" : "end");
        return false;
      },
      tk::ListView::builder({.controller = &controller, .itemExtent = 50}, 100, numbered)));
  controller.jumpTo(120);
  tester.drag(find::byType<tk::ListView>(), {0, -30});
  EXPECT_THAT(seen, ElementsAre("start", "update 120", "end", "start", "update 30", "end by user"));
}

TEST(Scrolling, TheHarnessSuppliesMeasuredExtents) {
  tk::ScrollController controller;
  WidgetTester tester({.surfaceSize = {390, 844}});
  tester.pumpWidget(tk::SingleChildScrollView({.controller = &controller}, tk::Text("long page")));
  controller.jumpTo(100);
  EXPECT_EQ(controller.offset(), 0);  // nothing measured: the content fits
  tester.setScrollMetrics(find::byType<tk::SingleChildScrollView>(), 600, 2000);
  tester.pump();
  controller.jumpTo(5000);
  EXPECT_EQ(controller.offset(), 1400);
  tester.pump();
  EXPECT_EQ(tester.renderNode(find::byType<tk::SingleChildScrollView>()).props["offset"], 1400);
}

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
  tester.drag(find::byType<tk::ListView>(), {0, 60});  // not far enough
  tester.pump();
  EXPECT_EQ(calls, 0);

  tester.drag(find::byType<tk::ListView>(), {0, 150});
  tester.pump();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(tester.renderNode(find::byType<tk::RefreshIndicator>()).props["refreshing"], true);
  tester.drag(find::byType<tk::ListView>(), {0, 150});  // no second refresh meanwhile
  EXPECT_EQ(calls, 1);

  refresh.complete();
  tester.pump();
  EXPECT_EQ(tester.renderNode(find::byType<tk::RefreshIndicator>()).props["refreshing"], false);
}

TEST(Scrolling, PageViewSnapsToPagesAndReportsPageChanges) {
  tk::PageController pages({.viewportFraction = 0.8});
  std::vector<int> changes;
  WidgetTester tester({.surfaceSize = {400, 800}});
  tester.pumpWidget(tk::PageView::builder({.controller = &pages, .onPageChanged = [&](int p) { changes.push_back(p); }},
                                          5, numbered));
  EXPECT_EQ(pages.page(), 0);
  EXPECT_TRUE(tester.any(find::byText("Item 1")));  // the neighbour peeks in

  tester.drag(find::byType<tk::PageView>(), {-100, 0});  // less than half a page (320)
  tester.pumpAndSettle();
  EXPECT_EQ(pages.page(), 0);

  tester.fling(find::byType<tk::PageView>(), {-100, 0}, 1000);  // a quick swipe turns it
  tester.pumpAndSettle();
  EXPECT_EQ(pages.page(), 1);
  EXPECT_EQ(pages.offset(), 320);

  auto done = pages.animateToPage(3, 300ms, tk::Curves::easeInOut);
  tester.pumpAndSettle();
  EXPECT_TRUE(done.isDone());
  EXPECT_EQ(pages.page(), 3);
  EXPECT_THAT(changes, ElementsAre(1, 2, 3));
}

TEST(Scrolling, GridsBuildRowsNearTheViewport) {
  WidgetTester tester({.surfaceSize = {400, 800}});
  tester.pumpWidget(tk::GridView::builder({}, {.crossAxisCount = 4, .childAspectRatio = 1}, 400, numbered));
  EXPECT_TRUE(tester.any(find::byText("Item 40")));   // row 10 (100 px rows) within the cache
  EXPECT_FALSE(tester.any(find::byText("Item 60")));
  EXPECT_EQ(tester.renderNode(find::byType<tk::GridView>()).props["crossAxisCount"], 4);
}

}  // namespace

/*
 * Checks how routes move in and out, what they hide, rebuild and focus, and when their results
 * arrive. TransitionFixture shows a navigator with a counted home page; the tests push routes on
 * it, advance time with pump(), and then read the visible text, the render node properties or the
 * build counters. A popped route gives its result at once but stays on screen while it leaves, so
 * value and screen are checked at different moments. The last test uses a router instead, to
 * separate page builds from the builds of a widget that reads the location.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/nav/modal_routes.hpp"
#include "toolkit/nav/navigator.hpp"
#include "toolkit/nav/router.hpp"
#include "toolkit/testing/matchers.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/widgets.hpp"

namespace {

using namespace std::chrono_literals;
using tk::testing::findsNothing;
using tk::testing::findsOneWidget;
using tk::testing::WidgetTester;
namespace find = tk::find;

// Counts the builds of a labelled text.
tk::WidgetPtr counted(const std::string& text, int& builds) {
  // text is copied, but builds is held by reference, so the counter has to live as long as this
  // builder can run.
  return tk::Builder([text, &builds](tk::BuildContext&) {
    ++builds;
    return tk::WidgetPtr(tk::Text(text));
  });
}

struct TransitionFixture : ::testing::Test {
  // key and homeBuilds come before tester so that they outlive it: the widget tree it holds refers
  // to both.
  tk::GlobalKey<tk::NavigatorState> key;
  int homeBuilds = 0;
  WidgetTester tester;

  // Dereferences the state without a check, which is valid once SetUp() has pumped the navigator.
  tk::NavigatorState& nav() { return *key.currentState(); }
  // Needs the home text to be findable, so call it before a page covers home.
  tk::BuildContext& homeContext() { return tester.element(find::byText("home")); }
  void SetUp() override {
    tester.pumpWidget(tk::Navigator({.home = [this](tk::BuildContext&) { return counted("home", homeBuilds); }}, key));
  }
  // The properties of the nearest node of type W above the text `text`.
  template <class W>
  nlohmann::ordered_json around(const std::string& text) {
    return tester.renderNode(find::ancestor(find::byText(text), find::byType<W>())).props;
  }
};

// props is const, so operator[] inserts nothing: the key and the index must already be there.
double component(const nlohmann::ordered_json& props, const char* key, std::size_t index) {
  return props[key][index].get<double>();
}

// Each kind of route comes in over its duration and goes back out the same way;
// `progress` reads, from the render tree, how far in the route is (0 to 1).
struct TransitionCase {
  const char* kind;
  // Has to equal the route's real duration, because the test pumps half of it and expects the
  // animation at exactly 0.5.
  tk::Duration duration;
  std::function<tk::RoutePtr()> make;
  // Must read 1 at rest. The slides go from offset 1 to 0 and are therefore inverted, so an offset
  // of 0.25 gives 0.75; the dialog's opacity already runs from 0 to 1.
  std::function<double(TransitionFixture&)> progress;
};

TEST_F(TransitionFixture, RoutesComeInAndGoOverTheirDuration) {
  // Shared by the routes of all three cases, which is why the loop resets it before the first tap.
  int taps = 0;
  const auto body = [&taps](const char* text) {
    return [text, &taps](tk::BuildContext&) {
      return tk::WidgetPtr(tk::GestureDetector({.onTap = [&taps] { ++taps; }}, tk::Text(text)));
    };
  };
  const std::vector<TransitionCase> cases{
      {"page", 300ms, [&] { return tk::PageRoute::create({.builder = body("moving"), .name = "page"}); },
       [](TransitionFixture& f) {
         // Index 0 is the horizontal part of the offset: a page slides in sideways.
         return 1.0 - component(f.around<tk::FractionalTranslation>("moving"), "translation", 0);
       }},
      {"sheet", 250ms, [&] { return tk::ModalBottomSheetRoute::create({.builder = body("moving")}); },
       [](TransitionFixture& f) {
         // Index 1 is the vertical part: a sheet rises from below.
         return 1.0 - component(f.around<tk::FractionalTranslation>("moving"), "translation", 1);
       }},
      {"dialog", 150ms, [&] { return tk::DialogRoute::create({.builder = body("moving")}); },
       [](TransitionFixture& f) { return f.around<tk::Opacity>("moving")["opacity"].get<double>(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    auto route = c.make();
    auto result = nav().push<int>(route);
    // Half the duration is 150 ms for the page, 125 ms for the sheet and 75 ms for the dialog.
    tester.pump(c.duration / 2);
    const double half = c.progress(*this);
    // The visible progress need not be linear in time, so it is held only to a range, while the
    // animation value below must be exactly 0.5.
    EXPECT_GT(half, 0.1);
    EXPECT_LT(half, 0.95);
    EXPECT_DOUBLE_EQ(route->animation()->value(), 0.5);
    EXPECT_THAT(find::byText("home"), findsOneWidget());  // still shown under a page coming in
    // Pages are left out because the barrier is looked up only for modal routes; its opacity has
    // to follow the plain animation value.
    if (!route->isPage()) {
      EXPECT_DOUBLE_EQ(tester.renderNode(find::ancestor(find::byType<tk::ModalBarrier>(), find::byType<tk::Opacity>()))
                           .props["opacity"]
                           .get<double>(),
                       0.5);
    }
    tester.pump(c.duration / 2);
    EXPECT_DOUBLE_EQ(c.progress(*this), 1.0);
    // The route is fully in, so settling may take hardly any further steps; a higher count would
    // mean that something still animates.
    EXPECT_LE(tester.pumpAndSettle(10ms), 2);
    taps = 0;
    EXPECT_TRUE(tester.tap(find::byText("moving")));
    EXPECT_EQ(taps, 1);

    // Popped: the result is there at once, the route leaves over the same time.
    nav().pop(std::any(7));
    // No time is pumped between the pop and this check, so the result cannot be waiting for the
    // exit animation.
    tester.idle();
    ASSERT_TRUE(result.isDone());
    EXPECT_EQ(result.get(), 7);
    tester.pump(c.duration / 2);
    // Halfway out, the route must stand where it stood halfway in; the tolerance only absorbs
    // floating-point rounding.
    EXPECT_NEAR(c.progress(*this), half, 1e-9);
    tester.tap(find::byText("moving"));
    EXPECT_EQ(taps, 1);  // a leaving route takes no tap
    EXPECT_THAT(find::byText("home"), findsOneWidget());
    tester.pump(c.duration / 2);
    // One more frame after the animation ends, before the route's text has to be gone.
    tester.pump();
    EXPECT_THAT(find::byText("moving"), findsNothing());
  }
  // Three routes came and went over home, and none of them made it build again.
  EXPECT_EQ(homeBuilds, 1);
}

TEST_F(TransitionFixture, ACoveredPageHidesOnceThePageAboveIsIn) {
  nav().push<int>(tk::PageRoute::create({.builder = [](auto&) { return tk::WidgetPtr(tk::Text("a")); }})).ignore();
  // One millisecond short of the 300 ms a page takes, so home must still be visible; the next pump
  // completes the time.
  tester.pump(299ms);
  EXPECT_THAT(find::byText("home"), findsOneWidget());
  tester.pump(1ms);
  tester.pump();
  EXPECT_THAT(find::byText("home"), findsNothing());  // offstage, still alive

  // Without a duration, a route shows and goes at once.
  nav()
      .push<int>(tk::PageRoute::create(
          {.builder = [](auto&) { return tk::WidgetPtr(tk::Text("b")); }, .transitionDuration = tk::Duration{0}}))
      .ignore();
  // A single pump with no time added is enough when the duration is zero.
  tester.pump();
  EXPECT_THAT(find::byText("b"), findsOneWidget());
  EXPECT_THAT(find::byText("a"), findsNothing());
  // No frame left waiting shows that the zero duration did not start an animation.
  EXPECT_FALSE(tester.binding().scheduler().hasScheduledFrame());
  nav().pop();
  tester.pump();
  EXPECT_THAT(find::byText("b"), findsNothing());
  EXPECT_THAT(find::byText("a"), findsOneWidget());
}

TEST_F(TransitionFixture, AReplacedRouteStaysUnderItsReplacementUntilItIsIn) {
  auto text = [](const char* t) { return [t](tk::BuildContext&) { return tk::WidgetPtr(tk::Text(t)); }; };
  auto first = nav().push<int>(tk::PageRoute::create({.builder = text("first")}));
  tester.pumpAndSettle();
  // The 3 goes to the replaced route's caller, who holds first, and not to the future of the new
  // route.
  nav().pushReplacement<int>(tk::PageRoute::create({.builder = text("second")}), std::any(3)).ignore();
  tester.idle();
  EXPECT_EQ(first.get(), 3);  // at once, as a pop
  // Halfway through the 300 ms, both the old and the new page have to be in the tree.
  tester.pump(150ms);
  EXPECT_THAT(find::byText("first"), findsOneWidget());
  EXPECT_THAT(find::byText("home"), findsNothing());  // still covered by the replaced page
  tester.pump(150ms);
  tester.pump();
  EXPECT_THAT(find::byText("first"), findsNothing());
  EXPECT_THAT(find::byText("second"), findsOneWidget());
  // Home and second: the replaced route has left the history as well as the screen.
  EXPECT_EQ(nav().history().size(), 2u);
}

TEST_F(TransitionFixture, NavigatorChangesBuildOnlyTheRouteTheyAdd) {
  int sheetBuilds = 0;
  int pageBuilds = 0;
  tk::showModalBottomSheet<int>(homeContext(),
                                {.builder = [&](tk::BuildContext&) { return counted("sheet", sheetBuilds); }})
      .ignore();
  tester.pumpAndSettle();
  nav().push<int>(tk::PageRoute::create({.builder = [&](auto&) { return counted("page", pageBuilds); }})).ignore();
  tester.pumpAndSettle();
  // The page closes first and then the sheet, so both home and the sheet are covered and uncovered
  // before the counters are read.
  nav().pop();
  tester.pumpAndSettle();
  nav().pop();
  tester.pumpAndSettle();
  EXPECT_THAT(find::byText("sheet"), findsNothing());
  EXPECT_EQ(homeBuilds, 1);
  EXPECT_EQ(sheetBuilds, 1);
  EXPECT_EQ(pageBuilds, 1);

  // An overlay entry builds when inserted and when told to, not for the routes below.
  int overlayBuilds = 0;
  // The handle is kept because the test later asks this entry itself to build again.
  auto entry = tk::OverlayEntry::create([&](tk::BuildContext&) { return counted("banner", overlayBuilds); });
  nav().insertOverlay(entry);
  tester.pump();
  nav().push<int>(tk::PageRoute::create({.builder = [](auto&) { return tk::WidgetPtr(tk::Text("c")); }})).ignore();
  tester.pumpAndSettle();
  EXPECT_EQ(overlayBuilds, 1);
  // Only marks the entry; the build happens on the next pump and takes the count from 1 to 2.
  entry->markNeedsBuild();
  tester.pump();
  EXPECT_EQ(overlayBuilds, 2);
}

TEST_F(TransitionFixture, SheetContentClosesItWithItsOwnContext) {
  // A navigator inside the home page; the sheet goes on the outer one.
  tk::GlobalKey<tk::NavigatorState> inner;
  // Set by the sheet's builder and not owning, so it is read only while the sheet is still open.
  tk::Route* seen = nullptr;
  nav()
      .push<int>(tk::PageRoute::create(
          {.builder =
               [&](tk::BuildContext&) {
                 return tk::WidgetPtr(tk::Navigator(
                     {.home = [](tk::BuildContext&) { return tk::WidgetPtr(tk::Text("inner home")); }}, inner));
               },
           .transitionDuration = tk::Duration{0}}))
      .ignore();
  // The zero duration lets one pump build the page, and inner.currentState() is usable only after
  // that.
  tester.pump();
  inner.currentState()
      ->push<int>(tk::PageRoute::create({.builder = [](auto&) { return tk::WidgetPtr(tk::Text("inner page")); }}))
      .ignore();
  tester.pumpAndSettle();
  // The context lies inside the inner navigator, so it is useRootNavigator that sends the sheet to
  // the outer one.
  auto sheet = tk::showModalBottomSheet<int>(
      tester.element(find::byText("inner page")),
      {.builder =
           [&](tk::BuildContext& own) {
             // own belongs to the sheet's content, so both this lookup and the Navigator::of in
             // onTap start from the sheet and not from the page that opened it.
             seen = tk::ModalRoute::of(own);
             return tk::WidgetPtr(
                 tk::GestureDetector({.onTap = [&own] { tk::Navigator::of(own).pop(std::any(5)); }}, tk::Text("done")));
           },
       .useRootNavigator = true});
  tester.pumpAndSettle();
  ASSERT_NE(seen, nullptr);
  EXPECT_FALSE(seen->isPage());
  EXPECT_EQ(seen->navigator(), &nav());
  tester.tap(find::byText("done"));
  tester.pumpAndSettle();
  ASSERT_TRUE(sheet.isDone());
  EXPECT_EQ(sheet.get(), 5);
  EXPECT_THAT(find::byText("inner page"), findsOneWidget());  // the inner navigator kept its page
  // Inner home and inner page: a pop sent to the wrong navigator would have left 1.
  EXPECT_EQ(inner.currentState()->history().size(), 2u);
}

TEST_F(TransitionFixture, ModalRoutesTakeTheFocusAndGiveItBack) {
  const std::vector<std::pair<const char*, std::function<tk::RoutePtr()>>> modals{
      {"sheet",
       [] {
         return tk::ModalBottomSheetRoute::create({.builder = [](auto&) { return tk::WidgetPtr(tk::TextField()); }});
       }},
      {"dialog",
       [] { return tk::DialogRoute::create({.builder = [](auto&) { return tk::WidgetPtr(tk::TextField()); }}); }},
  };
  nav()
      .push<int>(tk::PageRoute::create(
          {.builder = [](auto&) { return tk::WidgetPtr(tk::TextField()); }, .transitionDuration = tk::Duration{0}}))
      .ignore();
  tester.pump();
  // While a modal is open there are two fields: first() is the one on the page below, last() the
  // one inside the modal.
  const auto field = find::byType<tk::TextField>().first();
  // A node without the property counts as not focused.
  const auto focused = [&] { return tester.renderNode(field).props.value("focused", false); };
  for (const auto& [kind, make] : modals) {
    SCOPED_TRACE(kind);
    // Gives the lower field both focus and keyboard, the state the modal has to take away and
    // later restore.
    tester.enterText(field, "below");
    tester.pump();
    ASSERT_TRUE(focused());
    ASSERT_TRUE(tester.binding().isKeyboardVisible());

    nav().push<int>(make()).ignore();
    tester.pumpAndSettle();
    EXPECT_FALSE(focused());
    EXPECT_FALSE(tester.binding().isKeyboardVisible());
    tester.enterText(find::byType<tk::TextField>().last(), "inside");
    EXPECT_TRUE(tester.binding().isKeyboardVisible());

    nav().pop();
    tester.pumpAndSettle();
    EXPECT_TRUE(focused());
    EXPECT_TRUE(tester.binding().isKeyboardVisible());
    // "inside" was typed into the modal's field and must not have reached this one.
    EXPECT_EQ(tester.renderNode(field).props["text"], "below");
  }
}

TEST_F(TransitionFixture, SheetTakesAShapeAndSitsAboveTheKeyboardWhenScrollControlled) {
  for (const bool controlled : {true, false}) {
    SCOPED_TRACE(controlled ? "scroll controlled" : "not scroll controlled");
    // An inset is not negative, so -1 would reveal that the builder never ran.
    double insetSeen = -1;
    nav()
        .push<int>(tk::ModalBottomSheetRoute::create({.builder =
                                                          [&](tk::BuildContext& c) {
                                                            insetSeen = tk::MediaQuery::viewInsetsOf(c).bottom;
                                                            return tk::WidgetPtr(tk::TextField());
                                                          },
                                                      .isScrollControlled = controlled,
                                                      .shape = tk::BorderRadius::vertical(tk::Radius::circular(16))}))
        .ignore();
    tester.pumpAndSettle();
    const auto box = tester.renderNode(find::ancestor(find::byType<tk::TextField>(), find::byType<tk::Box>())).props;
    // vertical() is given only a top radius, so the top corners are 16 and the bottom ones 0.
    EXPECT_EQ(box["borderRadius"]["topLeft"], 16);
    EXPECT_EQ(box["borderRadius"]["bottomLeft"], 0);
    EXPECT_EQ(box["clip"], "antiAlias");

    tester.enterText(find::byType<tk::TextField>(), "note");
    tester.pumpAndSettle();
    ASSERT_TRUE(tester.binding().isKeyboardVisible());
    const auto sheet = tester.renderNode(find::ancestor(find::byType<tk::TextField>(), find::byType<tk::Positioned>()));
    // The keyboard's 336 is applied in one place only. A scroll-controlled sheet is lifted by 336
    // and its content sees an inset of 0; otherwise the sheet stays at 0 and its content sees 336.
    EXPECT_EQ(sheet.props["bottom"], controlled ? 336 : 0);
    EXPECT_EQ(insetSeen, controlled ? 0 : 336);
    // The field must keep its text through the layout change the keyboard causes.
    EXPECT_EQ(tester.renderNode(find::byType<tk::TextField>()).props["text"], "note");
    // Closes the sheet so that in the second round the type finders meet one field again.
    nav().pop();
    tester.pumpAndSettle();
  }
}

// Router pages: built when they come, not again for a page above them; only
// readers of the location follow it.
TEST(RouterTransitions, PagesBuildOnceAndOnlyLocationReadersFollowIt) {
  // Both counters are captured by reference and declared before tester and router, so they outlive
  // the tree.
  int homeBuilds = 0;
  int labelBuilds = 0;
  WidgetTester tester;
  auto router =
      tk::Router::create({.routes = {
                              tk::PathRoute{.path = "/",
                                            .builder =
                                                [&](tk::BuildContext& c, const tk::RouterState&) {
                                                  ++homeBuilds;
                                                  // The result is unused on purpose: looking up the
                                                  // router must not tie this page to the location, or
                                                  // homeBuilds would pass 1.
                                                  tk::Router::of(c);
                                                  return tk::WidgetPtr(tk::Column(
                                                      {tk::Text("home"), tk::Builder([&](tk::BuildContext& l) {
                                                         // locationOf() is read with the inner context l, so
                                                         // a change of location rebuilds this label and not
                                                         // the page around it.
                                                         ++labelBuilds;
                                                         return tk::WidgetPtr(
                                                             tk::Text("at " + tk::Router::locationOf(l)));
                                                       })}));
                                                },
                                            .routes = {tk::PathRoute{.path = "detail", .builder = [](auto&, auto&) {
                                                                       return tk::WidgetPtr(tk::Text("detail"));
                                                                     }}}}}});
  tester.pumpWidget(router->view());
  tester.pumpAndSettle();
  EXPECT_THAT(find::byText("at /"), findsOneWidget());
  // The label's page is covered from here on but still follows the location, which accounts for
  // the middle one of its three builds.
  router->push("/detail").ignore();
  tester.pumpAndSettle();
  EXPECT_THAT(find::byText("detail"), findsOneWidget());
  EXPECT_TRUE(router->pop());
  tester.pumpAndSettle();
  EXPECT_THAT(find::byText("detail"), findsNothing());
  EXPECT_EQ(homeBuilds, 1);
  EXPECT_EQ(labelBuilds, 3);  // "/", "/detail", "/" again
}

}  // namespace

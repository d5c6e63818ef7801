/*
 * Widget tests of how a navigator opens and closes pages, bottom sheets, dialogs and overlay
 * entries, and of what callers and observers learn from it. Most run on a fixture that mounts a
 * navigator with a home page and an observer writing route changes down as text. The usual path is
 * to open a route, keep the future it returns, pump so the tree catches up, close the route by
 * code or by a tap, and then read the future. The sheet width test mounts a tree of its own for
 * each case, since it needs a theme above the navigator.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "toolkit/nav/modal_routes.hpp"
#include "toolkit/nav/navigator.hpp"
#include "toolkit/testing/matchers.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/widgets.hpp"

namespace {

using tk::testing::WidgetTester;

// Records what observers hear, as "push b<-a", "pop b->a", "replace c<-b".
class RecordingObserver final : public tk::NavigatorObserver {
 public:
  // The first route has none below it, so `previous` is null and the text ends at the arrow:
  // mounting the home page gives "push /<-".
  void didPush(tk::Route& route, tk::Route* previous) override {
    events.push_back("push " + route.name() + "<-" + (previous ? previous->name() : ""));
  }
  void didPop(tk::Route& route, tk::Route* previous) override {
    events.push_back("pop " + route.name() + "->" + (previous ? previous->name() : ""));
  }
  void didReplace(tk::Route* newRoute, tk::Route* oldRoute) override {
    // Either route may be null and then leaves its side blank. The parentheses are needed because
    // + binds tighter than ?:.
    events.push_back("replace " + (newRoute ? newRoute->name() : "") + "<-" + (oldRoute ? oldRoute->name() : ""));
  }
  std::vector<std::string> events;
};

// The name is both the text shown and the route's name, so one string serves the finders and the
// observer's events. The builder keeps its own copy, as it can run after this call has returned.
tk::RoutePtr page(const std::string& name) {
  return tk::PageRoute::create({.builder = [name](tk::BuildContext&) { return tk::WidgetPtr(tk::Text(name)); },
                                .name = name});
}

// The tester is declared last and so destroyed first, while the key and the fixture's hold on the
// observer still exist.
struct NavFixture : ::testing::Test {
  std::shared_ptr<RecordingObserver> observer = std::make_shared<RecordingObserver>();
  tk::GlobalKey<tk::NavigatorState> key;
  WidgetTester tester;

  // The key has a state only while the navigator is mounted, so call this after SetUp has pumped
  // it.
  tk::NavigatorState& nav() { return *key.currentState(); }
  void SetUp() override {
    tester.pumpWidget(tk::Navigator({.home = [](tk::BuildContext&) { return tk::WidgetPtr(tk::Text("home")); },
                                     .observers = {observer}},
                                    key));
  }
};

TEST_F(NavFixture, PushedPageResultReachesTheCallerAndObserversSeeEachStep) {
  auto result = nav().push<int>(page("a"));
  tester.pumpAndSettle();
  EXPECT_THAT(tk::find::byText("a"), tk::testing::findsOneWidget());
  // The page below stays alive but offstage.
  EXPECT_THAT(tk::find::byText("home"), tk::testing::findsNothing());
  EXPECT_TRUE(nav().canPop());

  // The 7 is the result of the page being replaced: it completes the future of "a", while
  // `replaced` waits for "b" to be popped.
  auto replaced = nav().pushReplacement<int>(page("b"), std::any(7));
  tester.pumpAndSettle();
  ASSERT_TRUE(result.isDone());
  EXPECT_EQ(result.get(), 7);

  nav().pop(std::any(42));
  tester.pumpAndSettle();
  ASSERT_TRUE(replaced.isDone());
  EXPECT_EQ(replaced.get(), 42);
  EXPECT_THAT(tk::find::byText("home"), tk::testing::findsOneWidget());
  EXPECT_FALSE(nav().canPop());
  // With only the home page left, pop refuses, and the list below gains no event from it.
  EXPECT_FALSE(nav().pop());
  // The home page is reported under the name "/". A replacement is heard as one event, not as a
  // pop and a push.
  EXPECT_THAT(observer->events, ::testing::ElementsAre("push /<-", "push a<-/", "replace b<-a", "pop b->/"));
}

TEST_F(NavFixture, AResultOfAnotherTypeIsNoResult) {
  auto result = nav().push<int>(page("a"));
  tester.pump();
  // The push asked for an int, so this string still completes the future, but with no value.
  nav().pop(std::any(std::string("text")));
  tester.pump();
  ASSERT_TRUE(result.isDone());
  EXPECT_EQ(result.get(), std::nullopt);
}

TEST_F(NavFixture, PopGuardRefusesTheBackGestureAndHearsIt) {
  std::vector<bool> heard;
  auto guarded = tk::PageRoute::create({.builder = [&heard](tk::BuildContext&) {
                                          return tk::WidgetPtr(tk::PopScope(
                                              {.canPop = false, .onPopInvoked = [&heard](bool did) { heard.push_back(did); }},
                                              tk::Text("guarded")));
                                        },
                                        .name = "g"});
  auto result = nav().push<int>(guarded);
  tester.pump();
  EXPECT_TRUE(guarded->isCurrent());
  // maybePop asks the guard, whose canPop is false: the route stays and the callback hears false.
  // The later pop does not ask, and the callback hears true.
  EXPECT_FALSE(nav().maybePop());
  tester.pump();
  EXPECT_TRUE(guarded->isCurrent());
  EXPECT_TRUE(nav().pop(std::any(1)));  // a pop by code goes through
  tester.pump();
  EXPECT_FALSE(guarded->isActive());
  EXPECT_THAT(heard, ::testing::ElementsAre(false, true));
  EXPECT_EQ(result.get(), 1);
}

TEST_F(NavFixture, BottomSheetResultWhenPoppedAndNoneWhenDismissedByTheBarrier) {
  // The home page stays mounted under the sheets, so this context serves for both of them.
  auto& homeContext = tester.element(tk::find::byText("home"));
  auto sheet = tk::showModalBottomSheet<std::string>(
      homeContext, {.builder = [](tk::BuildContext&) { return tk::WidgetPtr(tk::Text("sheet")); }, .name = "sheet"});
  tester.pumpAndSettle();
  EXPECT_THAT(tk::find::byText("sheet"), tk::testing::findsOneWidget());
  EXPECT_THAT(tk::find::byText("home"), tk::testing::findsOneWidget());  // a sheet is not opaque
  tester.tap(tk::find::byType<tk::ModalBarrier>());
  tester.pumpAndSettle();
  ASSERT_TRUE(sheet.isDone());
  // Dismissal completes the future without a value instead of leaving the caller waiting.
  EXPECT_EQ(sheet.get(), std::nullopt);
  EXPECT_THAT(tk::find::byText("sheet"), tk::testing::findsNothing());

  auto chosen = tk::showModalBottomSheet<std::string>(
      homeContext, {.builder = [](tk::BuildContext& c) {
                      // The any has to hold a std::string: a bare literal would be stored as a
                      // const char*, which is another type than the one the caller asked for.
                      return tk::WidgetPtr(tk::GestureDetector(
                          {.onTap = [&c] { tk::Navigator::of(c).pop(std::any(std::string("picked"))); }},
                          tk::Text("pick")));
                    },
                    .isDismissible = false});
  tester.pumpAndSettle();
  tester.tap(tk::find::byType<tk::ModalBarrier>());  // not dismissible
  tester.pumpAndSettle();
  EXPECT_FALSE(chosen.isDone());
  tester.tap(tk::find::byText("pick"));
  tester.pumpAndSettle();
  ASSERT_TRUE(chosen.isDone());
  EXPECT_EQ(chosen.get(), "picked");
}

TEST(BottomSheet, KeepsToTheThemesWidthUnlessGivenItsOwn) {
  struct Case {
    const char* name;
    std::optional<double> maxWidth;
    double themeBound;
    double width;
  };
  // The surface is 1024 wide. Without a width of its own the sheet takes the theme's 674, its own
  // 500 wins over that, and with an infinite bound only the surface limits it, giving 1024.
  const Case cases[] = {
      {"the theme's bound", std::nullopt, 674, 674},
      {"its own width wins", 500.0, 674, 500},
      {"no bound anywhere", std::nullopt, tk::kInfinity, 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tk::ThemeData theme;
    theme.bottomSheetMaxWidth = c.themeBound;
    tk::GlobalKey<tk::NavigatorState> key;
    WidgetTester tester({.surfaceSize = {1024, 768}});
    tester.pumpWidget(tk::Theme(
        theme, tk::Navigator({.home = [](tk::BuildContext&) { return tk::WidgetPtr(tk::Text("home")); }}, key)));
    (void)tk::showModalBottomSheet<int>(tester.element(tk::find::byText("home")),
                                  {.builder = [](tk::BuildContext&) {
                                     // Only the height is set, so the box's width shows what the
                                     // sheet allows.
                                     return tk::WidgetPtr(tk::SizedBox({.height = 100}, tk::Text("sheet")));
                                   },
                                   .maxWidth = c.maxWidth});
    tester.pumpAndSettle();
    EXPECT_EQ(tester.sizeOf(tk::find::byType<tk::SizedBox>()).width, c.width);
  }
}

TEST_F(NavFixture, DialogAndOverlayEntry) {
  auto& homeContext = tester.element(tk::find::byText("home"));
  auto dialog = tk::showDialog<bool>(homeContext, {.builder = [](tk::BuildContext&) { return tk::WidgetPtr(tk::Text("dialog")); },
                                                   .barrierDismissible = false});
  tester.pumpAndSettle();
  tester.tap(tk::find::byType<tk::ModalBarrier>());
  tester.pumpAndSettle();
  EXPECT_THAT(tk::find::byText("dialog"), tk::testing::findsOneWidget());
  // The barrier setting stops taps only; a pop by code still closes the dialog and hands over its
  // result.
  nav().pop(std::any(true));
  tester.pumpAndSettle();
  EXPECT_EQ(dialog.get(), true);

  // A dismissible dialog sits in the middle of the screen; a tap on it keeps
  // it, a tap beside it on the barrier closes it.
  auto closable = tk::showDialog<bool>(homeContext, {.builder = [](tk::BuildContext&) {
    return tk::WidgetPtr(tk::Text("closable"));
  }});
  tester.pumpAndSettle();
  // The barrier fills the screen, so its rectangle serves as the screen's when checking that the
  // dialog is centred, to within 1.
  const tk::Rect screen = tester.rectOf(tk::find::byType<tk::ModalBarrier>());
  const tk::Rect box = tester.rectOf(tk::find::byText("closable"));
  EXPECT_NEAR(box.top + box.height / 2, screen.top + screen.height / 2, 1.0);
  EXPECT_NEAR(box.left + box.width / 2, screen.left + screen.width / 2, 1.0);
  tester.tap(tk::find::byText("closable"));
  tester.pumpAndSettle();
  EXPECT_THAT(tk::find::byText("closable"), tk::testing::findsOneWidget());
  // A point 5 in from the top left corner is on the barrier and clear of the centred dialog.
  tester.tapAt({screen.left + 5, screen.top + 5});
  tester.pumpAndSettle();
  EXPECT_THAT(tk::find::byText("closable"), tk::testing::findsNothing());
  EXPECT_FALSE(closable.get().has_value());

  auto entry = tk::OverlayEntry::create([](tk::BuildContext&) { return tk::WidgetPtr(tk::Text("banner")); });
  // The entry goes in before the page is pushed, so the check below shows that a later route does
  // not cover it.
  nav().insertOverlay(entry);
  nav().push<int>(page("a")).ignore();
  tester.pumpAndSettle();
  EXPECT_THAT(tk::find::byText("banner"), tk::testing::findsOneWidget());  // above every route
  entry->remove();
  tester.pumpAndSettle();
  EXPECT_THAT(tk::find::byText("banner"), tk::testing::findsNothing());
}

}  // namespace

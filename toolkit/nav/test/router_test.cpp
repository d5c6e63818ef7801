/*
 * Drives a real router over a small app and checks where it lands, what is on screen, what the
 * observers record and what value a pushed page returns. The fixture tests share the app state,
 * observers, redirect counter and tester in RouterFixture, and call make() before touching router,
 * which is null until then. Navigation only starts the work: the global redirect waits on a delay
 * and pages appear on a pump, so a pumpAndSettle() comes before the screen is checked. The last
 * test needs no router and fills a RouterState by hand.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "toolkit/async/delay.hpp"
#include "toolkit/nav/modal_routes.hpp"
#include "toolkit/base/logger.hpp"
#include "toolkit/nav/router.hpp"
#include "toolkit/testing/matchers.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/widgets.hpp"

namespace {

using tk::testing::findsNothing;
using tk::testing::findsOneWidget;
using tk::testing::WidgetTester;

class NameObserver final : public tk::NavigatorObserver {
 public:
  // The name goes in as it stands, so a route with an empty name records "push " with the trailing
  // space, and the expected lists match that literally.
  void didPush(tk::Route& route, tk::Route*) override { events.push_back("push " + route.name()); }
  void didPop(tk::Route& route, tk::Route* previous) override {
    // previous may be null, and then nothing follows the arrow: popping "x" with no route below
    // records "pop x->".
    events.push_back("pop " + route.name() + "->" + (previous ? previous->name() : ""));
  }
  // Records the incoming route, not the one it replaces; a null incoming route still leaves
  // "replace ".
  void didReplace(tk::Route* n, tk::Route*) override { events.push_back("replace " + (n ? n->name() : "")); }
  // Kept in call order and not cleared between steps, so an expectation has to include the events
  // of make() too.
  std::vector<std::string> events;
};

class AppState final : public tk::ChangeNotifier {
 public:
  // Stores the value before notifying, so that a redirect started by the notification reads the
  // new one. It notifies even if the value is unchanged, which lets a test force another redirect
  // run without changing the outcome.
  void setInitialized(bool v) {
    initialized = v;
    notifyListeners();
  }
  // Starts true, so a test that wants to land on /start has to clear it before make(), where the
  // first redirects run.
  bool initialized = true;
};

tk::WidgetPtr label(const std::string& text) { return tk::Text(text); }

tk::PathRoute tab(std::string path, std::vector<tk::RouteNode> children = {}) {
  // Built before path is moved from below; the builder then captures this copy and does not depend
  // on path.
  auto text = "tab " + path;
  return {.path = std::move(path),
          .builder = [text](tk::BuildContext&, const tk::RouterState&) { return label(text); },
          .noTransition = true,
          .pageName = "",
          .routes = std::move(children)};
}

// The extra that /sheets/typed asks for; its id is put in the label so a test can see that the
// object arrived.
struct Sheet {
  int id;
};

// A small app: a tab shell with two tabs, pages above it, a parameter route,
// a typed-extra route, a redirect loop, and a global redirect to /start.
struct RouterFixture : ::testing::Test {
  // The router's options refer to app and the lambdas capture this. Members are destroyed in
  // reverse order, so the fixture drops its router first and app last.
  AppState app;
  std::shared_ptr<NameObserver> rootObserver = std::make_shared<NameObserver>();
  std::shared_ptr<NameObserver> shellObserver = std::make_shared<NameObserver>();
  // Counts runs of the global redirect, raised before its wait, so runs that change nothing count
  // as well.
  int redirects = 0;
  // Read when the pick page is built, so it has to be set before that page is pushed.
  bool pickCanPop = true;
  WidgetTester tester;
  std::shared_ptr<tk::Router> router;

  // Builds the router, shows it and settles, so the startup redirects are over when it returns.
  // Without launch the router starts at "/", which ends on /sheets while app.initialized is true.
  std::shared_ptr<tk::Router> make(std::optional<std::string> launch = std::nullopt) {
    tk::RouterOptions options{
        .routes =
            {tk::PathRoute{.path = "/start", .builder = [](auto&, auto&) { return label("start"); }},
             tk::PathRoute{.path = "/",
                           .redirect = [](const tk::RouterState&) {
                             return tk::Future<std::optional<std::string>>::value(std::string("/sheets"));
                           }},
             tk::PathRoute{.path = "/loop/a",
                           .redirect = [](const tk::RouterState&) {
                             // The two loop routes point at each other and have no builder, so
                             // going to either one can end only in an error.
                             return tk::Future<std::optional<std::string>>::value(std::string("/loop/b"));
                           }},
             tk::PathRoute{.path = "/loop/b",
                           .redirect = [](const tk::RouterState&) {
                             return tk::Future<std::optional<std::string>>::value(std::string("/loop/a"));
                           }},
             tk::ShellRoute{
                 .builder =
                     [](tk::BuildContext&, const tk::RouterState&, tk::WidgetPtr child) {
                       // The "tab bar" label is how the tests tell whether the shell is visible;
                       // child holds whatever the shell's own navigator shows.
                       return tk::WidgetPtr(tk::Column({label("tab bar"), tk::Expanded(child)}));
                     },
                 .observers = {shellObserver},
                 .routes =
                     {tab("/home"),
                      tab("/sheets",
                          {tk::PathRoute{.path = "sheet/:id",
                                         .name = "sheetsSheet",
                                         .builder =
                                             [](tk::BuildContext&, const tk::RouterState& s) {
                                               // A missing tab query becomes "-": /sheets/sheet/3
                                               // reads "sheet 3 -", and /sheets/sheet/12?tab=quiz
                                               // reads "sheet 12 quiz".
                                               return label("sheet " + s.param("id") + " " +
                                                            s.query("tab").value_or("-"));
                                             },
                                         .onRootNavigator = true},
                           tk::PathRoute{.path = "pick",
                                         .builder =
                                             [this](tk::BuildContext&, const tk::RouterState&) {
                                               return tk::WidgetPtr(tk::PopScope(
                                                   {.canPop = pickCanPop},
                                                   tk::Builder([](tk::BuildContext& c) {
                                                     return tk::WidgetPtr(tk::GestureDetector(
                                                         {.onTap =
                                                              [&c] {
                                                                // Pops through the navigator around the page, not
                                                                // through the router, so the router has to follow a
                                                                // pop it did not start. The value is a std::string
                                                                // because the caller pushed with push<std::string>.
                                                                tk::Navigator::of(c).pop(std::any(std::string("picked")));
                                                              }},
                                                         label("pick")));
                                                   })));
                                             },
                                         .onRootNavigator = true},
                           tk::PathRoute{.path = "inTab",
                                         .builder = [](auto&, auto&) { return label("in tab"); }},
                           tk::PathRoute{.path = "typed",
                                         .name = "typed",
                                         .builder =
                                             [](tk::BuildContext&, const tk::RouterState& s) {
                                               // With no extra, or one of another type, this page
                                               // is not shown and the router turns to errorBuilder.
                                               return label("typed " + std::to_string(s.extraAs<Sheet>().id));
                                             },
                                         .onRootNavigator = true}})}}},
        .initialLocation = "/",
        .launchLocation = std::move(launch),
        .redirect =
            [this](const tk::RouterState& state) -> tk::Future<std::optional<std::string>> {
              ++redirects;
              co_await tk::delay(std::chrono::milliseconds(10));  // the redirect may wait
              // These two rules cannot chase each other, since they need opposite values of
              // initialized. When it is false, /sheets goes to /start, where neither rule applies,
              // so the chain stops there.
              if (!app.initialized && state.path != "/start") co_return "/start";
              if (app.initialized && state.path == "/start") co_return "/sheets";
              co_return std::nullopt;
            },
        .refreshListenable = tk::ListenableRef(app),
        .observers = {rootObserver},
        .errorBuilder =
            [](tk::BuildContext&, const tk::RouterState& s) { return label("error: " + s.error.value_or("")); },
    };
    // options is moved from here; a test that needs the routes later reads them through
    // router->options().
    router = tk::Router::create(std::move(options));
    tester.pumpWidget(router->view());
    tester.pumpAndSettle();
    return router;
  }
};

TEST_F(RouterFixture, GlobalRedirectChainsToAStableLocation) {
  app.initialized = false;
  make();
  // "/" → "/sheets" by its route, then "/start" by the global redirect, which then stays.
  EXPECT_EQ(router->location(), "/start");
  EXPECT_THAT(tk::find::byText("start"), findsOneWidget());
}

TEST_F(RouterFixture, RedirectRunsAgainWhenTheRefreshListenableNotifies) {
  app.initialized = false;
  make();
  // No navigation call follows: the notification alone has to make the router leave /start.
  app.setInitialized(true);
  tester.pumpAndSettle();
  EXPECT_EQ(router->location(), "/sheets");
  EXPECT_THAT(tk::find::byText("tab /sheets"), findsOneWidget());
  const int before = redirects;
  // Same value again: the redirect must run once more, yet neither rule matches /sheets, so the
  // location stays.
  app.setInitialized(true);
  tester.pumpAndSettle();
  EXPECT_GT(redirects, before);
  EXPECT_EQ(router->location(), "/sheets");
}

TEST_F(RouterFixture, LaunchLinkReplacesTheInitialLocation) {
  // The query belongs to the location and must also reach the page, which shows it as "quiz".
  make("/sheets/sheet/12?tab=quiz");
  EXPECT_EQ(router->location(), "/sheets/sheet/12?tab=quiz");
  EXPECT_THAT(tk::find::byText("sheet 12 quiz"), findsOneWidget());
}

TEST_F(RouterFixture, RedirectLoopAndUnknownLocationEndOnTheErrorPage) {
  make();
  router->go("/loop/a");
  tester.pumpAndSettle();
  EXPECT_THAT(tk::find::byTextContaining("error: Redirect loop"), findsOneWidget());
  router->go("/nowhere");
  tester.pumpAndSettle();
  EXPECT_THAT(tk::find::byText("error: Page not found: /nowhere"), findsOneWidget());
}

TEST_F(RouterFixture, ShellKeepsTabsWhileRootParentedPagesOpenAboveIt) {
  make();
  EXPECT_THAT(tk::find::byText("tab bar"), findsOneWidget());
  // inTab does not ask for the root navigator, so it opens inside the shell and the tab bar stays
  // on screen.
  router->go("/sheets/inTab");
  tester.pumpAndSettle();
  EXPECT_THAT(tk::find::byText("tab bar"), findsOneWidget());
  EXPECT_THAT(tk::find::byText("in tab"), findsOneWidget());
  // The back gesture pops the page inside the shell.
  EXPECT_TRUE(tester.pageBack());
  tester.pumpAndSettle();
  EXPECT_EQ(router->location(), "/sheets");
  router->go("/sheets/inTab");
  tester.pumpAndSettle();

  // The sheet route sets onRootNavigator, so its page covers the whole shell, and popping it
  // uncovers the shell again.
  router->go("/sheets/sheet/3");
  tester.pumpAndSettle();
  EXPECT_THAT(tk::find::byText("sheet 3 -"), findsOneWidget());
  EXPECT_THAT(tk::find::byText("tab bar"), findsNothing());  // covered by the page above the shell
  EXPECT_TRUE(router->pop());
  tester.pumpAndSettle();
  EXPECT_EQ(router->location(), "/sheets");
  EXPECT_THAT(tk::find::byText("tab bar"), findsOneWidget());

  // Switching tabs keeps the shell (and its state) and swaps the tab page.
  auto* shellNavigator = router->shellKey(*router->options().routes[4].shell()).currentState();
  router->go("/home");
  tester.pumpAndSettle();
  EXPECT_THAT(tk::find::byText("tab /home"), findsOneWidget());
  // Index 4 is the ShellRoute, after /start, "/", /loop/a and /loop/b; a route inserted ahead of
  // it shifts the index. An equal pointer means the navigator state survived the change of tab.
  EXPECT_EQ(router->shellKey(*router->options().routes[4].shell()).currentState(), shellNavigator);
  // go() to the other tab leaves nothing beneath it to return to.
  EXPECT_FALSE(router->canPop());
}

TEST_F(RouterFixture, PushedLocationResultReachesTheCallerAndObserversSeeIt) {
  make();
  // The id fills the :id part of the named route's path, which gives /sheets/sheet/7.
  auto result = router->pushNamed<std::string>("sheetsSheet", {}, {{"id", "7"}});
  tester.pumpAndSettle();
  EXPECT_EQ(router->location(), "/sheets/sheet/7");
  router->replace("/sheets/sheet/8");
  tester.pumpAndSettle();
  EXPECT_THAT(tk::find::byText("sheet 8 -"), findsOneWidget());
  ASSERT_TRUE(result.isDone());  // the replaced page leaves without a value
  EXPECT_EQ(result.get(), std::nullopt);

  // Pushed over sheet 8, so the pop below returns there and not to /sheets.
  auto second = router->push<std::string>("/sheets/sheet/9");
  tester.pumpAndSettle();
  router->pop(std::any(std::string("done")));
  tester.pumpAndSettle();
  ASSERT_TRUE(second.isDone());
  EXPECT_EQ(second.get(), "done");
  EXPECT_EQ(router->location(), "/sheets/sheet/8");
  // The first entry is the unnamed page that startup puts on the root navigator. The pop names
  // sheetsSheet twice because sheet 9 closes over sheet 8 and both come from the same route.
  EXPECT_THAT(rootObserver->events,
              ::testing::ElementsAre("push ", "push sheetsSheet", "replace sheetsSheet", "push sheetsSheet",
                                     "pop sheetsSheet->sheetsSheet"));
  // Tab roots are unnamed pages on the shell's navigator.
  EXPECT_THAT(shellObserver->events, ::testing::ElementsAre("push "));
}

TEST_F(RouterFixture, PageClosedByItsOwnNavigatorGivesItsValueAndHonoursItsGuard) {
  make();
  auto picked = router->push<std::string>("/sheets/pick");
  tester.pumpAndSettle();
  tester.tap(tk::find::byText("pick"));
  tester.pumpAndSettle();
  ASSERT_TRUE(picked.isDone());
  EXPECT_EQ(picked.get(), "picked");
  EXPECT_EQ(router->location(), "/sheets");

  pickCanPop = false;
  // The guard keeps this page open to the end of the test, so its result is never awaited.
  router->push<std::string>("/sheets/pick").ignore();
  tester.pumpAndSettle();
  EXPECT_FALSE(tester.pageBack());  // the guard refuses the back gesture
  tester.pumpAndSettle();
  EXPECT_EQ(router->location(), "/sheets/pick");
}

TEST_F(RouterFixture, SheetOnTheRootNavigatorClosesFirstAndGivesNoValueFromTheBarrier) {
  make();
  // Pushing straight onto this navigator bypasses the router, so the sheets below do not change
  // the location.
  auto* nav = router->rootNavigator();
  auto sheet = nav->push<int>(tk::ModalBottomSheetRoute::create(
      {.builder = [](tk::BuildContext&) { return label("sheet body"); }, .isScrollControlled = true}));
  tester.pumpAndSettle();
  EXPECT_THAT(tk::find::byText("tab bar"), findsOneWidget());
  // Dismissing by the barrier completes the future without a value, which the caller sees as
  // nullopt.
  tester.tap(tk::find::byType<tk::ModalBarrier>());
  tester.pumpAndSettle();
  ASSERT_TRUE(sheet.isDone());
  EXPECT_EQ(sheet.get(), std::nullopt);

  auto again = nav->push<int>(tk::ModalBottomSheetRoute::create({.builder = [](auto&) { return label("x"); }}));
  tester.pumpAndSettle();
  // router->pop() takes the topmost route, here the sheet and not the page under it, and hands 5
  // to the caller of push<int>.
  EXPECT_TRUE(router->pop(std::any(5)));
  tester.pumpAndSettle();
  EXPECT_EQ(again.get(), 5);
  EXPECT_EQ(router->location(), "/sheets");
}

TEST_F(RouterFixture, WrongOrMissingExtraGivesTheErrorPage) {
  make();
  router->push("/sheets/typed", std::any(Sheet{4})).ignore();
  tester.pumpAndSettle();
  EXPECT_THAT(tk::find::byText("typed 4"), findsOneWidget());
  // Same path, but the extra is a string, so the type check fails; the go() after it covers the
  // case of no extra at all.
  router->go("/sheets/typed", std::any(std::string("not a sheet")));
  tester.pumpAndSettle();
  EXPECT_THAT(tk::find::byTextContaining("error: The page at /sheets/typed needs"), findsOneWidget());
  router->go("/sheets/typed");
  tester.pumpAndSettle();
  EXPECT_THAT(tk::find::byTextContaining("and got none"), findsOneWidget());
}

// A query may carry a secret (a sign-in link's password): error pages and
// console lines name the path alone.
TEST_F(RouterFixture, ErrorsNameLocationsWithoutTheirQuery) {
  make();
  tk::Log::ScopedCapture console;
  // Each link fails in its own way: an unknown path, a redirect loop, and a page whose extra is
  // missing.
  for (const auto* link : {"/nowhere?pw=secret", "/loop/a?pw=secret", "/sheets/typed?pw=secret"}) {
    router->go(link);
    tester.pumpAndSettle();
    ASSERT_NE(router->state(), nullptr);
    EXPECT_THAT(tk::find::byTextContaining("secret"), findsNothing()) << link;
  }
  EXPECT_THAT(tk::find::byTextContaining("error: The page at /sheets/typed needs"), findsOneWidget());
  for (const auto& line : console.lines()) EXPECT_THAT(line, ::testing::Not(::testing::HasSubstr("secret")));
  // Without this check the loop above would pass even if nothing had been logged.
  EXPECT_FALSE(console.lines().empty());
}

TEST(RouterState, ParamsQueryAndExtraMaps) {
  tk::RouterState state;
  state.queryParameters = {{"email", "a b@c.d"}};
  state.extra = tk::ExtraMap{{"quizNumber", 3}, {"sheet", std::string("s")}};
  EXPECT_EQ(state.query("email"), "a b@c.d");
  EXPECT_EQ(state.query("missing"), std::nullopt);
  EXPECT_EQ(state.extraField<int>("quizNumber"), 3);
  // An absent key gives a null pointer here, while extraField throws when the stored type differs,
  // as with the string under "sheet".
  EXPECT_EQ(state.maybeExtraField<int>("absent"), nullptr);
  EXPECT_THROW(state.extraField<int>("sheet"), tk::ExtraTypeError);
  // Path parameters are stricter than queries: a missing one throws, where query() gives nullopt.
  EXPECT_THROW((void)state.param("id"), std::out_of_range);
}

}  // namespace

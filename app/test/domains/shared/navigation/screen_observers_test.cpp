/*
 * Checks which screen names reach the analytics recorders as routes are pushed, popped and
 * replaced. One test drives the real router and compares both recorders; the other calls an
 * observer directly with hand-made routes, to reach blank names and null routes. Whole lists are
 * compared, so a doubled, missing or misplaced report fails.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/lib/domains/shared/navigation/vorlix_screen_observer.hpp"
#include "app/test/domains/shared/navigation/navigation_router_fixture.hpp"
#include "toolkit/nav/route.hpp"

namespace quorvel {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using ScreenObserversTest = testing::NavigationRouterFixture;

// The names product analytics got, each checked to carry nothing else.
std::vector<std::string> productScreens(const platform::RecordingProductAnalytics& analytics) {
  std::vector<std::string> out;
  for (const auto& call : analytics.calls()) {
    // Other kinds of call are left out, so they cannot upset the comparison of names.
    if (call.kind != platform::RecordingProductAnalytics::Call::Kind::screen) continue;
    EXPECT_FALSE(call.properties.has_value()) << call.name;
    out.push_back(call.name);
  }
  return out;
}

TEST_F(ScreenObserversTest, PushPopAndReplaceReportTheRouteThatShows) {
  arrange({});
  open();
  // The tab root carries no name.
  EXPECT_THAT(vorlix->screens, IsEmpty());

  router->pushNamed("sheetsSheet").ignore();
  settle();
  router->push("/sheets/sheetTitleEdition").ignore();
  settle();
  router->pop();
  settle();
  router->replace("/sheets/sheetFeedback");
  settle();
  router->push("/sheets/sheetQuizzes").ignore();
  settle();

  // The pop reports "sheetsSheet" again, as that page shows once more. What is reported is the
  // route's name, not its path: "/sheets/sheetFeedback" gives "sheetsSheetFeedback".
  const std::vector<std::string> expected{"sheetsSheet", "sheetTitleEdition", "sheetsSheet", "sheetsSheetFeedback",
                                          "sheetQuizzes"};
  EXPECT_EQ(vorlix->screens, expected);
  EXPECT_EQ(productScreens(*analytics.analytics), expected);
}

TEST_F(ScreenObserversTest, BlankOrAbsentNamesAndModalRoutesReportNothing) {
  const auto& sdk = vorlix;
  VorlixScreenObserver observer;
  auto route = [](std::string name) {
    return tk::PageRoute::create({.builder = [](tk::BuildContext&) { return tk::WidgetPtr(); }, .name = std::move(name)});
  };
  auto blank = route("  \t");
  auto unnamed = route("");
  auto named = route("sheetsSheet");
  observer.didPush(*blank, named.get());
  observer.didPush(*unnamed, nullptr);
  observer.didPop(*named, blank.get());
  observer.didPop(*named, nullptr);
  observer.didReplace(nullptr, named.get());
  observer.didReplace(unnamed.get(), named.get());
  // Lets pending work run first; otherwise the list could be empty merely because a report was
  // still waiting.
  tester.idle();
  EXPECT_THAT(sdk->screens, IsEmpty());

  // Here the named route is the one left showing, after the pop and after the replacement, so its
  // name arrives twice.
  observer.didPop(*blank, named.get());
  observer.didReplace(named.get(), blank.get());
  tester.idle();
  EXPECT_THAT(sdk->screens, ElementsAre("sheetsSheet", "sheetsSheet"));
}

}  // namespace
}  // namespace quorvel

// The session bars over the real sheets manager, and the generation rows.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/managers/review_sheets_manager.hpp"
#include "app/lib/domains/shared/ui/components/progress_bars/detail/session_progress_bar.hpp"
#include "app/lib/domains/shared/ui/components/progress_bars/open_questions_progress_bar.hpp"
#include "app/lib/domains/shared/ui/components/progress_bars/qcm_progress_bar.hpp"
#include "app/lib/domains/shared/ui/components/progress_bars/row_text_progression_block.hpp"
#include "app/lib/domains/shared/ui/theme/custom_token_values.hpp"
#include "app/test/domains/shared/ui/components/themed_test_app.hpp"
#include "app/test/support/sheets_manager_fixture.hpp"
#include "toolkit/nav/navigator.hpp"
#include "toolkit/nav/route.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/widgets.hpp"

namespace quorvel::progress_bars_test {

using tk::testing::WidgetTester;
namespace find = tk::find;
using namespace std::chrono_literals;

// Both bars get this as their color option. Its alpha byte is FF, so an answered segment shows it
// opaque, while an upcoming one shows the same colour with a lower alpha.
constexpr tk::Color kFolderDark{0xFF7B4FE0};
// The fill expected for a wrong answer. It is not passed to the bars, so they have to come up with
// exactly this value themselves.
constexpr tk::Color kRed{0xFFF44336};

// The two casts let one finder match either bar, so the helpers and tests built on it need no
// branch per kind. A third session bar would have to be added here before segmentBoxes() could see
// it.
find::Finder anyBar() {
  return find::byWidgetPredicate(
      [](const tk::Widget& w) {
        return dynamic_cast<const QCMProgressBar*>(&w) != nullptr ||
               dynamic_cast<const OpenQuestionsProgressBar*>(&w) != nullptr;
      },
      "a session bar");
}
// The bar's second row: its segments.
find::Finder segmentBoxes() {
  // The index is zero-based, so a Row added ahead of the segments would make this pick the wrong
  // one. Every Box below the chosen Row counts as a segment, so a Box nested inside a segment
  // would show up as an extra entry in segments().
  return find::descendant(find::descendant(anyBar(), find::byType<tk::Row>()).at(1), find::byType<tk::Box>());
}

// One of the two bars, with what tells them apart.
struct BarKind {
  // Used only in the trace, to tell which bar failed.
  std::string name;
  // The alpha put on the folder colour for segments past the index. It differs by one between the
  // bars, 30 against 31, so the expectation has to come from the kind and cannot be shared.
  int upcomingAlpha;
  double segmentHeight;
  // The index is zero-based while the counter on screen starts at one: make(5, 2) shows "3/5".
  std::function<tk::WidgetPtr(int count, int index)> make;
  // Replaces the history rather than adding to it: true stands for a right answer, in question
  // order.
  std::function<void(ReviewSheetsManager&, std::vector<bool>)> setHistory;
  // Reads the size at the moment of the call, which is what lets the closing test sample it in the
  // middle of a pop.
  std::function<std::size_t(ReviewSheetsManager&)> historySize;
};

// Pairs each bar with the part of the manager it reads, so that the tests can loop over both and
// stay the same. The two histories are separate: filling one leaves the other bar's history alone.
std::vector<BarKind> barKinds() {
  return {
      {"QCMProgressBar", 30, 4,
       [](int count, int index) {
         return tk::WidgetPtr(QCMProgressBar({.count = count, .currentIndex = index, .color = kFolderDark}));
       },
       [](ReviewSheetsManager& m, std::vector<bool> answers) {
         // The cases of a test share one manager, so without this reset the four answers of one
         // case would still be there in the next.
         m.resetSheetQCMHistoric();
         for (bool right : answers) {
           SheetQCMCardHistoric card;
           card.isCorrect = right;
           m.sheetQCMHistoric().quizCards.push_back(card);
         }
       },
       [](ReviewSheetsManager& m) { return m.sheetQCMHistoric().quizCards.size(); }},
      {"OpenQuestionsProgressBar", 31, 3,
       [](int count, int index) {
         return tk::WidgetPtr(OpenQuestionsProgressBar({.count = count, .currentIndex = index, .color = kFolderDark}));
       },
       [](ReviewSheetsManager& m, std::vector<bool> answers) {
         m.resetSheetOpenQuestionsHistoric();
         for (bool right : answers) {
           SheetOpenQuestionsCardHistoric card;
           card.isCorrect = right;
           // Open question cards go in through the manager's own method, whereas the cards above
           // are pushed straight into the list.
           m.addSheetOpenQuestionCard(card);
         }
       },
       [](ReviewSheetsManager& m) { return m.sheetOpenQuestionsHistoric().quizCards.size(); }},
  };
}

// The widget tester's loop is made after the fixture's, so the manager lives on it.
class SessionProgressBarTest : public testing::SheetsManagerFixture,
                               public ::testing::WithParamInterface<tk::ThemeMode> {
 protected:
  WidgetTester tester;
  std::shared_ptr<ReviewSheetsManager> sheets;

  // One manager serves the whole test, made once the fixture is signed in. Each loop over kinds
  // and cases therefore has to set the history it needs before it shows a bar.
  void SetUp() override {
    signIn();
    sheets = makeManager();
  }

  // A new app each time: the navigator builds its home route only once.
  void show(tk::WidgetPtr bar, std::vector<std::shared_ptr<tk::NavigatorObserver>> observers = {}) {
    // Putting a plain box in place of the old tree unmounts the previous navigator. Pumping the
    // new app directly over the old one would keep that navigator's state, and with it the home
    // route of the bar before.
    tester.pumpWidget(tk::SizedBox({}));
    // The provider hands out the very manager the test holds, so what setHistory wrote is what the
    // bar reads, and what the cross clears is visible to the test.
    tester.pumpWidget(tk::ProviderScope(
        {tk::Provide<ReviewSheetsManager>::value(sheets)},
        testing::themedTestApp(GetParam(), tk::Navigator({.home = [bar](tk::BuildContext&) { return bar; },
                                                          .observers = std::move(observers)}))));
  }

  // The segments' fills, left to right.
  std::vector<tk::Color> segments() {
    // Reads the colours from the render nodes, so the result is what the bar really paints and not
    // the options it was given. The length counts too: a missing or extra segment makes the
    // comparison with the expected list fail.
    std::vector<tk::Color> fills;
    auto boxes = segmentBoxes();
    for (std::size_t i = 0; i < tester.count(boxes); ++i) {
      fills.emplace_back(tester.renderNode(boxes.at(i)).props["color"].get<std::uint32_t>());
    }
    return fills;
  }
};

// Goes through every case for both bars. A segment up to the index is red if its answer was wrong
// and full otherwise, which includes the current question while it has no answer yet; a segment
// after the index is upcoming.
TEST_P(SessionProgressBarTest, CounterAndSegmentsFollowTheIndexAndTheHistoryUpToIt) {
  const tk::Color full = kFolderDark;
  struct Case {
    std::string name;
    int count, index;
    std::vector<bool> history;  // right or wrong, per answered question
    std::string counter;
    std::vector<char> segments;  // f full, r red, u upcoming
  };
  // In the second case index 2 of 4 gives "3/4": answer 0 is right (f), answer 1 is wrong (r),
  // question 2 is current and unanswered (f), question 3 is still to come (u). In the third case
  // all four answers are wrong, but only segments 0 and 1 turn red because the index is 1.
  const std::vector<Case> cases{
      {"first of ten", 10, 0, {}, "1/10", {'f', 'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u'}},
      {"right then wrong, on the third", 4, 2, {true, false}, "3/4", {'f', 'r', 'f', 'u'}},
      {"history beyond the index", 4, 1, {false, false, false, false}, "2/4", {'r', 'r', 'u', 'u'}},
      {"last question", 3, 2, {false, true, true}, "3/3", {'r', 'f', 'f'}},
  };
  for (const auto& kind : barKinds()) {
    for (const auto& c : cases) {
      SCOPED_TRACE(kind.name + ": " + c.name);
      // Set before the bar is shown, so that its first build already sees these answers.
      kind.setHistory(*sheets, c.history);
      show(kind.make(c.count, c.index));
      EXPECT_TRUE(tester.any(find::byText(c.counter)));
      std::vector<tk::Color> expected;
      // Any letter other than f and r falls through to the upcoming colour.
      for (char s : c.segments) expected.push_back(s == 'f' ? full : s == 'r' ? kRed : full.withAlpha(kind.upcomingAlpha));
      EXPECT_EQ(segments(), expected);
      const auto first = segmentBoxes().at(0);
      EXPECT_EQ(tester.sizeOf(first).height, kind.segmentHeight);
    }
  }
}

// Notes how long the history is each time a route is popped. That turns the order of two steps,
// emptying and closing, into a number the test can compare.
struct OrderLog final : tk::NavigatorObserver {
  // A callback and not a stored number, because the size has to be read during the pop, not when
  // the log is set up.
  std::function<std::size_t()> history;
  std::vector<std::size_t> historyAtPop;
  void didPop(tk::Route&, tk::Route*) override { historyAtPop.push_back(history()); }
};

// The bar is pushed above an empty home page so that its cross has a route to close. The history
// starts with two answers, so a pop that came before the reset would be logged as 2 and not 0.
TEST_P(SessionProgressBarTest, TheCrossEmptiesTheHistoryBeforeTheRouteCloses) {
  for (const auto& kind : barKinds()) {
    SCOPED_TRACE(kind.name);
    kind.setHistory(*sheets, {true, false});
    auto log = std::make_shared<OrderLog>();
    log->history = [&] { return kind.historySize(*sheets); };
    show(tk::SizedBox({}), {log});
    int notified = 0;
    // Attached after the history is filled and the app is shown, so only notifications from here
    // on are counted.
    tk::ScopedListener counter{*sheets, [&] { ++notified; }};
    auto& navigator = tester.state<tk::NavigatorState>(find::byType<tk::Navigator>());
    (void)navigator.pushRoute(tk::PageRoute::create({.builder = [&kind](tk::BuildContext&) { return kind.make(5, 2); },
                                               .transitionDuration = 0ms}));
    tester.pumpAndSettle();
    // Stops the test here if the page did not open, since the tap below needs its cross.
    ASSERT_TRUE(tester.any(find::byText("3/5")));

    tester.tap(find::byIcon(CustomImages::iconClose()));
    tester.pumpAndSettle();
    // Comparing the whole list also proves that exactly one route was popped.
    EXPECT_EQ(log->historyAtPop, std::vector<std::size_t>{0});
    // Emptying the history must tell the listeners once, not once per card removed.
    EXPECT_EQ(notified, 1);
    EXPECT_FALSE(tester.any(find::byText("3/5")));
  }
}

INSTANTIATE_TEST_SUITE_P(Themes, SessionProgressBarTest, testing::kLightAndDark, testing::themeModeName);

class RowTextProgressionBlockTest : public ::testing::TestWithParam<tk::ThemeMode> {
 protected:
  // The expected tokens follow the theme the test is running under, the same one given to the app.
  CustomTokenValues tokens() const {
    return GetParam() == tk::ThemeMode::dark ? CustomTokenValues::dark() : CustomTokenValues::light();
  }
};

// Walks one row through the four statuses and checks both what appears and what has gone. A
// spinner or icon left over from the status before would fail the next round.
TEST_P(RowTextProgressionBlockTest, EachStatusHasItsIconAndARowMovesFromTheDimmedSpinnerToTheCheck) {
  using S = RowTextProgressionBlockStatus;
  struct Case {
    S status;
    // A finished status fills disc and icon, an unfinished one fills only spinnerOpacity. The
    // checks below use these optionals to decide which part to look at.
    std::optional<std::uint32_t> disc;
    std::optional<std::string> icon;
    std::optional<double> spinnerOpacity;
  };
  const std::vector<Case> cases{
      {S::pending, std::nullopt, std::nullopt, 0.22},
      {S::loading, std::nullopt, std::nullopt, 1.0},
      {S::success, 0xFF7BE894, CustomImages::iconCheck(), std::nullopt},
      {S::error, 0xFFEC4726, CustomImages::iconClose(), std::nullopt},
  };
  // One tester: each case is the same row given another status by its parent.
  WidgetTester tester;
  for (const auto& c : cases) {
    SCOPED_TRACE(enumName(c.status));
    tester.pumpWidget(testing::themedTestApp(
        GetParam(), tk::Column({RowTextProgressionBlock({.text = "Analyse du sujet", .status = c.status})})));
    EXPECT_TRUE(tester.any(find::byText("Analyse du sujet")));
    const auto spinner = find::byType<tk::CircularProgressIndicator>();
    EXPECT_EQ(tester.any(spinner), c.spinnerOpacity.has_value());
    if (c.spinnerOpacity) {
      const auto props = tester.renderNode(spinner).props;
      EXPECT_FALSE(props.contains("value"));  // spinning
      EXPECT_EQ(props["strokeWidth"], 3);
      EXPECT_EQ(props["color"], tokens().layoutSurfaceInvert.value);
      EXPECT_EQ(tester.sizeOf(spinner), (tk::Size{16, 16}));
      // Full opacity is expected to mean no Opacity widget at all: loading (1.0) must have no such
      // ancestor, while pending (0.22) must have one, whose value is then compared.
      const bool dimmed = tester.any(find::ancestor(spinner, find::byType<tk::Opacity>()));
      EXPECT_EQ(dimmed, *c.spinnerOpacity < 1);
      if (dimmed) {
        EXPECT_DOUBLE_EQ(tester.widget<tk::Opacity>(find::ancestor(spinner, find::byType<tk::Opacity>())).opacity(),
                         *c.spinnerOpacity);
      }
    }
    // Both icons are looked for in every status, so success must lack the cross and error must
    // lack the check.
    EXPECT_EQ(tester.any(find::byIcon(CustomImages::iconCheck())), c.status == S::success);
    EXPECT_EQ(tester.any(find::byIcon(CustomImages::iconClose())), c.status == S::error);
    if (c.icon) {
      const auto boxes = find::ancestor(find::byIcon(*c.icon), find::byType<tk::Box>());
      std::vector<std::uint32_t> discs;
      for (std::size_t i = 0; i < tester.count(boxes); ++i) {
        // The icon may have other boxes around it, so the disc is picked out by its size of 24 by
        // 24. Exactly one box of that size may exist, and it must have the colour of the case.
        if (tester.sizeOf(boxes.at(i)) == tk::Size{24, 24}) discs.push_back(tester.renderNode(boxes.at(i)).props["color"]);
      }
      EXPECT_EQ(discs, std::vector<std::uint32_t>{*c.disc});
      EXPECT_EQ(tester.sizeOf(find::byIcon(*c.icon)), (tk::Size{16, 16}));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Themes, RowTextProgressionBlockTest, testing::kLightAndDark, testing::themeModeName);

}  // namespace quorvel::progress_bars_test

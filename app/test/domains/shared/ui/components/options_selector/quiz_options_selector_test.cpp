// The quiz answer list: locking the answer in, its look, the clapping hands on
// the fake clock, and asking again through the controller.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/components/blocks/markdown_latex_text.hpp"
#include "app/lib/domains/shared/ui/components/options_selector/animated_option_frame.hpp"
#include "app/lib/domains/shared/ui/components/options_selector/options_selector_controller.hpp"
#include "app/lib/domains/shared/ui/components/options_selector/quiz_options_selector.hpp"
#include "app/lib/domains/shared/ui/theme/custom_token_values.hpp"
#include "app/test/domains/shared/ui/components/themed_test_app.hpp"
#include "toolkit/testing/matchers.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/widgets.hpp"

namespace quorvel::quiz_options_selector_test {

using tk::testing::findsNothing;
using tk::testing::findsOneWidget;
using tk::testing::WidgetTester;
namespace find = tk::find;

using namespace std::chrono_literals;

// One call of the quiz list's `onSelect`. `isCorrect` is the list's own verdict on the tapped row.
struct Answer {
  std::vector<std::string> selected;
  int index;
  bool isCorrect;
  friend bool operator==(const Answer&, const Answer&) = default;
};

// The right answer is in the middle, at index 1. A wrong tap on row 0 therefore leaves row 2 as an
// ordinary row that was neither tapped nor right, and the three looks can be checked side by side.
const std::vector<Option> kCapitals{
    {.value = "Lyon", .label = "Lyon"},
    {.value = "Paris", .label = "Paris", .isCorrect = true},
    {.value = "Marseille", .label = "Marseille"},
};

class QuizOptionsSelectorTest : public ::testing::TestWithParam<tk::ThemeMode> {
 protected:
  CustomTokenValues tokens() const {
    return GetParam() == tk::ThemeMode::dark ? CustomTokenValues::dark() : CustomTokenValues::light();
  }
  void pump(WidgetTester& tester, tk::WidgetPtr list) {
    tester.pumpWidget(testing::themedTestApp(GetParam(), tk::Scaffold({}, tk::Column({std::move(list)}))));
  }
  // The list keeps a pointer to the controller and a reference to `answers`, so both must outlive
  // it. The tests declare them before the tester: locals are destroyed in reverse order, so the
  // tree goes first.
  QuizOptionsSelector quiz(OptionsSelectorController& controller, std::vector<Answer>& answers,
                           std::optional<FolderColor> folder = std::nullopt) {
    return QuizOptionsSelector({.options = kCapitals,
                                .folderColor = folder,
                                .onSelect = [&answers](const std::vector<std::string>& s, int i, bool right) {
                                  answers.push_back({s, i, right});
                                },
                                .controller = &controller});
  }
  // Taps a row by its label, lets the tap take effect in one frame, then waits for the row
  // animation to end so that `lookOf` reads final colours.
  static void answer(WidgetTester& tester, const std::string& label) {
    tester.tap(find::byText(label));
    tester.pump();
    tester.pump(200ms);  // the rows' new look
  }
};

// Row i's fill and border, as drawn.
std::pair<tk::Color, tk::Color> lookOf(WidgetTester& tester, std::size_t i) {
  // Here the fill and border are on the frame's own node. The border is expected to be 2 wide even
  // when transparent, so answering changes its colour and not the row's size.
  auto props = tester.renderNode(find::byType<AnimatedOptionFrame>().at(i)).props;
  EXPECT_EQ(props["border"]["top"]["width"], 2);
  return {tk::Color(props["color"].get<std::uint32_t>()), tk::Color(props["border"]["top"]["color"].get<std::uint32_t>())};
}

TEST_P(QuizOptionsSelectorTest, TheFirstTapLocksTheAnswerInAndShowsWhichWereRight) {
  const auto t = tokens();
  const tk::Color ink{0xFF161614};
  const tk::Color none = tk::colors::transparent;
  struct Case {
    std::string name;
    std::optional<std::string> tap;
    // One pair per row, in the order of `kCapitals`.
    std::vector<std::pair<tk::Color, tk::Color>> rows;  // fill, border
    std::optional<Answer> answer;
    bool badge, cross, clap;
  };
  // After a right answer the tapped row has both the selected fill and the ink border. After a
  // wrong one these are split: the tapped row 0 gets the ink border on the unanswered fill, while
  // the right row 1 gets the selected fill without a border. The untouched row 2 looks the same in
  // both cases.
  const std::vector<Case> cases{
      {"unanswered", std::nullopt, {{t.layoutOpacityMedium, none}, {t.layoutOpacityMedium, none}, {t.layoutOpacityMedium, none}},
       std::nullopt, false, false, false},
      {"right answer",
       "Paris",
       {{t.selectorQuizUnselected, none}, {t.selectorQuizSelected, ink}, {t.selectorQuizUnselected, none}},
       Answer{{"Paris"}, 1, true},
       true, false, true},
      {"wrong answer",
       "Lyon",
       {{t.layoutOpacityMedium, ink}, {t.selectorQuizSelected, none}, {t.selectorQuizUnselected, none}},
       Answer{{"Lyon"}, 0, false},
       false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OptionsSelectorController controller;
    std::vector<Answer> answers;
    WidgetTester tester;
    pump(tester, quiz(controller, answers));
    if (c.tap) answer(tester, *c.tap);
    for (std::size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(lookOf(tester, i), c.rows[i]) << "row " << i;
    EXPECT_EQ(answers.size(), c.answer ? 1U : 0U);
    // The emptiness check guards `front()`, since the size expectation above does not stop the
    // test when it fails.
    if (c.answer && !answers.empty()) EXPECT_EQ(answers.front(), *c.answer);
    EXPECT_EQ(tester.haptics(), std::vector<std::string>(c.answer ? 1 : 0, "mediumImpact"));
    EXPECT_EQ(tester.count(find::byIcon(CustomImages::iconAcquired())), c.badge ? 1U : 0U);
    const auto animated = [&](const std::string& asset) {
      // The predicate holds its own copy of the asset name, because the finder is returned from
      // this lambda and must not refer to its parameter.
      return find::byWidgetPredicate(
          [asset](const tk::Widget& w) {
            const auto* a = dynamic_cast<const tk::AnimatedImage*>(&w);
            return a != nullptr && a->options().asset == asset;
          },
          asset);
    };
    // The cross belongs to a wrong answer and the clapping hands to a right one; before any answer
    // neither may be in the tree.
    EXPECT_EQ(tester.count(animated(CustomImages::crossGif())), c.cross ? 1U : 0U);
    EXPECT_EQ(tester.count(animated(CustomImages::animationClapHands())), c.clap ? 1U : 0U);

    // Without an answer the tap below would be the first one and would count.
    if (!c.answer) continue;
    // Once answered, further taps change nothing and report nothing.
    tester.tap(find::byText("Marseille"));
    // Longer than the row animation, so a late change of look would have finished before the
    // checks.
    tester.pump(300ms);
    EXPECT_EQ(answers.size(), 1U);
    EXPECT_EQ(tester.haptics().size(), 1U);
    EXPECT_EQ(lookOf(tester, 2), c.rows[2]);
  }
}

TEST_P(QuizOptionsSelectorTest, HandsSlideDownAndFadeInThenGoBackUp) {
  struct Moment {
    std::chrono::milliseconds at;  // since the tap
    double dy, opacity;
  };
  // The slide eases in and out over 1200 ms; the fade eases in over the first
  // 600 ms; then the whole runs backwards.
  const std::vector<Moment> timeline{
      {0ms, -1.3, 0}, {600ms, -0.8, 1}, {1200ms, -0.3, 1}, {1800ms, -0.8, 1}, {2400ms, -1.3, 0},
  };
  OptionsSelectorController controller;
  std::vector<Answer> answers;
  WidgetTester tester;
  pump(tester, quiz(controller, answers));
  tester.tap(find::byText("Paris"));
  // A frame without elapsed time starts the animation, so the moments count from here.
  tester.pump();
  std::chrono::milliseconds now{0};
  for (const auto& m : timeline) {
    SCOPED_TRACE(m.at.count());
    // The moments are absolute times while `pump` takes a duration, so each step advances by the
    // difference: 0 ms first, then 600 ms each time.
    tester.pump(m.at - now);
    now = m.at;
    const auto slide = tester.renderNode(find::byType<tk::FractionalTranslation>()).props["translation"];
    // The sideways offset stays at 0.3 throughout; only the vertical one is animated.
    EXPECT_NEAR(slide[0].get<double>(), 0.3, 1e-9);
    EXPECT_NEAR(slide[1].get<double>(), m.dy, 1e-4);
    EXPECT_NEAR(tester.renderNode(find::byType<tk::Opacity>()).props["opacity"].get<double>(), m.opacity, 1e-4);
  }
  // The hands are as high as a row and as wide as the list.
  const auto hands = tester.rectOf(find::byType<tk::AnimatedImage>());
  EXPECT_DOUBLE_EQ(hands.height, 72);
  EXPECT_DOUBLE_EQ(hands.width, tester.rectOf(find::byType<AnimatedOptionFrame>().at(1)).width);
}

TEST_P(QuizOptionsSelectorTest, ResetAsksAgain) {
  OptionsSelectorController controller;
  std::vector<Answer> answers;
  WidgetTester tester;
  pump(tester, quiz(controller, answers));
  // A wrong answer first, so the reset has an ink border, a highlighted right row and an animated
  // cross to clear.
  answer(tester, "Lyon");
  controller.reset();
  // The rows go back to the unanswered look through the same 200 ms animation.
  tester.pump(200ms);
  for (std::size_t i = 0; i < kCapitals.size(); ++i) {
    EXPECT_EQ(lookOf(tester, i), std::make_pair(tokens().layoutOpacityMedium, tk::colors::transparent)) << i;
  }
  EXPECT_THAT(find::byType<tk::AnimatedImage>(), findsNothing());
  answer(tester, "Paris");
  // The reset unlocks the list but does not report anything, so there are exactly two entries, one
  // for each accepted tap.
  EXPECT_EQ(answers, (std::vector<Answer>{{{"Lyon"}, 0, false}, {{"Paris"}, 1, true}}));
}

TEST_P(QuizOptionsSelectorTest, ResetAfterTheListHasGoneDoesNothing) {
  OptionsSelectorController controller;
  std::vector<Answer> answers;
  WidgetTester tester;
  pump(tester, quiz(controller, answers));
  answer(tester, "Paris");
  // Checked first so that the later "not attached" is known to come from the removal. Without it,
  // a controller that had never been attached would pass too.
  ASSERT_TRUE(controller.isAttached());
  pump(tester, tk::SizedBox({}));
  EXPECT_FALSE(controller.isAttached());
  controller.reset();  // the disposed list must not run
  tester.pump();
  EXPECT_EQ(tester.takeException(), nullptr);
}

TEST_P(QuizOptionsSelectorTest, ANewListOfTheSameQuestionKeepsTheController) {
  // The next question's list replaces the previous one in the same frame: the
  // old list goes after the new one has attached, and must not detach it.
  OptionsSelectorController controller;
  std::vector<Answer> answers;
  WidgetTester tester;
  // The differing keys make the second pump create a new list state instead of updating the first
  // one, which is what brings about the overlap described above.
  pump(tester, tk::keyed(tk::ValueKey(std::string("q1")), quiz(controller, answers)));
  pump(tester, tk::keyed(tk::ValueKey(std::string("q2")), quiz(controller, answers)));
  answer(tester, "Lyon");
  controller.reset();
  tester.pump(200ms);
  // Tapping "Lyon" had given row 0 an ink border. Had the old list detached the new one, the reset
  // would not have reached it and the border would still be there.
  EXPECT_EQ(lookOf(tester, 0).second, tk::colors::transparent);
  answer(tester, "Paris");
  // The second answer is accepted only because the reset released the lock, which again needs the
  // controller to be attached to the new list.
  EXPECT_EQ(answers.size(), 2U);
}

TEST_P(QuizOptionsSelectorTest, BadgeTakesTheLightShadeOfTheFolderColour) {
  struct Case {
    std::optional<FolderColor> folder;
    tk::Color fill;
  };
  // Without a folder the badge uses the theme's `acquiredTag`, which is why that entry goes
  // through `tokens()`. The folder shades are literals, expected to be the same in both modes.
  const std::vector<Case> cases{
      {std::nullopt, tokens().acquiredTag},        {FolderColor::lavanda, 0xFFDDCEFF},
      {FolderColor::cucumber, 0xFFABF5BC},        {FolderColor::mimosa, 0xFFFFE796},
      {FolderColor::evian, 0xFFCBD8FF},           {FolderColor::pinky, 0xFFFED3FF},
      {FolderColor::mandarin, 0xFFFFC092},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fill.value);
    OptionsSelectorController controller;
    std::vector<Answer> answers;
    WidgetTester tester;
    pump(tester, quiz(controller, answers, c.folder));
    answer(tester, "Paris");
    // The badge is recognised by its width of 32 alone; its height is checked separately below.
    const auto badge = find::byWidgetPredicate(
        [](const tk::Widget& w) {
          const auto* box = dynamic_cast<const tk::Box*>(&w);
          return box != nullptr && box->options().width == 32.0;
        },
        "badge");
    EXPECT_EQ(tester.renderNode(badge).props["color"], c.fill.value);
    EXPECT_EQ(tester.sizeOf(badge), (tk::Size{32, 32}));
    EXPECT_EQ(tester.renderNode(find::byIcon(CustomImages::iconAcquired())).props["color"], 0xFF161614);
  }
}

TEST_P(QuizOptionsSelectorTest, ShortScreensGetCompactRows) {
  struct Case {
    double screenHeight, minHeight, fontSize;
    int weight;
  };
  // The switch lies between 814 and 815: at 814 the rows are 64 high with text of size 12 and
  // weight 600, at 815 they are 72 high with size 14 and weight 700. Testing both neighbours pins
  // the limit exactly.
  const std::vector<Case> cases{{814, 64, 12, 600}, {815, 72, 14, 700}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screenHeight);
    OptionsSelectorController controller;
    std::vector<Answer> answers;
    // The screen height has to be set when the tester is created, so each case has its own tester.
    // The width is the same in both, which leaves height as the only cause of a difference.
    WidgetTester tester({.surfaceSize = {390, c.screenHeight}});
    pump(tester, quiz(controller, answers));
    EXPECT_DOUBLE_EQ(tester.sizeOf(find::byType<AnimatedOptionFrame>().first()).height, c.minHeight);
    auto style = tester.renderNode(find::byText("Paris")).props["style"];
    EXPECT_EQ(style["size"], c.fontSize);
    EXPECT_EQ(style["weight"], c.weight);
    EXPECT_EQ(style["color"], 0xFF000000);
  }
}

TEST_P(QuizOptionsSelectorTest, LongAnswersStopAtTwoLinesUnlessTheTextIsEnlarged) {
  struct Case {
    double textScale;
    // JSON values, so that one field can hold a number or a string as well as null, which stands
    // for no line limit and no overflow rule.
    nlohmann::ordered_json maxLines, overflow;
  };
  // The 0.9 case shows that the limit also holds for reduced text and is not tied to a factor of
  // exactly 1. At 1.3 the limit is gone, so enlarged answers are not cut off.
  const std::vector<Case> cases{{1.0, 2, "ellipsis"}, {0.9, 2, "ellipsis"}, {1.3, nullptr, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.textScale);
    OptionsSelectorController controller;
    std::vector<Answer> answers;
    WidgetTester tester;
    tester.setTextScaleFactor(c.textScale);
    pump(tester, quiz(controller, answers));
    auto props = tester.renderNode(find::byText("Marseille")).props;
    EXPECT_EQ(props["maxLines"], c.maxLines);
    EXPECT_EQ(props["overflow"], c.overflow);
    EXPECT_EQ(props["autoShrink"], (nlohmann::ordered_json{{"minFontSize", 10}, {"step", 0.5}}));
  }
}

TEST_P(QuizOptionsSelectorTest, MarkdownAnswersAreReadWithTheirFormulasInTheRowsStyle) {
  OptionsSelectorController controller;
  WidgetTester tester;
  // No `onSelect` is given, so the tap at the end also covers a list that has nobody to report to.
  pump(tester, QuizOptionsSelector({.options = {{.value = "a", .label = "$x^2$ and **y**", .isCorrect = true}},
                                    .isLatex = true,
                                    .controller = &controller}));
  const auto& text = tester.widget<MarkdownLatexText>(find::byType<MarkdownLatexText>()).options();
  EXPECT_EQ(text.data, "$x^2$ and **y**");
  EXPECT_EQ(text.alignment, MarkdownLatexAlignment::start);
  // Stops the test before the two optional styles are dereferenced.
  ASSERT_TRUE(text.textStyle && text.mathStyle);
  // Formulas and text must share one style, or a formula would stand out in size or colour from
  // the words around it.
  EXPECT_EQ(*text.textStyle, *text.mathStyle);
  EXPECT_EQ(text.textStyle->fontWeight, tk::FontWeight::w700);
  EXPECT_EQ(text.textStyle->color, tk::colors::black);
  // A tap on the rendered text has to reach the row beneath. The badge shows that it counted as
  // the right answer.
  tester.tap(find::byType<MarkdownLatexText>());
  tester.pump();
  EXPECT_THAT(find::byIcon(CustomImages::iconAcquired()), findsOneWidget());
}

INSTANTIATE_TEST_SUITE_P(Themes, QuizOptionsSelectorTest, testing::kLightAndDark, testing::themeModeName);

}  // namespace quorvel::quiz_options_selector_test

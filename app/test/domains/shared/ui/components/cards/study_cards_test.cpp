// Memo-card faces with their scroll hint, and the flash-quiz question card.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/components/blocks/tag.hpp"
#include "app/lib/domains/shared/ui/components/cards/flash_card.hpp"
#include "app/lib/domains/shared/ui/components/cards/flash_card_scrollable_content.hpp"
#include "app/lib/domains/shared/ui/components/cards/quizz_card.hpp"
#include "app/lib/domains/shared/ui/theme/custom_token_values.hpp"
#include "app/test/domains/shared/ui/components/themed_test_app.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/widgets.hpp"

namespace quorvel::study_cards_test {

using tk::testing::WidgetTester;
namespace find = tk::find;
using namespace std::chrono_literals;

// Shows memo-card faces and quiz cards one at a time and checks what they draw and report. The
// fixture's show clears the tree before it mounts a card, so scroll positions and one-time reports
// start afresh. The scroll hint and the quiz card's gradient are both settled after a frame, which
// is why tests pump again before reading them. The text here is long enough to overflow a small
// face, and it fits a large one only on a very tall surface.
constexpr const char* kLongText =
    "La photosynthèse est le processus par lequel les plantes vertes, les algues et certaines bactéries "
    "transforment l'énergie lumineuse en énergie chimique. Elle se déroule dans les chloroplastes, où la "
    "chlorophylle capte la lumière. L'eau est décomposée, l'oxygène libéré, et le dioxyde de carbone fixé "
    "pour former des glucides grâce au cycle de Calvin. Ce processus est essentiel à la vie sur Terre car il "
    "produit l'oxygène que nous respirons et constitue la base de presque toutes les chaînes alimentaires. "
    "Les facteurs qui l'influencent sont la lumière, la température, la concentration en dioxyde de carbone "
    "et la disponibilité de l'eau.";

class StudyCardsTest : public ::testing::TestWithParam<tk::ThemeMode> {
 protected:
  WidgetTester tester;
  // Each call shows a new card: the one before is removed first.
  void show(tk::WidgetPtr card, tk::Size surface = {390, 844}) {
    // Without the empty tree in between, the next card could take over the state of the one
    // before, with its scroll offset and its reports already made.
    tester.pumpWidget(tk::SizedBox({}));
    tester.setSurfaceSize(surface);
    tester.pumpWidget(testing::themedTestApp(
        GetParam(), tk::Scaffold({}, tk::Align({.alignment = tk::Alignment::topCenter()}, std::move(card)))));
  }
  // The hint is recognised by its chevron icon, so a second chevron on the card would count as a
  // hint too.
  bool hintShown() { return tester.any(find::byIcon(CustomImages::iconChevronDown())); }
};

tk::WidgetPtr flashCard(MemoCard card, bool isBack, FlashCardType type, bool isActive) {
  tk::WidgetPtr face = FlashCard({.memoCard = std::move(card), .isBack = isBack, .type = type, .isActive = isActive});
  // A large face is as tall as its parent allows.
  return type == FlashCardType::large ? tk::WidgetPtr(tk::SizedBox({.height = 420}, std::move(face))) : face;
}

TEST_P(StudyCardsTest, OnlyTheFinalFullStopIsDropped) {
  // Only one stop goes: "Et ensuite..." keeps two of its three, and the point inside 3.14 stays.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"Et ensuite...", "Et ensuite.."}, {"Fin.", "Fin"}, {"Sans point", "Sans point"}, {"3.14", "3.14"}};
  for (const auto& [question, shown] : cases) {
    SCOPED_TRACE(question);
    show(flashCard(MemoCard("1", question, "Réponse.", std::nullopt), false, FlashCardType::small, true));
    EXPECT_TRUE(tester.any(find::byText(shown)));
    // The scrollable content already receives the shortened text, so the stop is dropped before it
    // gets there.
    EXPECT_EQ(tester.widget<FlashCardScrollableContent>(find::byType<FlashCardScrollableContent>()).options().text, shown);
  }
}

TEST_P(StudyCardsTest, EachFaceShowsItsTextLabelGridAndHint) {
  const auto t = GetParam() == tk::ThemeMode::dark ? CustomTokenValues::dark() : CustomTokenValues::light();
  struct Case {
    std::string name;
    bool isBack;
    FlashCardType type;
    bool isActive;
    std::string text;  // the face's text
    std::optional<std::string> grid;
    double textOpacity;
    // An opacity of 0.0 is not the same as none: the inactive large front keeps its label in the
    // tree but invisible, while a back has no label at all.
    std::optional<double> labelOpacity;  // none: no label
    bool answerHint;
    // The large fronts take 68, the others 16. The larger inset goes with the answer hint, whether
    // the face is active or not.
    double bottomInset;
    double radius, height;
    tk::Color fill;
  };
  const std::vector<Case> cases{
      {"small front", false, FlashCardType::small, true, "Quel gaz", CustomImages::patternGridRadial(), 1, 1.0, false,
       16, 16, 180, t.layoutDeep},
      {"large front", false, FlashCardType::large, true, "Quel gaz", CustomImages::patternGradientFade(), 1, 1.0, true,
       68, 24, 420, t.layoutDeep},
      {"large inactive front", false, FlashCardType::large, false, "Quel gaz", CustomImages::patternGradientFade(), 0,
       0.0, true, 68, 24, 420, t.layoutDeep},
      {"large back", true, FlashCardType::large, true, "Le dioxygène", std::nullopt, 1, std::nullopt, false, 16, 24,
       420, t.layoutSurfaceMedium},
      {"small back", true, FlashCardType::small, true, "Le dioxygène", std::nullopt, 1, std::nullopt, false, 16, 16, 180,
       t.layoutSurfaceMedium},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    show(flashCard(MemoCard("1", "Quel gaz ?", "Le dioxygène.", MemoCardType::definition), c.isBack, c.type, c.isActive));
    const auto& content = tester.widget<FlashCardScrollableContent>(find::byType<FlashCardScrollableContent>()).options();
    // The answer loses its final stop here as well; the question ends in a question mark and stays
    // whole.
    EXPECT_EQ(content.text, c.isBack ? "Le dioxygène" : "Quel gaz ?");
    EXPECT_EQ(content.insets.bottom, c.bottomInset);
    EXPECT_EQ(content.isActive, c.isActive);
    const auto text = find::byTextContaining(c.isBack ? "dioxygène" : "Quel gaz");
    // The text is in the tree even on an inactive face, where only its opacity is 0. If it is
    // missing, the test stops before the lookup below.
    ASSERT_TRUE(tester.any(text));
    EXPECT_DOUBLE_EQ(tester.widget<tk::Opacity>(find::ancestor(text, find::byType<tk::Opacity>())).opacity(),
                     c.textOpacity);

    const auto label = find::byText("sheet_memo_cards_type_definition");
    EXPECT_EQ(tester.any(label), c.labelOpacity.has_value());
    if (c.labelOpacity) {
      EXPECT_DOUBLE_EQ(tester.widget<tk::Opacity>(find::ancestor(label, find::byType<tk::Opacity>())).opacity(),
                       *c.labelOpacity);
    }
    EXPECT_EQ(tester.any(find::byText("sheet_memo_cards_session_view_display_answer")), c.answerHint);
    const auto grid = find::byType<tk::Image>();
    EXPECT_EQ(tester.any(grid), c.grid.has_value());
    if (c.grid) {
      EXPECT_EQ(tester.widget<tk::Image>(grid).source().path, *c.grid);
      // The dark theme draws the same pattern at 0.22 instead of full strength.
      EXPECT_DOUBLE_EQ(tester.widget<tk::Image>(grid).options().opacity, GetParam() == tk::ThemeMode::dark ? 0.22 : 1.0);
    }

    // The first box under the card is taken as the face itself. A box wrapped around it would be
    // measured in its place.
    const auto card = find::descendant(find::byType<FlashCard>(), find::byType<tk::Box>()).at(0);
    const auto props = tester.renderNode(card).props;
    EXPECT_EQ(props["color"], c.fill.value);
    EXPECT_EQ(props["border"]["top"]["width"], 5);
    EXPECT_EQ(props["border"]["top"]["color"], t.borderWhite.value);
    EXPECT_EQ(tester.sizeOf(card).height, c.height);
    EXPECT_EQ(tester.widget<tk::Box>(card).options().borderRadius, tk::BorderRadius::circular(c.radius));
  }
}

TEST(FlashCardScrollHintRule, ShownWhileMoreThanTwoLieBelow) {
  struct Case {
    double maxExtent, offset;
    bool shown;
  };
  // The limit of 2 is strict: 100 - 97.9 leaves 2.1 and shows the hint, 100 - 98 leaves exactly 2
  // and does not. A text that overflows by 1 never asks for it.
  const std::vector<Case> cases{{0, 0, false}, {100, 97.9, true}, {100, 98, false}, {100, 0, true}, {1, 0, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(FlashCardScrollableContent::wantsScrollHint(c.maxExtent, c.offset), c.shown)
        << c.maxExtent << ", " << c.offset;
  }
}

TEST_P(StudyCardsTest, TheHintShowsOverALongActiveTextUntilItsEndIsReached) {
  struct Case {
    std::string name;
    std::string text;
    bool isActive;
    bool hint;
  };
  const std::vector<Case> cases{
      {"short", "Court", true, false}, {"long", kLongText, true, true}, {"long, inactive", kLongText, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    show(flashCard(MemoCard("1", c.text, "Réponse", std::nullopt), false, FlashCardType::small, c.isActive));
    // Whether the text overflows is known only after the first layout, so the hint can appear in
    // the next frame at the earliest.
    tester.pump();
    EXPECT_EQ(hintShown(), c.hint);
  }
  // Scrolled to the end, it goes; back up, it comes again.
  show(flashCard(MemoCard("1", kLongText, "Réponse", std::nullopt), false, FlashCardType::small, true));
  tester.pump();
  ASSERT_TRUE(hintShown());
  // The drag is meant to go well past the end of the text, so the test need not know how far it
  // scrolls.
  tester.drag(find::byType<FlashCardScrollableContent>(), {0, -2000});
  tester.pumpAndSettle();
  EXPECT_FALSE(hintShown());
  tester.drag(find::byType<FlashCardScrollableContent>(), {0, 2000});
  tester.pumpAndSettle();
  EXPECT_TRUE(hintShown());
}

TEST_P(StudyCardsTest, TheHintIsCheckedAgainAfterTheSecondFrameOnly) {
  // The card grows between frames without a scroll: only the second
  // post-frame check sees that the text now fits.
  show(FlashCard({.memoCard = MemoCard("1", kLongText, "Réponse", std::nullopt), .type = FlashCardType::large}),
       {390, 500});
  EXPECT_FALSE(hintShown());  // the first check has asked for a rebuild
  tester.setSurfaceSize({390, 2000});
  // This frame draws the hint that the first check asked for, although the text fits by now. The
  // second check runs after it.
  tester.pump();
  EXPECT_TRUE(hintShown());
  tester.pump();
  // The second check found nothing left below, and the frame just pumped shows its result.
  EXPECT_FALSE(hintShown());
}

TEST_P(StudyCardsTest, QuizzCardReportsItsGradientOnceAfterTheFirstFrame) {
  const ReviewSheetFolder mimosa(3, "2025-01-01T00:00:00Z", "Histoire", "mimosa", "folder");
  struct Case {
    std::string name;
    std::optional<ReviewSheetFolder> folder;
    tk::LinearGradient gradient;
    bool tag;
  };
  const std::vector<Case> cases{
      {"with a folder", mimosa,
       {.begin = tk::Alignment::topCenter(), .end = tk::Alignment::bottomCenter(), .colors = {0xFFFBCD75, 0xFFF8D255}},
       true},
      {"without a folder", std::nullopt,
       {.begin = tk::Alignment::centerLeft(), .end = tk::Alignment::centerRight(), .colors = {0xFFCBB4FF, 0xFFC1A6FF}},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<tk::LinearGradient> gradients;
    // The folder id is 3 in both cases, so the tag and the gradient depend on the folder being
    // there, not on its id.
    FlashQuizzItem item{.id = "q1", .folder = c.folder, .folderId = 3, .question = "Date de la prise de la Bastille ?",
                        .answers = {QuizItemAnswer("a", "1789", true), QuizItemAnswer("b", "1792", false)}};
    show(QuizzCard({.item = item, .onGradient = [&](const tk::LinearGradient& g) { gradients.push_back(g); }}));
    tester.pump();
    // Two more frames give a repeated report the chance to appear before the count is taken.
    tester.pump();
    // Stops the case when nothing was reported, because front() on an empty vector is undefined.
    ASSERT_EQ(gradients.size(), 1U);
    EXPECT_EQ(gradients.front(), c.gradient);
    EXPECT_EQ(tester.any(find::byType<Tag>()), c.tag);
    if (c.tag) EXPECT_EQ(tester.widget<Tag>(find::byType<Tag>()).options().text, "Histoire");
  }
}

TEST_P(StudyCardsTest, AQuizzCardRemovedBeforeItsFirstFrameReportsNothing) {
  int gradients = 0;
  // Goes through the binding instead of show, so that the card is built and then replaced before
  // the tester pumps.
  tester.binding().runApp(testing::themedTestApp(
      GetParam(), QuizzCard({.item = {.question = "?"}, .onGradient = [&](const tk::LinearGradient&) { ++gradients; }})));
  tester.binding().buildFrame();
  tester.binding().runApp(testing::themedTestApp(GetParam(), tk::SizedBox({})));
  tester.binding().buildFrame();
  // A report still waiting from the removed card would run during these frames and raise the
  // count.
  tester.pump();
  tester.pump();
  EXPECT_EQ(gradients, 0);
}

// Stands outside the test because a local class cannot define a friend function, and comparing the
// vectors needs this equality.
struct ReportedAnswer {
  int index;
  std::string text;
  bool isCorrect;
  friend bool operator==(const ReportedAnswer&, const ReportedAnswer&) = default;
};

TEST_P(StudyCardsTest, AnAnswerReportsItsPositionTextAndCorrectness) {
  using Answer = ReportedAnswer;
  // Positions count from 0 in the order of the item's answers, so 1792 is 1 and 1789 is 0. One
  // wrong and one right answer show that the flag follows the answer tapped.
  const std::vector<std::pair<std::string, Answer>> cases{{"1792", {1, "1792", false}}, {"1789", {0, "1789", true}}};
  for (const auto& [tap, expected] : cases) {
    SCOPED_TRACE(tap);
    std::vector<Answer> answers;
    FlashQuizzItem item{.id = "q1", .question = "Date de la prise de la Bastille ?",
                        .answers = {QuizItemAnswer("a", "1789", true), QuizItemAnswer("b", "1792", false),
                                    QuizItemAnswer("c", "1804", false)}};
    show(QuizzCard({.item = item, .onAnswer = [&](int index, const std::string& text, bool right) {
                      answers.push_back({index, text, right});
                    }}));
    // The tester is shared by both cases and keeps its haptics, so the check is on the increase
    // and not on the total.
    const auto hapticsBefore = tester.haptics().size();
    tester.tap(find::byText(tap));
    // Moves time on by 300 ms before the answers are read.
    tester.pump(300ms);
    // Comparing the whole vector also fails when one tap reports twice.
    EXPECT_EQ(answers, std::vector<Answer>{expected});
    EXPECT_EQ(tester.haptics().size(), hapticsBefore + 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Themes, StudyCardsTest, testing::kLightAndDark, testing::themeModeName);

}  // namespace quorvel::study_cards_test

// The quiz call-to-action: its texts by training level and its tap.
#include <gtest/gtest.h>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_quizz_cta.hpp"
#include "app/lib/domains/shared/ui/components/buttons/classic_button.hpp"
#include "app/test/domains/main/modules/sheets/navigables/sheet/parts/sheet_parts_fixture.hpp"

namespace quorvel::sheet_quizz_cta_test {
namespace {

namespace find = tk::find;

using SheetQuizzCtaTest = testing::SheetPartsFixture;

// A quizRow gives an id, the number of questions and the score: 3 of 4 and 6 of 8 (75%) count as
// acquired here, 2 of 4 and 7 of 10 do not. The title follows how many quizzes are acquired (none,
// one, two), while the detail line shows the last quiz with its position and score. A single quiz
// at 2/4 therefore still gets the same texts as no quiz at all.
TEST_F(SheetQuizzCtaTest, TitleDetailAndButtonFollowTheTrainingLevel) {
  const struct {
    const char* name;
    Json quizzes;
    const char* title;
    const char* detail;
    const char* button;
  } cases[] = {
      {"no quiz", Json::array(), "sheet_quiz_cta_title_empty", "sheet_quiz_cta_empty", "sheet_quiz_cta_cta_empty"},
      {"first quiz not acquired", Json::array({testing::quizRow("q1", 4, 2)}), "sheet_quiz_cta_title_empty",
       "sheet_quiz_cta_empty", "sheet_quiz_cta_cta_empty"},
      {"first acquired, last 7/10", Json::array({testing::quizRow("q1", 4, 3), testing::quizRow("q2", 10, 7)}),
       "sheet_quiz_cta_title_master", "Quiz 2 \u30FB 7/10", "sheet_quiz_cta_cta_in_progress"},
      {"one acquired quiz", Json::array({testing::quizRow("q1", 4, 4)}), "sheet_quiz_cta_title_master",
       "Quiz 1 \u30FB 4/4", "sheet_quiz_cta_cta_in_progress"},
      {"two acquired", Json::array({testing::quizRow("q1", 4, 3), testing::quizRow("q2", 8, 6)}),
       "sheet_quiz_cta_title_expert", "Quiz 2 \u30FB 6/8", "sheet_quiz_cta_cta_in_progress"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = row(42);
    r["quizzes"] = c.quizzes;
    show(SheetQuizzCta(ReviewSheet::fromJson(r)));
    EXPECT_TRUE(tester.any(find::byText(c.title)));
    EXPECT_TRUE(tester.any(find::byText(c.detail)));
    // The label is read from the button's own options, so the same text elsewhere on the card
    // could not satisfy this check.
    EXPECT_EQ(tester.widget<ClassicButton>(find::byType<ClassicButton>()).options().text, c.button);
  }
}

TEST_F(SheetQuizzCtaTest, ATapAnywhereLogsTheEventThenOpensTheSheetsQuizzes) {
  auto r = row(42);
  r["quizzes"] = Json::array();
  show(SheetQuizzCta(ReviewSheet::fromJson(r)));
  // Drops whatever was logged while the card was being shown, so that the counts below start from
  // zero.
  analytics.analytics->clear();
  // The button itself passes the tap to the card.
  for (int tap = 0; tap < 2; ++tap) {
    // Going back after each tap uncovers the card again; without it the second tap would have no
    // button to hit.
    tester.tap(find::byType<ClassicButton>());
    tester.pumpAndSettle();
    tester.pageBack();
    tester.pumpAndSettle();
  }
  ASSERT_EQ(pushed.size(), 2U);
  for (std::size_t i = 0; i < pushed.size(); ++i) {
    EXPECT_EQ(pushed[i].path, "/sheets/sheetQuizzes");
    EXPECT_EQ(std::any_cast<ReviewSheet>(pushed[i].extra).id(), 42);
    // One event is known at the first push and two at the second, which proves that each tap logs
    // exactly once and does so before it navigates.
    EXPECT_EQ(pushed[i].eventsBefore.size(), i + 1);
    EXPECT_EQ(pushed[i].eventsBefore.back(), SheetQuizzCta::kClickedEvent);
  }
}

}  // namespace
}  // namespace quorvel::sheet_quizz_cta_test

/*
 * Checks quizzes, their items and answers, memo cards and the records of a finished quiz session.
 * Reading is covered by a table that states for each edit whether the read throws, how many errors
 * reach analytics and what the result holds, since these three vary independently. The rest covers
 * values derived from the items, such as the progression state, and the copying functions, which
 * return new objects and leave their source as it was. Rows are built by item() and quizWith(),
 * where learning status 2 means learned.
 */
#include "app/lib/domains/shared/models/review_sheet_quiz.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/lib/domains/shared/models/memo_card_group.hpp"
#include "app/lib/domains/shared/models/sheet_quiz_historic.hpp"
#include "app/test/support/analytics_test_scope.hpp"
#include "toolkit/base/logger.hpp"

namespace quorvel {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Both captures live as long as one test, so the reports counted in a test are its own and start
// from zero.
struct QuizTest : ::testing::Test {
  testing::AnalyticsTestScope analytics;
  tk::Log::ScopedCapture console;
};

// The status is passed as a plain number so that tests can also write codes that no enumerator
// has, such as 5.
Json item(int status) {
  return {{"id", "i"}, {"question", "q"}, {"learning_status", status}, {"answers", Json::array()}};
}

// A quiz can be done and still carry a fail code: done with "lack-data" is a valid state, and code
// relying on done alone would miss it.
TEST_F(QuizTest, AnOpenQuizDoneForLackOfDataRoundTrips) {
  auto quiz = ReviewSheetQuiz::fromJson(Json::parse(
      R"({"id": "q", "type": 2, "items": [], "items_count": 5, "creation_status": 3, "fail_code": "lack-data"})"));
  EXPECT_EQ(quiz.type(), ReviewSheetQuizType::open);
  EXPECT_EQ(quiz.creationStatus(), CreationStatus::done);
  EXPECT_EQ(quiz.failCode(), ReviewSheetQuizFailCode::lackData);
  EXPECT_FALSE(quiz.creationAction().has_value());
  EXPECT_FALSE(quiz.successSheetShown());
  // Optional values are written as null rather than left out, and the flag absent from the input
  // is written as false. The output therefore has more keys than the input.
  EXPECT_EQ(quiz.toJson().dump(),
            R"({"id":"q","type":2,"items":[],"items_count":5,"creation_status":3,"fail_code":"lack-data",)"
            R"("creation_action":null,"updated_at":null,"success_sheet_shown":false})");
  EXPECT_THAT(analytics.errors(), IsEmpty());
}

// One edit of a valid quiz row and its three expectations.
struct QuizCase {
  const char* name;
  // Merged over the base row, so it can replace or add keys but not remove one. A missing value is
  // expressed as null.
  Json change;
  bool fails;
  // The number of analytics errors, counted whether or not the read throws.
  int reports;
  std::function<void(const ReviewSheetQuiz&)> check;
};

class QuizReading : public QuizTest, public ::testing::WithParamInterface<QuizCase> {};

TEST_P(QuizReading, FollowsTheQuizTable) {
  Json row = Json::parse(R"({"id": "q", "type": 1, "items": [], "items_count": 5, "creation_status": 2})");
  // The base row has no fail code, action or update time, so an edit of these adds the key.
  row.update(GetParam().change);
  if (GetParam().fails) {
    EXPECT_THROW(ReviewSheetQuiz::fromJson(row), JsonReadError);
  } else {
    // Only reached when no throw is expected.
    GetParam().check(ReviewSheetQuiz::fromJson(row));
  }
  // Checked after both paths, because a read may throw silently, throw and report, or succeed and
  // report.
  EXPECT_EQ(analytics.errors().size(), static_cast<std::size_t>(GetParam().reports));
}

// Fills the check of the cases that must throw, where it is not called.
const auto nothing = [](const ReviewSheetQuiz&) {};

// An unknown code and a wrong type are treated differently. Type 3 throws silently, while type "1"
// throws with one report. Action 7 reads as empty, but action "create" throws with a report;
// action 4 is a real value called none and must not be confused with an empty one. Fail codes are
// the most lenient: both "timeout" and the number 2 read as empty, and only the number is
// reported. A bad update time throws.
INSTANTIATE_TEST_SUITE_P(
    ReviewSheetQuiz, QuizReading,
    ::testing::Values(
        QuizCase{"type_3", {{"type", 3}}, true, 0, nothing}, QuizCase{"type_text", {{"type", "1"}}, true, 1, nothing},
        QuizCase{"id_number", {{"id", 1}}, true, 0, nothing},
        QuizCase{"status_5", {{"creation_status", 5}}, true, 0, nothing},
        QuizCase{"status_0",
                 {{"creation_status", 0}},
                 false,
                 0,
                 [](const ReviewSheetQuiz& q) { EXPECT_EQ(q.creationStatus(), CreationStatus::failed); }},
        QuizCase{"items_null", {{"items", nullptr}}, true, 1, nothing},
        QuizCase{"no_items_count", Json::parse(R"({"items_count": null})"), true, 1, nothing},
        QuizCase{"action_7",
                 {{"creation_action", 7}},
                 false,
                 0,
                 [](const ReviewSheetQuiz& q) { EXPECT_FALSE(q.creationAction().has_value()); }},
        QuizCase{"action_4",
                 {{"creation_action", 4}},
                 false,
                 0,
                 [](const ReviewSheetQuiz& q) { EXPECT_EQ(q.creationAction(), ReviewSheetQuizCreationAction::none); }},
        QuizCase{"action_text", {{"creation_action", "create"}}, true, 1, nothing},
        QuizCase{"fail_code_other",
                 {{"fail_code", "timeout"}},
                 false,
                 0,
                 [](const ReviewSheetQuiz& q) { EXPECT_FALSE(q.failCode().has_value()); }},
        QuizCase{"fail_code_server",
                 {{"fail_code", "server-issue"}},
                 false,
                 0,
                 [](const ReviewSheetQuiz& q) { EXPECT_EQ(q.failCode(), ReviewSheetQuizFailCode::serverIssue); }},
        QuizCase{"fail_code_number",
                 {{"fail_code", 2}},
                 false,
                 1,
                 [](const ReviewSheetQuiz& q) { EXPECT_FALSE(q.failCode().has_value()); }},
        QuizCase{"updated_at_bad", {{"updated_at", "soon"}}, true, 0, nothing},
        QuizCase{"updated_at",
                 {{"updated_at", "2025-02-03T04:05:06Z"}},
                 false,
                 0,
                 [](const ReviewSheetQuiz& q) { EXPECT_EQ(q.updatedAt(), tk::DateTime::utc(2025, 2, 3, 4, 5, 6)); }},
        QuizCase{"item_status_5_dropped",
                 {{"items", {item(2), item(5)}}},
                 false,
                 0,
                 [](const ReviewSheetQuiz& q) { EXPECT_EQ(q.items().size(), 1u); }},
        QuizCase{"item_without_status",
                 {{"items", {Json::parse(R"({"id":"i","question":"q","answers":[]})")}}},
                 false,
                 1,
                 [](const ReviewSheetQuiz& q) {
                   // A missing status keeps the item as not started and reports it, whereas the
                   // unknown status 5 in the case above drops the item without a report.
                   EXPECT_EQ(q.items().at(0).learningStatus(), QuizItemLearningStatus::notStarted);
                 }},
        QuizCase{"answer_without_is_correct",
                 {{"items", {Json::parse(R"({"id":"i","question":"q","learning_status":1,
                                             "answers":[{"text":"a"},{"text":"b","is_correct":true}]})")}}},
                 false,
                 1,
                 [](const ReviewSheetQuiz& q) {
                   // The first answer lacks "is_correct" and is dropped, so "b" moves up to index
                   // 0. An answer without an id is kept.
                   ASSERT_EQ(q.items().at(0).answers().size(), 1u);
                   EXPECT_EQ(q.items()[0].answers()[0].text(), "b");
                   EXPECT_FALSE(q.items()[0].answers()[0].id().has_value());
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// Stored numbers equal the enumerator's position, so reordering the enumeration would change the
// meaning of saved rows. The quiz type differs: its codes start at 1, and 0 is unknown.
TEST(QuizItemLearningStatus, IsStoredByItsIndex) {
  for (auto status : enumValues<QuizItemLearningStatus>()) {
    auto read = QuizItem::fromJson(item(static_cast<int>(status)));
    EXPECT_EQ(read.learningStatus(), status);
    EXPECT_EQ(read.toJson()["learning_status"], static_cast<int>(status));
  }
  EXPECT_EQ(code(ReviewSheetQuizType::qcm), 1);
  EXPECT_EQ(code(ReviewSheetQuizType::open), 2);
  EXPECT_EQ(reviewSheetQuizTypeFromCode(0), std::nullopt);
}

// Builds a finished quiz in which the first `learned` items have status 2 and the others 0.
Json quizWith(int items, int learned) {
  Json list = Json::array();
  for (int i = 0; i < items; ++i) list.push_back(item(i < learned ? 2 : 0));
  return {{"id", "q"}, {"type", 1}, {"items", list}, {"items_count", items}, {"creation_status", 3}};
}

TEST_F(QuizTest, ProgressionThresholdsAreThreeQuartersAndAHalf) {
  struct Case {
    int items, learned;
    ProgressionState state;
  };
  // Both thresholds are inclusive. 3 of 4 is exactly 0.75 and counts as acquired, while 7 of 10 is
  // 0.7 and stays in progress; 2 of 4 is exactly 0.5 and is in progress, while 1 of 3 is below it.
  // A quiz without items is not acquired.
  for (const Case& c : {Case{0, 0, ProgressionState::notAcquired}, Case{10, 7, ProgressionState::inProgress},
                        Case{10, 8, ProgressionState::acquired}, Case{4, 3, ProgressionState::acquired},
                        Case{4, 2, ProgressionState::inProgress}, Case{3, 1, ProgressionState::notAcquired},
                        Case{2, 1, ProgressionState::inProgress}, Case{3, 2, ProgressionState::inProgress}}) {
    auto quiz = ReviewSheetQuiz::fromJson(quizWith(c.items, c.learned));
    EXPECT_EQ(quiz.progressionState(), c.state) << c.learned << " of " << c.items;
    EXPECT_EQ(quiz.learnedItemsCount(), static_cast<std::size_t>(c.learned));
  }
}

TEST_F(QuizTest, CopyWithAndWithQuiz) {
  auto quiz = ReviewSheetQuiz::fromJson(quizWith(2, 0));
  // Only the named fields change. The item list is replaced as a whole, not merged: the quiz had
  // two items and the copy has one.
  auto learned =
      quiz.copyWith({.items = std::vector<QuizItem>{quiz.items()[0].copyWith(QuizItemLearningStatus::learned)},
                     .successSheetShown = true});
  EXPECT_EQ(learned.items().size(), 1u);
  EXPECT_TRUE(learned.successSheetShown());
  EXPECT_EQ(learned.creationStatus(), quiz.creationStatus());

  Json other = quizWith(1, 1);
  other["id"] = "other";
  std::vector<ReviewSheetQuiz> list{ReviewSheetQuiz::fromJson(other), quiz};
  // The quiz to replace is found by its id and the new one takes its position, here index 1.
  auto replaced = withQuiz(list, learned);
  ASSERT_EQ(replaced.size(), 2u);
  EXPECT_TRUE(replaced[1].successSheetShown());
  EXPECT_EQ(replaced[0].id(), "other");

  Json unknown = quizWith(1, 0);
  unknown["id"] = "missing";
  // With an id that is not in the list, nothing is replaced and nothing is appended.
  auto same = withQuiz(list, ReviewSheetQuiz::fromJson(unknown));
  ASSERT_EQ(same.size(), 2u);
  EXPECT_EQ(same[0].toJson(), list[0].toJson());
  EXPECT_EQ(same[1].toJson(), list[1].toJson());
}

TEST_F(QuizTest, MemoCardsWriteTheirTypeOnlyWhenTheyHaveOne) {
  // The five cards have, in order, no type, a known type, an unknown type, a number as type, and
  // no answer.
  auto group = MemoCardGroup::fromJson(Json::parse(R"({"id": "g", "name": "n", "cards": [
      {"id": "1", "question": "q", "answer": "a"},
      {"id": "2", "question": "q", "answer": "a", "type": "formula"},
      {"id": "3", "question": "q", "answer": "a", "type": "poem"},
      {"id": "4", "question": "q", "answer": "a", "type": 4},
      {"id": "5", "question": "q"}]})"));
  ASSERT_EQ(group.cards().size(), 5u);  // a missing answer reads as "", reported
  // Without a type the key is left out altogether, unlike the quiz fields, which are written as
  // null.
  EXPECT_EQ(group.cards()[0].toJson().dump(), R"({"id":"1","question":"q","answer":"a"})");
  EXPECT_EQ(group.cards()[1].type(), MemoCardType::formula);
  EXPECT_FALSE(group.cards()[2].type().has_value());
  EXPECT_FALSE(group.cards()[3].type().has_value());
  // The one report comes from the missing answer, so the unknown and the numeric type both read as
  // empty without one.
  EXPECT_THAT(analytics.errors(), ElementsAre("json_parsing_error"));

  // A group needs its list of cards: a missing list throws, while an empty one is valid.
  EXPECT_THROW(MemoCardGroup::fromJson(Json::parse(R"({"id": "g", "name": "n"})")), JsonReadError);
  EXPECT_EQ(group.copyWith({}).toJson().dump(), R"({"id":"g","name":"n","cards":[]})");
}

TEST(SheetQuizHistoric, CardsKeepTheAnswersOfASession) {
  auto question = QuizItem::fromJson(Json::parse(R"({"id": "i", "question": "Capitale ?", "learning_status": 0,
      "answers": [{"text": "Lyon", "is_correct": false}, {"text": "Paris", "is_correct": true}]})"));
  SheetQCMHistoric qcm;
  // The record copies the text of the chosen answer and finds the correct one among the question's
  // answers, which is why "Paris" appears beside the wrong choice.
  qcm.quizCards.push_back(SheetQCMCardHistoric::of(question, question.answers()[0]));
  qcm.quizCards.push_back(SheetQCMCardHistoric::of(question, question.answers()[1]));
  EXPECT_EQ(qcm.quizCards[0].answer, "Lyon");
  EXPECT_EQ(qcm.quizCards[0].correctAnswer, "Paris");
  // Only the second card chose the correct answer.
  EXPECT_EQ(qcm.goodAnswersCount(), 1u);

  SheetOpenQuestionsHistoric open;
  // For an open question the caller states whether it was answered well, and that flag alone is
  // counted.
  open.quizCards.push_back(SheetOpenQuestionsCardHistoric::of(question, true));
  EXPECT_EQ(open.quizCards[0].answer, "Lyon");  // the reference answer is the first one
  EXPECT_EQ(open.goodAnswersCount(), 1u);
}

}  // namespace
}  // namespace quorvel

/*
 * Checks the bodies built for feedback rows, for regeneration and for podcast requests. Feedback
 * is inserted straight into its tables, while regeneration and podcast calls are wrapped in an
 * envelope that names the real path, method and body for the proxy. The two treat absent values
 * differently: a feedback row keeps every key and writes null, whereas a regeneration body drops
 * what is empty.
 */
#include "app/lib/domains/shared/network/repositories/feedback/feedback_repositories.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/lib/domains/shared/network/repositories/courses/podcast_repository.hpp"
#include "app/test/support/backend_fixture.hpp"

namespace quorvel {
namespace {

using nlohmann::json;

struct FeedbackTest : testing::BackendFixture {
  // Leaves the cursus and the free text unset on purpose, so that the expected row has to show
  // both as null.
  FeedbackInput input() {
    return {.email = "a@b.test", .lang = "fr", .reviewSheetId = 42, .satisfaction = SheetFeedbackSatisfaction::bad,
            .schoolClass = "second", .schoolCursus = std::nullopt, .schoolStudyLevel = "secondary2",
            .sheetName = "Bio", .sheetSource = 4, .userId = testing::kUserId,
            .selectedTags = {SheetFeedbackReason::tooLong, SheetFeedbackReason::offTopic}};
  }
};

TEST_F(FeedbackTest, RowsAreWrittenWithEveryKey) {
  signIn();
  http->enqueue(Answer::empty(201));
  EXPECT_TRUE(await(SheetFeedbackRepository(client()).createFeedback(input())));
  EXPECT_NE(http->lastRequest().url.find("/rest/v1/sheets_feedbacks"), std::string::npos);
  const json sheetRow{{"satisfaction", "bad"}, {"review_sheet_id", 42}, {"created_by", testing::kUserId},
                      {"selected_tags", {"too_long", "off_topic"}}, {"free_text", nullptr}, {"email", "a@b.test"},
                      {"school_study_level", "secondary2"}, {"school_cursus", nullptr}, {"school_class", "second"},
                      {"lang", "fr"}, {"sheet_source", 4}, {"sheet_name", "Bio"}};
  EXPECT_EQ(body(http->lastRequest()), sheetRow);

  http->enqueue(Answer::empty(201));
  EXPECT_TRUE(await(QuizFeedbackRepository(client()).createFeedback(input(), "q1", 2)));
  // A quiz row is the sheet row plus two keys, so it starts as a copy and any other difference
  // fails the comparison.
  auto quizRow = sheetRow;
  quizRow["review_sheet_quiz_id"] = "q1";
  quizRow["quiz_type"] = 2;
  EXPECT_EQ(body(http->lastRequest()), quizRow);
  auto ordered = QuizFeedbackRepository::row(input(), "q1", 2);
  // Comparing parsed bodies says nothing about key order, so the position is checked on the built
  // row: the quiz id must be the third key.
  EXPECT_EQ(std::next(ordered.begin(), 2).key(), "review_sheet_quiz_id");

  http->enqueue(Answer::json(400, {{"message", "bad"}}));
  EXPECT_FALSE(await(SheetFeedbackRepository(client()).createFeedback(input())));
}

TEST_F(FeedbackTest, RegenerationCarriesTheFeedbackOnlyWhenThereIsSome) {
  signIn();
  http->enqueue(Answer::json(200, {{"ok", true}}));
  http->enqueue(Answer::json(200, {{"ok", true}}));
  SheetRegenerationRepository repo(client());
  // No tags and a text of spaces only count as no feedback, so the "feedback" key is left out
  // altogether.
  EXPECT_TRUE(await(repo.regenerateSheetContent({}, "   ", 42)).ok());
  EXPECT_EQ(body(http->lastRequest())["proxy_body"], json({{"sheet_id", 42}}));
  EXPECT_TRUE(await(repo.regenerateQuiz({"too_long"}, "  trop long \n", "q1", 42)).ok());
  EXPECT_EQ(body(http->lastRequest())["proxy_path"], "/v2/events/regenerate-quiz");
  // The text is trimmed at both ends: "  trop long \n" is sent as "trop long".
  EXPECT_EQ(body(http->lastRequest())["proxy_body"],
            json({{"sheet_id", 42}, {"quiz_id", "q1"}, {"feedback", {{"text", "trop long"}, {"tags", {"too_long"}}}}}));
  EXPECT_EQ(SheetRegenerationRepository::feedbackPayload("", {"off_topic"}), json({{"tags", {"off_topic"}}}));
}

TEST_F(FeedbackTest, PodcastRequestsGoThroughTheProxy) {
  signIn();
  PodcastRepository repo(client());
  http->enqueue(Answer::json(202, {{"queued", true}}));
  EXPECT_TRUE(await(repo.requestGeneration(7)).ok());
  EXPECT_EQ(body(http->lastRequest()),
            json({{"proxy_path", "/v2/events/generate-podcast"}, {"proxy_method", "POST"}, {"proxy_body", {{"sheet_id", 7}}}}));
  http->enqueue(Answer::json(404, {{"error", "not found"}}));
  // A refused deletion gives false, and its envelope has no "proxy_body" key at all.
  EXPECT_FALSE(await(repo.delete_(7)));
  EXPECT_EQ(body(http->lastRequest()), json({{"proxy_path", "/v2/sheets/7/podcast"}, {"proxy_method", "DELETE"}}));
}

}  // namespace
}  // namespace quorvel

/*
 * Runs the review sheet's edit use cases through the repository and data source implementations,
 * and judges them by the HTTP requests that reach a fake backend. Tests start from the same
 * two-group row, parsed anew for each use, so an earlier edit does not show in a later one. PATCH
 * requests are answered by the echo handler once it is installed, and other requests take the
 * answers queued beforehand, so a queued answer must be in place before the use case runs. The
 * request log is shared within a test, which is why some checks pick a request by index or clear
 * the log first.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/lib/domains/main/modules/sheets/data/review_sheets_data_source_impl.hpp"
#include "app/lib/domains/main/modules/sheets/data/review_sheets_repository_impl.hpp"
#include "app/lib/domains/main/modules/sheets/domain/usecases/create_memo_card.hpp"
#include "app/lib/domains/main/modules/sheets/domain/usecases/create_quiz.hpp"
#include "app/lib/domains/main/modules/sheets/domain/usecases/delete_memo_card.hpp"
#include "app/lib/domains/main/modules/sheets/domain/usecases/delete_memocard_group.hpp"
#include "app/lib/domains/main/modules/sheets/domain/usecases/update_memo_card.hpp"
#include "app/lib/domains/main/modules/sheets/domain/usecases/update_quiz.hpp"
#include "app/lib/domains/main/modules/sheets/domain/usecases/update_review_sheet.hpp"
#include "app/test/support/backend_fixture.hpp"
#include "app/test/support/sheet_rows.hpp"
#include "app/lib/domains/shared/network/failures/server_failure.hpp"

namespace quorvel {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Lists the card ids of one group in the order they were sent. The at calls throw on a missing
// group or key, so a malformed body fails the test instead of looking like an empty group.
std::vector<std::string> cardIds(const json& groups, std::size_t index) {
  std::vector<std::string> ids;
  for (const auto& card : groups.at(index).at("cards")) ids.push_back(card.at("id"));
  return ids;
}

struct SheetEditsTest : testing::BackendFixture {
  // Builds a new repository and data source on each call, so no use case can depend on state that
  // another one left in them.
  std::shared_ptr<ReviewSheetsRepository> repository() {
    return std::make_shared<ReviewSheetsRepositoryImpl>(std::make_shared<ReviewSheetsDataSourceImpl>(client()));
  }
  // Two groups: g1 (m1, m2) and g2 (m3).
  static Json row() {
    auto r = testing::sheetRow();
    r["memo_cards"].push_back(Json::parse(R"({"id": "g2", "name": "Lieux", "cards": [{"id": "m3", "question": "q", "answer": "a"}]})"));
    return r;
  }
  static ReviewSheet sheet() { return ReviewSheet::fromJson(row()); }
  // The backend answers every write with the row it was sent, merged on the stored one.
  void echoWrites() {
    // Returning nullopt for anything but a PATCH leaves that request to the queued answers. The
    // quiz tests need this, because their generation call must get its own reply.
    http->setHandler([](const platform::HttpRequest& request) -> std::optional<Answer> {
      if (request.method != "PATCH") return std::nullopt;
      json merged(row());
      const auto sent = json::parse(request.body);
      // The merge is by top-level column: a sent memo_cards list replaces the whole stored list,
      // and columns that were not sent keep their stored values.
      for (const auto& [key, value] : sent.items()) merged[key] = value;
      return Answer::json(200, merged);
    });
  }
  // Takes the last request whatever its method, so it is the write only when no other request
  // follows it.
  json lastWrite() const { return body(http->lastRequest()); }
};

TEST_F(SheetEditsTest, OnlyTheNamedColumnsAreWritten) {
  echoWrites();
  auto renamed = sheet().copyWith(sheet().category(), {.name = "Chapitre 2"});
  auto result = await(UpdateReviewSheet(repository()).call(renamed, {"name", "not_a_column"}));
  ASSERT_TRUE(result);
  // The body must equal this object exactly, so the unknown column is dropped without an error and
  // no other column is added.
  EXPECT_EQ(lastWrite(), json({{"name", "Chapitre 2"}}));
  EXPECT_THAT(target(http->lastRequest()), HasSubstr("id=eq.42"));
}

TEST_F(SheetEditsTest, MemoCardEditsKeepTheirPlaces) {
  echoWrites();
  // An edited card moves to the front of its group: m1, m2 with m2 edited is sent as m2, m1.
  const MemoCard edited("m2", "Tiers état ?", "Le peuple", std::nullopt);
  ASSERT_TRUE(await(UpdateMemoCard(repository()).call(sheet(), edited, "g1")));
  EXPECT_THAT(cardIds(lastWrite()["memo_cards"], 0), ElementsAre("m2", "m1"));
  EXPECT_TRUE(lastWrite().contains("updated_at"));

  const MemoCard added("m9", "q", "a", std::nullopt);
  // A new card also goes to the front. With a group id that matches nothing it lands in the first
  // group, which gives m9, m1, m2.
  ASSERT_TRUE(await(CreateMemoCard(repository()).call(sheet(), added, "unknown")));
  EXPECT_THAT(cardIds(lastWrite()["memo_cards"], 0), ElementsAre("m9", "m1", "m2"));
  ASSERT_TRUE(await(CreateMemoCard(repository()).call(sheet(), added, "g2")));
  EXPECT_THAT(cardIds(lastWrite()["memo_cards"], 1), ElementsAre("m9", "m3"));

  // With no group at all, creation makes one with an empty name and a six-character id. The id
  // passed in, "g1", is not reused.
  auto bare = sheet().copyWith(sheet().category(), {.memoCardsGroups = std::vector<MemoCardGroup>{}});
  ASSERT_TRUE(await(CreateMemoCard(repository()).call(bare, added, "g1")));
  ASSERT_EQ(lastWrite()["memo_cards"].size(), 1u);
  EXPECT_EQ(lastWrite()["memo_cards"][0]["name"], "");
  EXPECT_EQ(lastWrite()["memo_cards"][0]["id"].get<std::string>().size(), 6u);

  // The card is found by its id alone, as no group is given and the texts are blank. Its group
  // stays in the list even though m3 was its last card.
  ASSERT_TRUE(await(DeleteMemoCard(repository()).call(sheet(), MemoCard("m3", "", "", std::nullopt))));
  EXPECT_THAT(cardIds(lastWrite()["memo_cards"], 0), ElementsAre("m1", "m2"));
  EXPECT_TRUE(lastWrite()["memo_cards"][1]["cards"].empty());

  // An unknown group is an error, and nothing is written.
  http->clearLog();
  // Creation falls back to the first group, but an update has no card to replace there and is
  // refused. The log was cleared just above, so an empty log proves that this call sent nothing.
  auto unknown = await(UpdateMemoCard(repository()).call(sheet(), edited, "nope"));
  ASSERT_FALSE(unknown);
  EXPECT_TRUE(unknown.error().is<ServerFailure>());
  EXPECT_TRUE(http->requests().empty());
}

TEST_F(SheetEditsTest, DeletingAGroupGivesTheEditedCopyOnlyOnSuccess) {
  echoWrites();
  const auto original = sheet();
  auto result = await(DeleteMemocardGroup(repository()).call(original, "g1"));
  ASSERT_TRUE(result);
  ASSERT_EQ(result->memoCardsGroups().size(), 1u);
  EXPECT_EQ(result->memoCardsGroups()[0].id(), "g2");
  EXPECT_EQ(lastWrite().size(), 1u);  // memo_cards only
  EXPECT_EQ(original.memoCardsGroups().size(), 2u);

  // The echo handler would answer the PATCH with success, so it is removed to let the queued 500
  // through. The original sheet still has g1, because the first deletion changed only the returned
  // copy.
  http->setHandler(nullptr);
  http->enqueue(Answer::json(500, {{"message", "down"}}));
  auto failed = await(DeleteMemocardGroup(repository()).call(original, "g1"));
  ASSERT_FALSE(failed);
  EXPECT_THAT(failed.error().message(), HasSubstr("down"));
}

TEST_F(SheetEditsTest, QuizzesAreReplacedAtTheEnd) {
  echoWrites();
  auto base = sheet();
  auto second = ReviewSheetQuiz({.id = "q2", .type = ReviewSheetQuizType::open});
  auto withTwo = base.copyWith(base.category(), {.quizzes = std::vector<ReviewSheetQuiz>{base.quizzes()[0], second}});
  // The list goes in as q1, q2. Updating q1 takes it out and appends it, so q2, q1 is sent, and
  // quizzes is the only column written.
  ASSERT_TRUE(await(UpdateQuiz(repository()).call(withTwo, base.quizzes()[0])));
  ASSERT_EQ(lastWrite().size(), 1u);
  EXPECT_EQ(lastWrite()["quizzes"][0]["id"], "q2");
  EXPECT_EQ(lastWrite()["quizzes"][1]["id"], "q1");
}

TEST_F(SheetEditsTest, CreatingAQuizAsksForItsGeneration) {
  echoWrites();
  // Serves the generation call. The write before it is a PATCH, which the handler answers, so it
  // does not use up this reply.
  http->enqueue(Answer::json(200, {{"ok", true}}));
  auto result = await(CreateQuiz(repository()).call(sheet(), 10, ReviewSheetQuizType::open));
  ASSERT_TRUE(result);
  const auto& write = body(http->requests()[0]);
  EXPECT_THAT(json::array({write.contains("quizzes"), write.contains("status"), write.contains("updated_at")}),
              ::testing::Each(true));
  // The new quiz is the last of the list. Its status and the sheet's training status are both
  // written as 2 before the generation is requested.
  EXPECT_EQ(write["quizzes"].back()["creation_status"], 2);
  EXPECT_EQ(write["quizzes"].back()["items_count"], 10);
  EXPECT_EQ(write["status"]["training"], 2);
  EXPECT_EQ(target(http->requests()[1]), "/functions/v1/create-training");
  EXPECT_EQ(body(http->requests()[1]), json({{"sheet_id", 42}, {"version", "2"}}));
}

TEST_F(SheetEditsTest, AFailedGenerationRequestMarksTheNewQuizFailed) {
  echoWrites();
  http->enqueue(Answer::json(500, {{"error", "queue down"}}));
  auto result = await(CreateQuiz(repository()).call(sheet(), 10, ReviewSheetQuizType::qcm));
  ASSERT_FALSE(result);
  // The three requests are the write, the refused generation call and a second write that sets
  // both statuses to 0. The new quiz stays in the list, so there are two, and the caller still
  // gets a failure although the second write succeeded.
  ASSERT_EQ(http->requests().size(), 3u);
  const auto repair = body(http->requests()[2]);
  EXPECT_EQ(repair["quizzes"].back()["creation_status"], 0);
  EXPECT_EQ(repair["status"]["training"], 0);
  EXPECT_EQ(repair["quizzes"].size(), 2u);
}

}  // namespace
}  // namespace quorvel

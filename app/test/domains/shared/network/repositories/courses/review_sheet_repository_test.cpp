/*
 * Covers the review sheet repository against scripted answers: each test queues the answers first,
 * awaits the call, then checks the result, the recorded request and, in places, the reported
 * errors. Reads and writes go to the table endpoint, while copying, importing and generating go to
 * functions or procedures. Failures come back as empty or false results, and several are also
 * reported to analytics under a fixed name.
 */
#include "app/lib/domains/shared/network/repositories/courses/review_sheet_repository.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/test/support/backend_fixture.hpp"
#include "app/test/support/sheet_rows.hpp"

namespace quorvel {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Wraps a new repository around the fixture's client for each call, so state that lasts between
// steps, such as the session and the request list, lives in the fixture.
struct ReviewSheetRepositoryTest : testing::BackendFixture {
  ReviewSheetRepository repository() { return ReviewSheetRepository(client()); }
  static json row() { return json(testing::sheetRow()); }
};

TEST_F(ReviewSheetRepositoryTest, SignedOutAnswersEmptyWithoutCallingTheBackend) {
  auto repo = repository();
  auto sheets = await(repo.getUserReviewSheets());
  ASSERT_TRUE(sheets);
  EXPECT_TRUE(sheets->empty());
  EXPECT_FALSE(await(repo.createReviewSheet({.folderId = 1, .name = "x"})));
  EXPECT_FALSE(await(repo.createReviewSheetFromOther(1, 2)));
  EXPECT_FALSE(await(repo.importPredefinedSheets({1, 2})));
  EXPECT_TRUE(http->requests().empty());
}

TEST_F(ReviewSheetRepositoryTest, ListsTheUsersUndeletedSheets) {
  signIn();
  http->enqueue(Answer::json(200, json::array({row()})));
  auto sheets = await(repository().getUserReviewSheets());
  ASSERT_TRUE(sheets);
  ASSERT_EQ(sheets->size(), 1u);
  EXPECT_EQ((*sheets)[0].id(), 42);
  const auto url = target(http->lastRequest());
  EXPECT_THAT(url, HasSubstr("/rest/v1/review_sheets?"));
  EXPECT_THAT(url, HasSubstr(std::string("created_by=eq.") + testing::kUserId));
  EXPECT_THAT(url, HasSubstr("deleted_at=is.null"));

  http->enqueue(Answer::json(500, {{"message", "down"}}));
  EXPECT_FALSE(await(repository().getUserReviewSheets()));  // nothing, not an empty list
}

TEST_F(ReviewSheetRepositoryTest, AnUnreadableRowIsLeftOutOfTheListWithOneReport) {
  signIn();
  json bad = row();
  // A string where a number belongs makes this one row unreadable. It sits between two good rows
  // to show that reading goes on after it and that the order, 42 then 43, is kept.
  bad["id"] = "not-a-number";
  json second = row();
  second["id"] = 43;
  http->enqueue(Answer::json(200, json::array({row(), bad, second})));
  auto sheets = await(repository().getUserReviewSheets());
  ASSERT_TRUE(sheets);  // a list, not the offline fallback
  ASSERT_EQ(sheets->size(), 2u);
  EXPECT_EQ((*sheets)[0].id(), 42);
  EXPECT_EQ((*sheets)[1].id(), 43);
  EXPECT_THAT(analytics.errors(), ElementsAre("json_parsing_error"));
}

TEST_F(ReviewSheetRepositoryTest, GetByIdExpectsExactlyOneRow) {
  signIn();
  // The answer is a bare object and not an array, as PostgREST sends when a single row is
  // requested.
  http->enqueue(Answer::json(200, row()));
  auto sheet = await(repository().getReviewSheetById(42));
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->name(), "La Révolution française");
  EXPECT_THAT(target(http->lastRequest()), HasSubstr("id=eq.42"));
  EXPECT_TRUE(analytics.errors().empty());

  http->enqueue(Answer::json(406, {{"code", "PGRST116"}, {"message", "JSON object requested, multiple (or no) rows returned"}}));
  EXPECT_FALSE(await(repository().getReviewSheetById(7)));
  // One entry in total: the successful lookup above added none, and the missing row added one.
  EXPECT_THAT(analytics.errors(), ElementsAre("sheet_get_by_id_error"));
}

// Compares whole bodies, so a field the caller left unset must be missing from the JSON, not sent
// as null. The first case has no image paths, for example, and a stray "img_source_path" key would
// fail it.
TEST_F(ReviewSheetRepositoryTest, CreateWritesTheRowItsCallerDescribes) {
  struct Case {
    ReviewSheetRepository::NewSheet sheet;
    json expected;
  };
  auto config = ReviewSheetCreationConfig("fr", SheetSize::medium);
  // The cases also pin the numbers stored for a source: fromScratch is 2, fromScan is 1 and
  // fromCoach is 10. In the scan case the row's target_lang is "en" while the creation config
  // keeps "fr", so the two are written independently. Its paths lose a leading bucket name, and
  // "img/b-img.jpeg", which has none, stays as it is.
  const std::vector<Case> cases{
      {{.folderId = 7, .name = "Bio", .source = ReviewSheetSource::fromScratch, .creationConfig = config,
        .targetLang = "fr"},
       {{"folder_id", 7}, {"name", "Bio"}, {"created_by", testing::kUserId}, {"source", 2},
        {"creation_config", {{"target_lang", "fr"}, {"size", "medium"}}}, {"target_lang", "fr"}}},
      {{.folderId = 7, .name = "Scan", .source = ReviewSheetSource::fromScan, .creationConfig = config,
        .targetLang = "en", .imgSourcePaths = {"review-sheets/img/a-img.jpeg", "img/b-img.jpeg"},
        .fileSourcePaths = {"review-sheets/files/c-file.pdf"}, .chapterIaSource = "text",
        .schoolStudyLevel = "secondary2", .schoolClass = "second"},
       {{"folder_id", 7}, {"name", "Scan"}, {"created_by", testing::kUserId}, {"source", 1},
        {"creation_config", {{"target_lang", "fr"}, {"size", "medium"}}},
        {"img_source_path", {"img/a-img.jpeg", "img/b-img.jpeg"}}, {"file_source_path", {"files/c-file.pdf"}},
        {"target_lang", "en"}, {"chapter_ia_source", "text"}, {"school_study_level", "secondary2"},
        {"school_class", "second"}}},
      {{.folderId = 1, .name = "Coach", .source = ReviewSheetSource::fromCoach, .creationConfig = config,
        .targetLang = "fr", .coachConversationId = "c-9"},
       {{"folder_id", 1}, {"name", "Coach"}, {"created_by", testing::kUserId}, {"source", 10},
        {"creation_config", {{"target_lang", "fr"}, {"size", "medium"}}}, {"target_lang", "fr"},
        {"coach_conversation_id", "c-9"}}},
  };
  signIn();
  for (const auto& c : cases) {
    // The same stored row answers every case, since what is under test is the request and not the
    // sheet that comes back.
    http->enqueue(Answer::json(201, row()));
    auto sheet = await(repository().createReviewSheet(c.sheet));
    EXPECT_TRUE(sheet);
    EXPECT_EQ(http->lastRequest().method, "POST");
    EXPECT_EQ(body(http->lastRequest()), c.expected);
  }
  http->enqueue(Answer::json(409, {{"message", "conflict"}}));
  EXPECT_FALSE(await(repository().createReviewSheet(cases[0].sheet)));
  // A single entry also proves that the three successful creations reported nothing.
  EXPECT_THAT(analytics.errors(), ElementsAre("sheet_created_error"));
}

TEST_F(ReviewSheetRepositoryTest, SoftDeletionWritesDeletedAtInUtc) {
  // Paris is never at UTC offset zero, so a timestamp written in local time couldn't pass for a
  // UTC one below.
  tk::LocalZone::Override paris{"Europe/Paris"};
  signIn();
  http->enqueue(Answer::empty(204));
  EXPECT_TRUE(await(repository().deleteReviewSheet(42)));
  const auto& request = http->lastRequest();
  EXPECT_EQ(request.method, "PATCH");
  EXPECT_THAT(target(request), HasSubstr("id=eq.42"));
  const auto deletedAt = body(request)["deleted_at"].get<std::string>();
  auto parsed = tk::DateTime::parse(deletedAt);
  ASSERT_TRUE(parsed);
  EXPECT_TRUE(parsed->isUtc()) << deletedAt;
  // Exact equality works only because the stamp comes from the fixture's clock, which stands still
  // between the call and this check.
  EXPECT_EQ(parsed->instant(), clock.nowUtc().instant());

  http->enqueue(Answer::json(500, {{"message", "x"}}));
  EXPECT_FALSE(await(repository().deleteReviewSheet(42)));
}

TEST_F(ReviewSheetRepositoryTest, EdgeFunctionsAndProcedure) {
  signIn();
  http->enqueue(Answer::json(200, row()));
  // The folder comes first and the sheet second, so (3, 42) must arrive as folder_id 3 and
  // sheet_id 42. Both are plain numbers, and swapping them would still compile.
  EXPECT_TRUE(await(repository().createReviewSheetFromOther(3, 42)));
  EXPECT_EQ(target(http->lastRequest()), "/functions/v1/create-sheet-from-other");
  EXPECT_EQ(body(http->lastRequest()), json({{"sheet_id", 42}, {"folder_id", 3}, {"user_id", testing::kUserId}}));

  // A 200 whose body is null counts as a failed generation; the status alone isn't enough.
  http->enqueue(Answer::json(200, nullptr));
  EXPECT_FALSE(await(repository().generateMemoCards(42)));
  http->enqueue(Answer::json(200, {{"ok", true}}));
  EXPECT_TRUE(await(repository().generateMemoCards(42)));
  EXPECT_EQ(body(http->lastRequest()), json({{"sheet_id", 42}}));

  http->enqueue(Answer::json(200, {{"ok", true}}));
  EXPECT_TRUE(await(repository().importPredefinedSheets({4, 5})));
  EXPECT_EQ(body(http->lastRequest()), json({{"user_id", testing::kUserId}, {"subject_ids", {4, 5}}}));

  http->enqueue(Answer::json(200, json::array()));
  // A profile with no fields set still sends all three parameters, as empty strings and not as
  // null or left out.
  auto profile = UserProfile(UserProfile::Fields{});
  EXPECT_TRUE(await(repository().getReviewSheetPacks(profile)).empty());
  EXPECT_THAT(target(http->lastRequest()), HasSubstr("/rest/v1/rpc/get_packs_with_subjects"));
  EXPECT_EQ(body(http->lastRequest()), json({{"class", ""}, {"cursus", ""}, {"study_level", ""}}));
}

TEST_F(ReviewSheetRepositoryTest, VoiceRecordingRowIsClearedBeforeTheFileGoes) {
  signIn();
  http->enqueue(Answer::json(500, {{"message", "down"}}));
  EXPECT_FALSE(await(repository().deleteVoiceRecording("sheets/42/audio.mp3", 42)));
  EXPECT_EQ(http->requests().size(), 1u);  // the file stays while the row names it

  http->enqueue(Answer::json(200, row()));
  // Storage fails here, yet the call still reports success: the row has already been cleared, so
  // nothing points to the file any more.
  http->enqueue(Answer::json(500, {{"message", "storage down"}}));
  EXPECT_TRUE(await(repository().deleteVoiceRecording("sheets/42/audio.mp3", 42)));
  // Index 0 is the failed update from the first call; the second call adds the row update at 1 and
  // the storage deletion at 2.
  EXPECT_EQ(body(http->requests()[1]), json({{"voice_recorder_path", nullptr}}));
  EXPECT_THAT(target(http->requests()[2]), HasSubstr("/storage/v1/object/sheet-podcasts"));
}

}  // namespace
}  // namespace quorvel

/*
 * Checks the requests the folder repository sends and how it turns answers into results, using a
 * scripted HTTP client. Each signed-in step queues one answer, runs one call to its end and then
 * inspects the last request. Signed out, nothing may reach the backend at all.
 */
#include "app/lib/domains/shared/network/repositories/courses/review_sheet_folder_repository.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/test/support/backend_fixture.hpp"

namespace quorvel {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;

const json kRow = {{"id", 3}, {"created_at", "2025-02-01T09:00:00+00:00"}, {"name", "Maths"},
                   {"color", "evian"}, {"icon_name", "hourglass"}};

struct FolderRepositoryTest : testing::BackendFixture {
  ReviewSheetFolderRepository repository() { return ReviewSheetFolderRepository(client()); }
};

TEST_F(FolderRepositoryTest, SignedOutAnswersEmptyWithoutCallingTheBackend) {
  auto repo = repository();
  auto folders = await(repo.getUserFolders());
  ASSERT_TRUE(folders);
  // Listing while signed out is a successful empty list, whereas the writes below report failure;
  // a caller can tell this list from the failed one that a 500 gives.
  EXPECT_TRUE(folders->empty());
  EXPECT_FALSE(await(repo.createFolder("evian", "hourglass", "Maths")));
  EXPECT_FALSE(await(repo.updateFolder("evian", "hourglass", 3, "Maths")));
  EXPECT_FALSE(await(repo.deleteFolder(3)));
  EXPECT_TRUE(http->requests().empty());
}

TEST_F(FolderRepositoryTest, RequestsAndOutcomes) {
  signIn();
  http->enqueue(Answer::json(200, json::array({kRow})));
  auto folders = await(repository().getUserFolders());
  ASSERT_TRUE(folders);
  ASSERT_EQ(folders->size(), 1u);
  EXPECT_THAT(target(http->lastRequest()), HasSubstr("deleted_at=is.null"));
  EXPECT_THAT(target(http->lastRequest()), HasSubstr(std::string("created_by=eq.") + testing::kUserId));

  // Create and update send this same body, owner included. The folder id travels only in the
  // update's URL filter, so a body with an id would fail the comparison.
  const json written{{"name", "Maths"}, {"color", "evian"}, {"icon_name", "hourglass"}, {"created_by", testing::kUserId}};
  http->enqueue(Answer::json(201, kRow));
  EXPECT_TRUE(await(repository().createFolder("evian", "hourglass", "Maths")));
  EXPECT_EQ(http->lastRequest().method, "POST");
  EXPECT_EQ(body(http->lastRequest()), written);

  http->enqueue(Answer::json(200, kRow));
  EXPECT_TRUE(await(repository().updateFolder("evian", "hourglass", 3, "Maths")));
  EXPECT_EQ(http->lastRequest().method, "PATCH");
  EXPECT_THAT(target(http->lastRequest()), HasSubstr("id=eq.3"));
  EXPECT_EQ(body(http->lastRequest()), written);

  // Deletion goes through a database procedure, and a 204 without a body counts as success.
  http->enqueue(Answer::empty(204));
  EXPECT_TRUE(await(repository().deleteFolder(3)));
  EXPECT_THAT(target(http->lastRequest()), HasSubstr("/rest/v1/rpc/delete_folder"));
  EXPECT_EQ(body(http->lastRequest()), json({{"p_folder_id", 3}}));

  http->enqueue(Answer::json(500, {{"message", "down"}}));
  EXPECT_FALSE(await(repository().getUserFolders()));
  // PGRST116 is how PostgREST reports that a single row was asked for and not found, here for id
  // 99. The update has to come back as failed.
  http->enqueue(Answer::json(406, {{"code", "PGRST116"}, {"message", "no rows"}}));
  EXPECT_FALSE(await(repository().updateFolder("evian", "hourglass", 99, "Maths")));
  http->enqueue(Answer::json(400, {{"message", "no"}}));
  EXPECT_FALSE(await(repository().deleteFolder(3)));
}

}  // namespace
}  // namespace quorvel

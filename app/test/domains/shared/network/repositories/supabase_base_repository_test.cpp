/*
 * Exercises the generic repository through a small concrete one, then the helpers that build and
 * shorten storage paths. The row type, the mapper from JSON and the update type are supplied by
 * the subclass, while the base builds the requests. A missing row is an empty result for findById
 * but an error for updateOrFail, and backend errors reach the caller through the future.
 */
#include "app/lib/domains/shared/network/repositories/supabase_base_repository.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/lib/domains/shared/network/api_storage.hpp"
#include "app/test/support/backend_fixture.hpp"

namespace quorvel {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

struct Session {
  std::string id;
  std::string status;
};
// The base gets the PATCH body from toJson(), so only what is put in there is written.
struct SessionUpdate {
  std::string status;
  [[nodiscard]] Json toJson() const { return Json{{"status", status}}; }
};

class SessionRepository : public SupabaseBaseRepository<Session, Json, SessionUpdate> {
 public:
  explicit SessionRepository(std::shared_ptr<platform::supabase::SupabaseClient> client)
      : SupabaseBaseRepository(std::move(client), "webtoapp_sessions", [](const Json& row) {
          // at() throws when a column is missing, so an incomplete row can't become a half-filled
          // Session.
          return Session{row.at("id").get<std::string>(), row.at("status").get<std::string>()};
        }) {}
};

struct BaseRepositoryTest : testing::BackendFixture {};

TEST_F(BaseRepositoryTest, FindByIdAndUpdateOrFail) {
  SessionRepository repo(client());
  http->enqueue(Answer::json(200, {{"id", "s1"}, {"status", "open"}}));
  auto found = await(repo.findById("s1"));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->status, "open");
  EXPECT_THAT(target(http->lastRequest()), HasSubstr("/rest/v1/webtoapp_sessions?select=*&id=eq.s1"));

  // A 200 without a body stands for no matching row.
  http->enqueue(Answer::empty(200));
  EXPECT_FALSE(await(repo.findById("none")));

  http->enqueue(Answer::json(200, {{"id", "s1"}, {"status", "done"}}));
  EXPECT_EQ(await(repo.updateOrFail("s1", {"done"})).status, "done");
  EXPECT_EQ(body(http->lastRequest()), json({{"status", "done"}}));

  http->enqueue(Answer::empty(200));
  // The future is kept and the loop run by hand, so that its error can be inspected before get()
  // throws it.
  auto missing = repo.updateOrFail("none", {"done"});
  loop.runUntilIdle();
  ASSERT_TRUE(missing.hasError());
  try {
    missing.get();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Failed to update record");
  }

  http->enqueue(Answer::json(500, {{"message", "down"}}));
  auto failed = repo.findById("s1");
  loop.runUntilIdle();
  EXPECT_TRUE(failed.hasError());  // backend errors reach the caller
}

TEST(ApiStorage, ObjectPathsAndKeys) {
  const std::string uuid = "0f8fad5b-d9cb-469f-a165-70867728950e";
  // The folder decides the suffix, "-img" or "-file", and the extension is given separately.
  EXPECT_EQ(storageObjectPath(ApiStorageBucketFolder::img, ApiStorageFileExtension::jpeg, uuid),
            "img/" + uuid + "-img.jpeg");
  EXPECT_EQ(storageObjectPath(ApiStorageBucketFolder::files, ApiStorageFileExtension::pdf, uuid),
            "files/" + uuid + "-file.pdf");
  EXPECT_EQ(stripBucketPrefix("review-sheets/img/a-img.jpeg"), "img/a-img.jpeg");
  EXPECT_EQ(stripBucketPrefix("coach-scans/img/a-img.jpeg"), "img/a-img.jpeg");
  EXPECT_EQ(stripBucketPrefix("sheet-podcasts/sheets/1/audio.mp3"), "sheets/1/audio.mp3");
  // Only a bucket name is removed. "img" is a folder inside a bucket, so this path is returned
  // unchanged, and stripping a path twice does no harm.
  EXPECT_EQ(stripBucketPrefix("img/a-img.jpeg"), "img/a-img.jpeg");
}

}  // namespace
}  // namespace quorvel

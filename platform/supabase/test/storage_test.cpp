/*
 * Checks the storage client by its HTTP traffic: a test queues an answer, makes the call, then
 * compares the recorded request and the decoded result. Calls expected to succeed go through
 * await(), while failing ones keep the future, run the loop and take the exception out with
 * errorOf(). Answers must be queued before the call they belong to.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/supabase/storage_exception.hpp"
#include "platform/supabase/storage_file_api.hpp"
#include "platform/supabase/test/test_support.hpp"

namespace platform::supabase {
namespace {

using Answer = platform::testing::FakeHttpClient::Answer;
using nlohmann::json;
using testing::errorOf;

struct StorageTest : testing::ServiceTest {
  // Built from the context of the base fixture, which exists before this member is initialised.
  StorageClient storage{context};
};

TEST_F(StorageTest, UploadSendsTheBytesAndGivesTheKeyWithTheBucket) {
  http->enqueue(Answer::json(200, {{"Key", "review-sheets/img/0b5e-img.jpeg"}, {"Id", "x"}}));
  auto key = await(storage.from("review-sheets").upload("img/0b5e-img.jpeg", Bytes{0xFF, 0xD8}, {.contentType = "image/jpeg"}));
  EXPECT_EQ(key, "review-sheets/img/0b5e-img.jpeg");
  const auto& r = http->lastRequest();
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.url, "https://project.test/storage/v1/object/review-sheets/img/0b5e-img.jpeg");
  EXPECT_EQ(r.headers.get("Content-Type"), "image/jpeg");
  // These two values were not passed to upload(), so they pin the defaults: no overwriting, and
  // 3600 s of caching.
  EXPECT_EQ(r.headers.get("x-upsert"), "false");
  EXPECT_EQ(r.headers.get("cache-control"), "max-age=3600");
  EXPECT_EQ(r.body, std::string("\xFF\xD8", 2));

  // This answer has no "Key", so the result is put together from the bucket and the path instead.
  http->enqueue(Answer::json(200, json::object()));
  EXPECT_EQ(await(storage.from("sheet-podcasts").upload("sheets/7/audio.mp3", {}, {.upsert = true})),
            "sheet-podcasts/sheets/7/audio.mp3");
  EXPECT_EQ(http->lastRequest().headers.get("x-upsert"), "true");
}

TEST_F(StorageTest, RemoveSendsThePathsAndGivesTheRemovedObjects) {
  http->enqueue(Answer::json(200, json::array({{{"name", "sheets/7/audio.mp3"}, {"bucket_id", "sheet-podcasts"}}})));
  auto removed = await(storage.from("sheet-podcasts").remove({"sheets/7/audio.mp3"}));
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_EQ(removed[0].name, "sheets/7/audio.mp3");
  EXPECT_EQ(removed[0].bucketId, "sheet-podcasts");
  const auto& r = http->lastRequest();
  EXPECT_EQ(r.method, "DELETE");
  EXPECT_EQ(r.url, "https://project.test/storage/v1/object/sheet-podcasts");
  // The paths travel in the body of the DELETE, while the address names only the bucket.
  EXPECT_EQ(json::parse(r.body), json({{"prefixes", {"sheets/7/audio.mp3"}}}));

  http->enqueue(Answer::json(200, json::array()));
  // A path that matched nothing gives an empty list, not an error.
  EXPECT_TRUE(await(storage.from("sheet-podcasts").remove({"gone.mp3"})).empty());
}

TEST_F(StorageTest, SignedAddressesCarryTheBaseAddress) {
  http->enqueue(Answer::json(200, {{"signedURL", "/object/sign/review-sheets/img/a.jpeg?token=t0k"}}));
  auto url = await(storage.from("review-sheets").createSignedUrl("img/a.jpeg", 3600));
  EXPECT_EQ(url, "https://project.test/storage/v1/object/sign/review-sheets/img/a.jpeg?token=t0k");
  const auto& r = http->lastRequest();
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.url, "https://project.test/storage/v1/object/sign/review-sheets/img/a.jpeg");
  EXPECT_EQ(json::parse(r.body), json({{"expiresIn", 3600}}));
}

TEST_F(StorageTest, ErrorsCarryTheStatusTextAndTheErrorCode) {
  http->enqueue(Answer::json(400, {{"statusCode", "404"}, {"error", "not_found"}, {"message", "Object not found"}}));
  auto f = storage.from("sheet-podcasts").createSignedUrl("sheets/9/audio.mp3", 3600);
  loop.runUntilIdle();
  auto e = errorOf<StorageException>(f);
  ASSERT_TRUE(e);
  // The code in the body wins over the HTTP status: 404 is reported although the response was a
  // 400.
  EXPECT_EQ(e->statusCode(), "404");
  EXPECT_EQ(e->error(), "not_found");
  EXPECT_EQ(e->message(), "Object not found");

  // With an empty body there is nothing to decode, so the code and text come from the HTTP status
  // itself.
  http->enqueue(Answer::text(503, ""));
  auto f2 = storage.from("b").download("x");
  loop.runUntilIdle();
  auto e2 = errorOf<StorageException>(f2);
  ASSERT_TRUE(e2);
  EXPECT_EQ(e2->statusCode(), "503");
  EXPECT_EQ(e2->message(), "Service Unavailable");
}

TEST_F(StorageTest, PathsAreCleanedEncodedAndNeverClimbOutOfTheBucket) {
  http->enqueue(Answer::text(200, "bytes", "application/octet-stream"));
  // The leading and the doubled slash are dropped, and the space and question mark are escaped. A
  // bare question mark would start the query and cut the object name short.
  EXPECT_EQ(toString(await(storage.from("review-sheets").download("/img//a b?.jpeg"))), "bytes");
  EXPECT_EQ(http->lastRequest().url, "https://project.test/storage/v1/object/review-sheets/img/a%20b%3F.jpeg");
  EXPECT_EQ(http->lastRequest().method, "GET");

  // Empties the log so that the check after the loop sees only what the bad paths caused.
  http->clearLog();
  // A parent step, a current-directory step and an empty path. Each fails through the returned
  // future, before any request is sent.
  for (const std::string bad : {"../other/x", "img/./a", ""}) {
    auto f = storage.from("review-sheets").upload(bad, {});
    loop.runUntilIdle();
    auto e = errorOf<StorageException>(f);
    ASSERT_TRUE(e) << bad;
    EXPECT_EQ(e->error(), "invalid_path");
  }
  EXPECT_TRUE(http->requests().empty());
  // The first "public" belongs to the route, the second is the bucket. The address is returned
  // directly, without a future to wait for.
  EXPECT_EQ(storage.from("public").getPublicUrl("a/b c.png"),
            "https://project.test/storage/v1/object/public/public/a/b%20c.png");
}

}  // namespace
}  // namespace platform::supabase

// The data layer's main paths once more, against the local backend on loopback.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vips/vips8>

#include "app/lib/domains/main/modules/sheets/data/review_sheets_data_source_impl.hpp"
#include "app/lib/domains/main/modules/sheets/data/review_sheets_repository_impl.hpp"
#include "app/lib/domains/shared/managers/scan_manager.hpp"
#include "app/lib/domains/shared/network/api_proxy_client.hpp"
#include "app/lib/domains/shared/network/repositories/courses/review_sheet_folder_repository.hpp"
#include "app/lib/domains/shared/network/repositories/courses/review_sheet_repository.hpp"
#include "app/lib/domains/shared/network/repositories/feedback/feedback_repositories.hpp"
#include "app/lib/domains/shared/network/repositories/remote_config_repository.hpp"
#include "app/lib/domains/shared/network/repositories/user_repository.hpp"
#include "app/test/support/analytics_test_scope.hpp"
#include "devbackend/test/test_server.hpp"
#include "platform/http/curl_http_client.hpp"
#include "platform/testing/fake_web_socket_connector.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/base/in_memory_preferences_store.hpp"

namespace quorvel {
namespace {

using ::testing::MatchesRegex;
using ::testing::SizeIs;

// Gives each test its own server, client and anonymous session. Declaration order matters: the
// client is built from server.url(""), so the server has to come first, and destruction runs in
// reverse, so the client goes away while the server and the loop still exist.
class LocalBackendTest : public ::testing::Test {
 protected:
  tk::EventLoop loop;  // real time: a real server answers
  devbackend::testing::TestServer server;
  testing::AnalyticsTestScope analytics;
  std::shared_ptr<platform::supabase::SupabaseClient> client = std::make_shared<platform::supabase::SupabaseClient>(
      *platform::supabase::SupabaseSettings::make(server.url(""), devbackend::testing::kAnonKey, false),
      std::make_shared<platform::CurlHttpClient>(), std::make_shared<platform::testing::FakeWebSocketConnector>(),
      std::make_shared<tk::InMemoryPreferencesStore>());

  // Turns an asynchronous call into a plain value by running the loop until the future is done.
  // EXPECT is used because the ASSERT macros return without a value and so don't compile in a
  // function that returns T.
  template <class T>
  T await(const tk::Future<T>& future) {
    EXPECT_TRUE(loop.runUntil([&] { return future.isDone(); }));
    return future.get();
  }

  // The session has to exist before the test body runs; the feedback call below dereferences
  // currentSession() without checking it.
  void SetUp() override { await(client->auth().signInAnonymously()); }
  // Runs what is still queued on the loop while the client and server members are alive, since
  // they are destroyed only after TearDown.
  void TearDown() override { loop.runUntilIdle(); }
};

TEST_F(LocalBackendTest, FoldersSheetsAndEdits) {
  ReviewSheetFolderRepository folders(client);
  auto folder = await(folders.createFolder("evian", "hourglass", "Maths"));
  ASSERT_TRUE(folder);
  ASSERT_TRUE(await(folders.updateFolder("bahamas", "book", folder->id(), "Maths 2")));
  auto listed = await(folders.getUserFolders());
  ASSERT_TRUE(listed);
  ASSERT_THAT(*listed, SizeIs(1));
  EXPECT_EQ((*listed)[0].name(), "Maths 2");

  ReviewSheetRepository sheets(client);
  auto sheet = await(sheets.createReviewSheet({.folderId = folder->id(), .name = "Fractions",
                                               .source = ReviewSheetSource::fromCoach,
                                               .creationConfig = ReviewSheetCreationConfig("fr", SheetSize::medium),
                                               .targetLang = "fr",
                                               .imgSourcePaths = {"review-sheets/img/a-img.jpeg"}}));
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->source(), 10);
  // The bucket name is cut from the path before it is stored: "review-sheets/img/a-img.jpeg" went
  // in and "img/a-img.jpeg" comes back.
  EXPECT_EQ(sheet->imgSourcePaths(), std::vector<std::string>{"img/a-img.jpeg"});

  auto repository = std::make_shared<ReviewSheetsRepositoryImpl>(std::make_shared<ReviewSheetsDataSourceImpl>(client));
  // No card group was set up beforehand, yet adding a card under "none" succeeds and leaves
  // exactly one group. The sheet returned here is the one to edit next, because the earlier copy
  // knows nothing of the new card.
  auto edited = await(repository->createMemoCard(MemoCard("m1", "q", "a", std::nullopt), *sheet, "none"));
  ASSERT_TRUE(edited) << edited.error();
  ASSERT_THAT(edited->memoCardsGroups(), SizeIs(1));
  // The card "m1" exists but the group "missing" doesn't, and that alone has to turn the update
  // into a failure.
  auto unknown = await(repository->updateMemoCard(MemoCard("m1", "q", "a", std::nullopt), *edited, "missing"));
  EXPECT_FALSE(unknown);

  EXPECT_TRUE(await(sheets.deleteReviewSheet(sheet->id())));
  auto remaining = await(sheets.getUserReviewSheets());
  ASSERT_TRUE(remaining);
  EXPECT_TRUE(remaining->empty());
  EXPECT_TRUE(await(sheets.getReviewSheetById(sheet->id())));  // soft-deleted, still readable

  EXPECT_TRUE(await(folders.deleteFolder(folder->id())));
  EXPECT_TRUE(await(folders.getUserFolders())->empty());
}

TEST_F(LocalBackendTest, ProfileTimeSpentProxyAndFeedback) {
  UserRepository users(client);
  auto profile = await(users.createUserProfile({.advices = {}, .coachRef = 1, .firstName = "Inès", .gender = 2,
                                                .lang = "fr", .learningTimeGoal = 20}));
  ASSERT_TRUE(profile);
  auto updated = await(users.updateUser({.lang = "en"}));
  ASSERT_TRUE(updated);
  EXPECT_EQ(updated->lang(), "en");
  EXPECT_TRUE(await(users.getCurrentUserProfile()));
  EXPECT_TRUE(await(users.addTimeSpentMinutes(loop.clock().nowLocal(), 5)));

  ApiProxyClient proxy(client, "Test");
  // No sheet with this id was created by the test. The status code matters as much as the refusal:
  // it shows that an HTTP answer arrived and that the call didn't just fail on the way.
  auto refused = await(proxy.post("/v2/events/regenerate-content", {{"sheet_id", 999999}}));
  EXPECT_FALSE(refused.ok());
  EXPECT_TRUE(refused.statusCode());

  SheetFeedbackRepository feedback(client);
  EXPECT_TRUE(await(feedback.createFeedback({.lang = "fr", .reviewSheetId = 1, .sheetName = "x", .sheetSource = 2,
                                             .userId = client->auth().currentSession()->user.id})));
}

// Stands outside the fixture because the server's content differs between the two passes and no
// sign-in is needed. Each pass builds its own loop, server and client, so the second starts
// without the rows of the first.
TEST(LocalBackendRemoteConfig, FetchesTheIosRowAndFailsWithoutIt) {
  for (const bool seeded : {true, false}) {
    tk::EventLoop loop;
    // Captures the flag by value and fills the store through the backend it is handed; returning
    // early leaves the table without rows for the second pass.
    devbackend::testing::TestServer server([seeded](devbackend::Backend& backend) {
      if (!seeded) return;
      auto& store = backend.store();
      // Two rows with different versions make a wrong pick visible: a fetch that took the android
      // row would give 9.9.9 where 2.4.0 is expected.
      for (const char* os : {"ios", "android"}) {
        const nlohmann::json row{{"os", os},
                                 {"forced_version", std::string(os) == "ios" ? "2.4.0" : "9.9.9"},
                                 {"maintenance_config", nlohmann::json::object()},
                                 {"file_import_limits", nlohmann::json::object()},
                                 {"feature_flipping", nlohmann::json::object()}};
        auto values = store.convert(*store.schema().table("remote_configs"), row);
        // A failed ASSERT here leaves only this lambda, not the test body, which then goes on to
        // the fetch.
        ASSERT_TRUE(values);
        ASSERT_TRUE(store.insert(*store.schema().table("remote_configs"), *values));
      }
    });
    auto client = std::make_shared<platform::supabase::SupabaseClient>(
        *platform::supabase::SupabaseSettings::make(server.url(""), devbackend::testing::kAnonKey, false),
        std::make_shared<platform::CurlHttpClient>(), std::make_shared<platform::testing::FakeWebSocketConnector>(),
        std::make_shared<tk::InMemoryPreferencesStore>());
    // The repository is a temporary that is gone by the end of this statement, before the loop
    // runs, so the pending request can't depend on that object staying alive.
    auto fetched = RemoteConfigRepository(client).fetchRemoteConfigJson();
    ASSERT_TRUE(loop.runUntil([&] { return fetched.isDone(); }));
    if (seeded) {
      const Json row = fetched.get();
      EXPECT_EQ(row["forced_version"], "2.4.0");
      EXPECT_EQ(row["os"], "ios");
      EXPECT_TRUE(row.contains("feature_flipping"));
    } else {
      EXPECT_ANY_THROW(fetched.get());  // no row is an error the caller sees
    }
    // Drains the loop before the client, server and loop of this pass go out of scope.
    loop.runUntilIdle();
  }
}

TEST_F(LocalBackendTest, ScannedPagesAreUploadedInPageOrder) {
  // A fresh UUID in the name keeps runs on the same machine from sharing a directory, which the
  // emptiness check below relies on.
  auto tmp = std::filesystem::temp_directory_path() / ("quorvel-local-" + tk::uuidV4());
  auto scan = ScanManager::create(client, tmp);
  // Each page is one flat grey, so its average identifies it after upload. 40 and 120 lie far
  // enough apart that JPEG rounding can't confuse them within the tolerance of 2.
  for (int shade : {40, 120}) {
    // Adding a constant makes libvips produce a float image, so it is cast back to 8 bits per band
    // before it is encoded.
    auto image = (vips::VImage::black(64, 48, vips::VImage::option()->set("bands", 3)) + shade).cast(VIPS_FORMAT_UCHAR);
    void* out = nullptr;
    std::size_t size = 0;
    image.write_to_buffer(".jpg", &out, &size);
    // The vector takes its own copy of the encoded bytes, so the buffer libvips allocated can be
    // released with g_free right after.
    scan->addScannedImage(std::vector<std::uint8_t>(static_cast<std::uint8_t*>(out), static_cast<std::uint8_t*>(out) + size));
    g_free(out);
  }
  auto keys = await(scan->uploadImages(ApiStorageBucket::reviewSheets));
  ASSERT_THAT(keys, SizeIs(2));
  // A key is the bucket, the img folder and a 36-character UUID with the "-img.jpeg" ending.
  for (const auto& key : keys) EXPECT_THAT(key, MatchesRegex("review-sheets/img/[0-9a-f-]{36}-img\\.jpeg"));
  // The bucket is already named by from(), so its prefix has to come off the key; otherwise the
  // object would be looked up under "review-sheets/" inside that same bucket.
  auto first = await(client->storage().from("review-sheets").download(stripBucketPrefix(keys[0])));
  // libvips reads from this memory without copying it, so the downloaded bytes must outlive the
  // image.
  auto page = vips::VImage::new_from_buffer(first.data(), first.size(), "");
  EXPECT_NEAR(page.avg(), 40, 2);  // the first page is the first key
  // Holds when the directory is gone and also when it is left empty; what must not remain after
  // the upload is page files.
  EXPECT_FALSE(std::filesystem::exists(tmp) && !std::filesystem::is_empty(tmp));
  std::filesystem::remove_all(tmp);
}

}  // namespace
}  // namespace quorvel

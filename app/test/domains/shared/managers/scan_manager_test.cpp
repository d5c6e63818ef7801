/*
 * Checks how scanned pages and documents reach the storage, and how photos are shrunk beforehand.
 * The manager tests replace the compressor with one that returns its input, so a request body can
 * be compared with the page it came from. Pages are written to temporary files and uploaded
 * together, documents one after another, and in both cases a single failure empties the whole
 * result. The repository is also called directly for uploads at a fixed path and for removals. The
 * last test runs the real compressor on generated JPEGs.
 */
#include "app/lib/domains/shared/managers/scan_manager.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vips/vips8>

#include <filesystem>
#include <fstream>

#include "app/lib/domains/shared/utils/image_compressor.hpp"
#include "app/test/support/backend_fixture.hpp"

namespace quorvel {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;

// Matches a version 4 UUID in lower case: the third group starts with 4 and the fourth with 8, 9,
// a or b.
constexpr const char* kUuid = "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}";

// Gives each test its own directory, named after the process and a fresh UUID, so that counting
// its entries counts this test's files alone, even when test processes run side by side.
struct ScanManagerTest : testing::BackendFixture {
  std::filesystem::path tmp = std::filesystem::temp_directory_path() /
                              ("quorvel-scan-" + std::to_string(::getpid()) + "-" + tk::uuidV4());
  // The directory may not exist if a test uploaded nothing; remove_all accepts that without an
  // error.
  ~ScanManagerTest() override { std::filesystem::remove_all(tmp); }

  // Pages pass through unchanged, at once.
  std::shared_ptr<ScanManager> manager() {
    // The future is already complete, so compression adds no wait of its own and the uploaded
    // bytes are exactly those of the page.
    return ScanManager::create(client(), tmp, [](ScanManager::Bytes b) {
      return tk::Future<ScanManager::Bytes>::value(std::move(b));
    });
  }
  // The storage answers with the key of the path it was given.
  static Answer keyFor(const platform::HttpRequest& request) {
    // The 8 is the length of "/object/": a URL ending in /object/review-sheets/img/x.jpeg gives
    // the key review-sheets/img/x.jpeg.
    auto at = request.url.find("/object/");
    return Answer::json(200, {{"Key", request.url.substr(at + 8)}});
  }
  std::size_t tempFiles() const {
    // Iterating over a missing directory would throw, and it may be missing before the first
    // upload.
    if (!std::filesystem::exists(tmp)) return 0;
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(tmp), {}));
  }
};

TEST_F(ScanManagerTest, PagesUploadTogetherAndComeBackInPageOrder) {
  signIn();
  auto scan = manager();
  // Each page is a single byte, 1 to 3, which identifies it in the request body.
  scan->updateScannedImages({{1}, {2}, {3}});
  std::vector<bool> loading;
  // Records the state at each notification, so a superfluous notification would show up in the
  // list as well as a missing one.
  scan->addListener([&] { loading.push_back(scan->isLoading()); });
  for (int i = 0; i < 3; ++i) http->deferNext();
  auto keys = scan->uploadImages(ApiStorageBucket::reviewSheets);
  loop.runUntilIdle();
  ASSERT_EQ(http->exchanges().size(), 3u);  // all three in flight at once
  EXPECT_EQ(tempFiles(), 3u);               // each through its own file
  // Answers run from the last page to the first, so a result sorted by arrival would come out
  // reversed.
  for (int i = 2; i >= 0; --i) {
    const auto& exchange = http->exchanges()[static_cast<std::size_t>(i)];
    EXPECT_EQ(exchange->request().body, std::string(1, static_cast<char>(i + 1)));
    exchange->respond(keyFor(exchange->request()));
  }
  loop.runUntilIdle();
  ASSERT_TRUE(keys.isDone());
  const auto result = keys.get();
  ASSERT_EQ(result.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_THAT(result[i], MatchesRegex(std::string("review-sheets/img/") + kUuid + "-img\\.jpeg"));
    // Ties result i to the URL of request i, which carried page i, and so proves page order
    // despite the reversed answers.
    EXPECT_THAT(http->exchanges()[i]->request().url, ::testing::EndsWith(result[i]));
  }
  EXPECT_NE(result[0], result[1]);
  EXPECT_EQ(tempFiles(), 0u);  // removed after upload
  EXPECT_THAT(loading, ElementsAre(true, false));
}

TEST_F(ScanManagerTest, AFailedPageFailsTheWholeUpload) {
  signIn();
  auto scan = manager();
  scan->updateScannedImages({{1}, {2}, {3}});
  int n = 0;
  // Fails the second request and lets the others through. Two pages are therefore stored, yet the
  // caller gets an empty list and not two keys.
  http->setHandler([&](const platform::HttpRequest& request) -> std::optional<Answer> {
    if (++n == 2) return Answer::json(500, {{"message", "storage down"}});
    return keyFor(request);
  });
  EXPECT_THAT(await(scan->uploadImages(ApiStorageBucket::coachScans)), IsEmpty());
  EXPECT_THAT(analytics.errors(), ElementsAre("sheet_creation_image_upload_failed"));
  EXPECT_FALSE(scan->isLoading());
  // The temporary files go away for the failed page too.
  EXPECT_EQ(tempFiles(), 0u);

  // No pages were given to this manager, so the empty result here means nothing to do; the error
  // count staying at 1 is what separates it from a failure.
  auto none = ScanManager::create(client(), tmp);
  EXPECT_THAT(await(none->uploadImages(ApiStorageBucket::reviewSheets)), IsEmpty());
  EXPECT_EQ(analytics.errors().size(), 1u);  // nothing to upload is no failure
}

TEST_F(ScanManagerTest, OverlappingUploadsNeverShareATemporaryFile) {
  signIn();
  // Both managers write to the same directory, so separate files depend on the file names alone.
  // Four files for four pages show that none was reused.
  auto a = manager();
  auto b = manager();
  a->updateScannedImages({{1}, {2}});
  b->updateScannedImages({{3}, {4}});
  for (int i = 0; i < 4; ++i) http->deferNext();
  auto first = a->uploadImages(ApiStorageBucket::reviewSheets);
  auto second = b->uploadImages(ApiStorageBucket::reviewSheets);
  loop.runUntilIdle();
  EXPECT_EQ(tempFiles(), 4u);
  for (const auto& exchange : http->exchanges()) exchange->respond(keyFor(exchange->request()));
  loop.runUntilIdle();
  EXPECT_EQ(first.get().size(), 2u);
  EXPECT_EQ(second.get().size(), 2u);
  // Requests 0 and 1 belong to the first manager and 2 and 3 to the second, so bodies 1 and 3 show
  // that neither upload picked up the other's page.
  EXPECT_EQ(http->exchanges()[0]->request().body, "\x01");
  EXPECT_EQ(http->exchanges()[2]->request().body, "\x03");
}

TEST_F(ScanManagerTest, DocumentsGoOneAfterAnotherAndAllOrNothing) {
  signIn();
  // The documents are written before any upload, so the directory has to be created here.
  std::filesystem::create_directories(tmp);
  std::vector<std::filesystem::path> docs{tmp / "a.pdf", tmp / "b.pdf"};
  // The temporary stream closes at the end of the statement, so the content is on disk before the
  // upload reads it.
  std::ofstream(docs[0]) << "%PDF-a";
  std::ofstream(docs[1]) << "%PDF-b";
  auto scan = manager();
  // Both requests are set to be held, so seeing just one exchange below means the second has not
  // been sent, not that it was already answered.
  http->deferNext();
  http->deferNext();
  auto keys = scan->uploadFiles(docs);
  loop.runUntilIdle();
  ASSERT_EQ(http->exchanges().size(), 1u);  // the second waits for the first
  http->exchanges()[0]->respond(keyFor(http->exchanges()[0]->request()));
  loop.runUntilIdle();
  ASSERT_EQ(http->exchanges().size(), 2u);
  http->exchanges()[1]->respond(keyFor(http->exchanges()[1]->request()));
  loop.runUntilIdle();
  auto result = keys.get();
  ASSERT_EQ(result.size(), 2u);
  EXPECT_THAT(result[0], MatchesRegex(std::string("review-sheets/files/") + kUuid + "-file\\.pdf"));
  EXPECT_EQ(http->exchanges()[0]->request().headers.get("Content-Type"), "application/pdf");
  EXPECT_EQ(http->exchanges()[1]->request().body, "%PDF-b");

  // Chooses by content, so a.pdf is stored and b.pdf refused. The result is still empty: the key
  // of the first document is not handed out.
  http->setHandler([&](const platform::HttpRequest& request) -> std::optional<Answer> {
    if (request.body == "%PDF-b") return Answer::json(413, {{"message", "too large"}});
    return keyFor(request);
  });
  EXPECT_THAT(await(scan->uploadFiles(docs)), IsEmpty());
  EXPECT_FALSE(scan->isLoading());
}

TEST_F(ScanManagerTest, UploadAtAPathNeverOverwritesAndRemovalReportsOnlyUnreachableStorage) {
  signIn();
  std::filesystem::create_directories(tmp);
  std::ofstream(tmp / "rec.mp3") << "ID3";
  ScanRepository repo(client());
  http->enqueue(Answer::json(200, {{"Key", "sheet-podcasts/sheets/7/voice-1.mp3"}}));
  EXPECT_EQ(await(repo.uploadFileAtPath(tmp / "rec.mp3", ApiStorageBucket::sheetPodcasts, "sheets/7/voice-1.mp3")),
            "sheet-podcasts/sheets/7/voice-1.mp3");
  EXPECT_EQ(http->lastRequest().method, "POST");
  // A missing header passes as well as any value other than "true".
  EXPECT_NE(http->lastRequest().headers.get("x-upsert"), std::optional<std::string_view>("true"));
  // The storage reports a duplicate as HTTP 400 with 409 inside the body. The upload then gives
  // nothing, so callers must not read it as success for the file already there.
  http->enqueue(Answer::json(400, {{"statusCode", "409"}, {"error", "Duplicate"}, {"message", "exists"}}));
  EXPECT_FALSE(await(repo.uploadFileAtPath(tmp / "rec.mp3", ApiStorageBucket::sheetPodcasts, "sheets/7/voice-1.mp3")));

  // An empty array means no object was removed. It still counts as success, so removing an absent
  // file is harmless, whereas a refused connection gives false.
  http->enqueue(Answer::json(200, json::array()));
  EXPECT_TRUE(await(repo.removeFile(ApiStorageBucket::sheetPodcasts, "sheets/7/voice-0.mp3")));
  http->enqueue(Answer::fail(platform::HttpError(platform::HttpError::Kind::connection, "refused")));
  EXPECT_FALSE(await(repo.removeFile(ApiStorageBucket::sheetPodcasts, "sheets/7/voice-0.mp3")));
}

// A width x height JPEG with the given EXIF orientation.
std::vector<std::uint8_t> photo(int width, int height, int orientation) {
  auto image = vips::VImage::black(width, height, vips::VImage::option()->set("bands", 3)) + 128;
  // Adding 128 leaves a wider number format, so the pixels are cast back to 8 bits for the JPEG.
  // The copy gives an image whose metadata can be set without touching a shared one.
  image = image.cast(VIPS_FORMAT_UCHAR).copy();
  image.set("orientation", orientation);
  void* out = nullptr;
  std::size_t size = 0;
  image.write_to_buffer(".jpg", &out, &size);
  // libvips allocated the buffer with GLib, so the bytes are copied out first and the buffer is
  // then released with g_free, not delete or free.
  std::vector<std::uint8_t> bytes(static_cast<std::uint8_t*>(out), static_cast<std::uint8_t*>(out) + size);
  g_free(out);
  return bytes;
}

TEST(ImageCompressor, UprightAtLeastTheMinimumSizeWithoutMetadata) {
  ScanManager::Bytes probe = ImageCompressor::compress(photo(10, 10, 1));  // starts libvips
  struct Case {
    int width, height, orientation;
    int expectedWidth, expectedHeight;
  };
  // The sizes fit a scale of the larger of 1440/width and 1920/height, capped at 1. For 4000x3000
  // that is max(0.36, 0.64) = 0.64, giving 2560x1920. With orientation 6 the sides swap first, so
  // 3000x4000 scales by 0.48 to 1440x1920. For 800x600 both ratios exceed 1 and the size stays.
  for (const auto& c : std::vector<Case>{{3000, 4000, 1, 1440, 1920},
                                         {4000, 3000, 6, 1440, 1920},   // turned upright
                                         {4000, 3000, 1, 2560, 1920},
                                         {800, 600, 1, 800, 600}}) {     // never enlarged
    auto out = ImageCompressor::compress(photo(c.width, c.height, c.orientation));
    // The image reads from this buffer without copying it, so out must outlive image.
    auto image = vips::VImage::new_from_buffer(out.data(), out.size(), "");
    EXPECT_EQ(image.width(), c.expectedWidth) << c.width << "x" << c.height << "/" << c.orientation;
    EXPECT_EQ(image.height(), c.expectedHeight);
    EXPECT_EQ(image.get_typeof("exif-data"), 0u);
    // Either form is displayed as stored. A leftover 6 would make viewers turn the already upright
    // pixels once more.
    EXPECT_TRUE(image.get_typeof("orientation") == 0 || image.get_int("orientation") == 1);
  }
  std::vector<std::uint8_t> junk{1, 2, 3};
  EXPECT_THROW(ImageCompressor::compress(junk), std::runtime_error);
}

}  // namespace
}  // namespace quorvel

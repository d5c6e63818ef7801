/*
 * Checks how the sheets manager deals with stored files: signed addresses for images and audio,
 * and the upload, replacement and removal of recordings and images. The rule running through the
 * replacement and removal tests is that the sheet row is written before an object it names is
 * deleted, so a failure never leaves a row pointing at a missing file. The HTTP log shows the
 * storage calls and their order, while the recording writer shows the row updates that do not pass
 * through HTTP.
 */
#include "app/lib/domains/shared/managers/review_sheets_manager.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "app/test/support/sheets_manager_fixture.hpp"

namespace quorvel {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

using ReviewSheetsManagerTest = testing::SignedInSheetsManagerFixture;

// Storage and audio -------------------------------------------------------

TEST_F(ReviewSheetsManagerTest, SignedUrlsAreAskedWithoutPrefixOrSpacesAndFailuresGiveEmptyText) {
  auto manager = makeManager();
  http->enqueue(Answer::json(200, {{"signedURL", "/object/sign/review-sheets/img/a.jpeg?token=t"}}));
  http->enqueue(Answer::json(400, {{"statusCode", "400"}, {"error", "bad"}, {"message", "bad"}}));
  // One path carries the bucket name and the other stray spaces; both must be reduced to the bare
  // object path before the bucket is put in front.
  auto urls = await(manager->getSignedUrls({"review-sheets/img/a.jpeg", "  img/b.jpeg "}));
  ASSERT_EQ(urls.size(), 2u);
  EXPECT_THAT(urls[0], HasSubstr("img/a.jpeg?token=t"));
  // A failed address keeps its place as empty text, so results still line up with the paths by
  // index.
  EXPECT_EQ(urls[1], "");
  EXPECT_THAT(target(http->requests()[0]), HasSubstr("/object/sign/review-sheets/img/a.jpeg"));
  EXPECT_THAT(target(http->requests()[1]), HasSubstr("/object/sign/review-sheets/img/b.jpeg"));
}

TEST_F(ReviewSheetsManagerTest, AudioAddressesFollowTheLatestRequestOfEachOrigin) {
  auto manager = makeManager();
  const auto origin = PodcastOrigin::voiceRecording;
  http->enqueue(Answer::json(200, {{"signedURL", "/object/sign/sheet-podcasts/a.mp3?token=1"}}));
  await(manager->loadAudioUrl("sheet-podcasts/a.mp3", origin));
  // The same path for the same origin is already loaded, so this call sends nothing and the
  // request count stays at 1.
  await(manager->loadAudioUrl("sheet-podcasts/a.mp3", origin));
  EXPECT_EQ(http->requests().size(), 1u);
  EXPECT_THAT(target(http->requests()[0]), HasSubstr("/object/sign/sheet-podcasts/a.mp3"));
  EXPECT_THAT(manager->audioUrlFor(origin), HasSubstr("token=1"));

  // Forced: the old address goes at once, then the new one comes.
  http->deferNext();
  // The path lacks the bucket name this time, and the force argument is what makes the manager ask
  // again for audio it already has.
  auto forced = manager->loadAudioUrl("a.mp3", origin, true);
  EXPECT_EQ(manager->audioUrlFor(origin), "");
  loop.runUntilIdle();
  http->pendingExchange()->respond(Answer::json(200, {{"signedURL", "/object/sign/sheet-podcasts/a.mp3?token=2"}}));
  await(std::move(forced));
  EXPECT_THAT(manager->audioUrlFor(origin), HasSubstr("token=2"));

  // Overlap: the answer for a path no longer requested is dropped.
  http->deferNext();
  http->deferNext();
  auto older = manager->loadAudioUrl("old.mp3", origin);
  auto newer = manager->loadAudioUrl("new.mp3", origin);
  loop.runUntilIdle();
  auto exchanges = http->exchanges();
  // The newer request is answered first, so the older answer arrives last and would win if the
  // latest path were not compared.
  exchanges[exchanges.size() - 1]->respond(Answer::json(200, {{"signedURL", "/object/sign/sheet-podcasts/new.mp3?t"}}));
  loop.runUntilIdle();
  exchanges[exchanges.size() - 2]->respond(Answer::json(200, {{"signedURL", "/object/sign/sheet-podcasts/old.mp3?t"}}));
  loop.runUntilIdle();
  EXPECT_THAT(manager->audioUrlFor(origin), HasSubstr("new.mp3"));

  struct Case {
    Answer answer;
    AudioLoadFailure expected;
  };
  // The first case is an HTTP 400 whose body says 404, so the missing file is recognised from the
  // body and not from the HTTP status. A refused connection says nothing about the file and counts
  // as transient.
  std::vector<Case> cases{
      {Answer::json(400, {{"statusCode", "404"}, {"error", "not_found"}, {"message", "Object not found"}}),
       AudioLoadFailure::missing},
      {Answer::fail(platform::HttpError(platform::HttpError::Kind::connection, "refused")), AudioLoadFailure::transient},
  };
  for (auto& c : cases) {
    http->enqueue(c.answer);
    // Forced, so that both rounds really send a request for the same path.
    await(manager->loadAudioUrl("gone.mp3", PodcastOrigin::generated, true));
    EXPECT_EQ(manager->audioLoadFailureFor(PodcastOrigin::generated), c.expected);
    EXPECT_EQ(manager->audioUrlFor(PodcastOrigin::generated), "");
  }
}

// Gives the upload a real file to read, in a directory of its own that is removed after the test.
struct VoiceRecordingTest : ReviewSheetsManagerTest {
  std::filesystem::path tmp = std::filesystem::temp_directory_path() / ("quorvel-voice-" + tk::uuidV4());
  std::filesystem::path recording = tmp / "rec.mp3";
  void SetUp() override {
    ReviewSheetsManagerTest::SetUp();
    std::filesystem::create_directories(tmp);
    // The temporary stream closes at the end of this statement, so the bytes are on disk before a
    // test reads them.
    std::ofstream(recording) << "ID3";
  }
  void TearDown() override { std::filesystem::remove_all(tmp); }
  // Echoes the stored key the way the storage service does. The offset 8 is the length of
  // "/object/", so a URL ending in /object/sheet-podcasts/sheets/42/voice-x.mp3 gives
  // sheet-podcasts/sheets/42/voice-x.mp3. The URL must contain that segment, which the handler
  // checks before calling.
  static Answer keyFor(const platform::HttpRequest& request) {
    auto at = request.url.find("/object/");
    return Answer::json(200, {{"Key", request.url.substr(at + 8)}});
  }
  static Json withVoice(std::int64_t id, const char* path) {
    auto r = row(id);
    r["voice_recorder_path"] = path;
    return r;
  }
};

TEST_F(VoiceRecordingTest, NewRecordingIsUploadedThenPointedAtThenTheOldOneRemoved) {
  auto manager = makeManager();
  load(*manager, {withVoice(42, "sheets/42/audio.mp3")});
  // A handler is used rather than queued answers because the name of the new recording is
  // generated during the call and the answer has to repeat it.
  http->setHandler([](const platform::HttpRequest& request) -> std::optional<Answer> {
    if (request.method == "POST" && request.url.find("/storage/v1/object/sheet-podcasts/") != std::string::npos) {
      return keyFor(request);
    }
    if (request.method == "DELETE") return Answer::json(200, json::array());
    return std::nullopt;
  });
  auto path = await(manager->updateSheetVoiceRecording(manager->sheets()[0], recording));
  ASSERT_TRUE(path);
  EXPECT_THAT(*path, ::testing::MatchesRegex("sheets/42/voice-.*\\.mp3"));
  ASSERT_EQ(http->requests().size(), 3u);  // the list, the upload, the removal
  EXPECT_EQ(http->requests()[1].method, "POST");
  ASSERT_EQ(writes->calls.size(), 1u);
  // The row write goes to the recorder and not to HTTP, which is why the log goes straight from
  // the upload to the removal.
  EXPECT_EQ(writes->calls[0].sheet.voiceRecorderPath(), *path);
  EXPECT_EQ(http->requests()[2].method, "DELETE");
  EXPECT_THAT(http->requests()[2].body, HasSubstr("sheets/42/audio.mp3"));

  // A refused row write: nothing, the old recording stays, the upload goes.
  writes->autoAnswer = false;
  http->clearLog();
  EXPECT_FALSE(await(manager->updateSheetVoiceRecording(manager->sheets()[0], recording)));
  EXPECT_EQ(manager->sheets()[0].voiceRecorderPath(), *path);
  ASSERT_EQ(http->requests().size(), 2u);
  EXPECT_EQ(http->requests()[1].method, "DELETE");
  // The removal must name the fresh upload, not the recording the row still uses. The closing
  // quote makes the match cover the whole path as it stands in the JSON body.
  EXPECT_THAT(http->requests()[1].body, ::testing::Not(HasSubstr(*path + "\"")));
  EXPECT_THAT(http->requests()[1].body, HasSubstr("voice-"));

  // The placeholders upload nothing.
  http->clearLog();
  // A pending creation has no row to point at a recording, so the call gives up before uploading.
  EXPECT_FALSE(await(manager->updateSheetVoiceRecording(ReviewSheet::pendingCreation(7, "x", 3), recording)));
  EXPECT_THAT(http->requests(), IsEmpty());
}

TEST_F(VoiceRecordingTest, RemovalsWriteTheRowFirst) {
  auto manager = makeManager();
  load(*manager, {withVoice(42, "sheets/42/audio.mp3")});
  // The image path is put on a copy passed to the calls; the listed sheet is left as loaded.
  auto sheet42 = manager->sheets()[0].copyWith(std::nullopt, {.userImagePaths = std::vector<std::string>{"img/a.jpeg"}});

  writes->autoAnswer = false;
  http->clearLog();
  EXPECT_FALSE(await(manager->removeUserImage(sheet42, "img/a.jpeg")));
  EXPECT_THAT(http->requests(), IsEmpty());  // the object stays while the row names it

  writes->autoAnswer = true;
  http->enqueue(Answer::json(200, json::array()));
  EXPECT_TRUE(await(manager->removeUserImage(sheet42, "img/a.jpeg")));
  EXPECT_TRUE(writes->calls.back().sheet.userImagePaths().empty());
  EXPECT_EQ(http->lastRequest().method, "DELETE");

  // deleteVoiceRecording() takes no sheet and works on the selected one.
  manager->selectSheet(42);
  http->clearLog();
  http->enqueue(Answer::json(200, json(row(42))));                     // the row, cleared
  http->enqueue(Answer::json(500, {{"message", "storage down"}}));    // then the object
  // Succeeds although storage fails, because the row was already cleared by then. The worst
  // outcome is a leftover object that no row names.
  EXPECT_TRUE(await(manager->deleteVoiceRecording()));
  ASSERT_EQ(http->requests().size(), 2u);
  // Here the row is cleared by a direct HTTP request, so its place before the removal can be read
  // from the log.
  EXPECT_EQ(http->requests()[0].method, "PATCH");
  EXPECT_EQ(http->requests()[1].method, "DELETE");
  EXPECT_FALSE(manager->sheets()[0].voiceRecorderPath());

  http->enqueue(Answer::json(500, {{"message", "down"}}));
  EXPECT_FALSE(await(manager->deleteVoiceRecording()));
}

}  // namespace
}  // namespace quorvel

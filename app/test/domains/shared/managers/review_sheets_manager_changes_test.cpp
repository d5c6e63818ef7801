#include "app/lib/domains/shared/managers/review_sheets_manager.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "app/lib/domains/shared/managers/scan_manager.hpp"
#include "app/test/support/sheets_manager_fixture.hpp"

namespace quorvel {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

using ReviewSheetsManagerTest = testing::SignedInSheetsManagerFixture;

// Creation ------------------------------------------------------------------

TEST_F(ReviewSheetsManagerTest, CreateSheetFillsTheDefaultsAndAppends) {
  auto manager = makeManager();
  manager->markAssignFolderAfterCreation(true);
  http->enqueue(Answer::json(201, json(row(50))));
  auto created = await(manager->createSheet(7, "Bio", SheetSize::small));
  ASSERT_TRUE(created);
  const auto body = BackendFixture::body(http->lastRequest());
  EXPECT_EQ(body.at("target_lang"), "en");
  EXPECT_EQ(body.at("creation_config"), json({{"target_lang", "en"}, {"size", "small"}}));
  EXPECT_EQ(body.at("source"), 3);  // currentSource starts as fromAi
  EXPECT_EQ(ids(manager->sheets()), std::vector<std::int64_t>{50});
  EXPECT_THAT(reminders->counts, ElementsAre(1u));
  EXPECT_EQ(prefs->getInt("sheetsCreatedCount"), 1);
  EXPECT_TRUE(manager->takeAssignFolderAfterCreation());
  EXPECT_FALSE(manager->takeAssignFolderAfterCreation());

  // A failed insert is still counted in analytics; the app language is used.
  appLanguage->language = Language::de;
  http->enqueue(Answer::json(500, {{"message", "down"}}));
  EXPECT_FALSE(await(manager->createSheet(7, "Bio", SheetSize::small, {.source = ReviewSheetSource::fromScratch})));
  EXPECT_EQ(BackendFixture::body(http->lastRequest()).at("target_lang"), "de");
  EXPECT_THAT(analytics.analytics->eventNames(), ElementsAre("sheet_created", "sheet_created"));
  EXPECT_EQ(analytics.analytics->calls()[1].properties->at("source"), "fromScratch");
  EXPECT_EQ(manager->sheets().size(), 1u);
}

TEST_F(ReviewSheetsManagerTest, ClonedSheetIsAppendedOnceAndAFolderRequestCanBeDisarmed) {
  auto manager = makeManager();
  int notified = 0;
  manager->addListener([&] { ++notified; });
  for (int i = 0; i < 2; ++i) {
    http->enqueue(Answer::json(200, json(row(31))));
    ASSERT_TRUE(await(manager->addClonedSheetById(31)));
  }
  EXPECT_EQ(ids(manager->sheets()), std::vector<std::int64_t>{31});
  EXPECT_THAT(reminders->counts, ElementsAre(1u));
  EXPECT_EQ(notified, 2);

  manager->markAssignFolderAfterCreation(true);
  manager->markAssignFolderAfterCreation(false);  // adding from inside a folder
  http->enqueue(Answer::json(201, json(row(32))));
  ASSERT_TRUE(await(manager->createSheet(7, "In folder", SheetSize::medium)));
  EXPECT_FALSE(manager->takeAssignFolderAfterCreation());
}

TEST_F(ReviewSheetsManagerTest, CompletionRunsOnceAndFailedUploadsKeepThePendingCreationWithoutARow) {
  const auto tmp = std::filesystem::temp_directory_path() / ("quorvel-sheets-" + tk::uuidV4());
  auto scan = ScanManager::create(client(), tmp, [](ScanManager::Bytes b) {
    return tk::Future<ScanManager::Bytes>::value(std::move(b));
  });
  scan->updateScannedImages({{1}, {2}});
  auto manager = makeManager();
  manager->scheduleSheetCreation(PendingSheetCreation::scan({.folderId = 7}), "Untitled");

  http->deferNext();
  http->deferNext();
  auto first = manager->completePendingSheetCreation(scan, "Untitled");
  loop.runUntilIdle();
  EXPECT_EQ(http->requests().size(), 2u);
  auto second = manager->completePendingSheetCreation(scan, "Untitled");
  EXPECT_TRUE(second.isDone());
  EXPECT_FALSE(second.get());
  EXPECT_EQ(http->requests().size(), 2u);  // no second upload

  for (const auto& exchange : http->exchanges()) exchange->respond(Answer::json(500, {{"message", "down"}}));
  EXPECT_FALSE(await(std::move(first)));
  EXPECT_TRUE(manager->pendingSheetCreation());
  EXPECT_EQ(manager->selectedSheet().id(), -1);
  EXPECT_THAT(requestsTo("/rest/v1/review_sheets"), IsEmpty());

  // The guard is down again: an ai creation goes through.
  manager->cancelPendingSheetCreation();
  manager->scheduleSheetCreation(PendingSheetCreation::ai({.folderId = 7, .size = SheetSize::large}, "ch. 3"), "Untitled");
  http->enqueue(Answer::json(201, json(row(60))));
  auto created = await(manager->completePendingSheetCreation(scan, "Untitled"));
  ASSERT_TRUE(created);
  EXPECT_EQ(BackendFixture::body(http->lastRequest()).at("chapter_ia_source"), "ch. 3");
  manager->finalizePendingSheetCreation(*created);
  EXPECT_EQ(manager->selectedSheet().id(), 60);
  std::filesystem::remove_all(tmp);
}

TEST_F(ReviewSheetsManagerTest, RedirectAfterCreationNavigatesOrShowsTheError) {
  auto manager = makeManager();
  testing::FakeView view;
  manager->redirectToSheetAfterCreation(view, std::nullopt);
  EXPECT_THAT(banners->errors, ElementsAre(ReviewSheetsManager::kCreationErrorText));
  manager->redirectToSheetAfterCreation(view, sheet(3));
  EXPECT_EQ(manager->selectedSheetId(), 3);
  view.isMounted = false;
  manager->navigateToSheetForPendingCreation(view);
  EXPECT_THAT(navigator->locations, ElementsAre("/sheets/sheet"));
}

// Updates -------------------------------------------------------------------

TEST_F(ReviewSheetsManagerTest, UpdateReplacesAtOnceAndCachesOnSuccessOrALastOpenedChange) {
  struct Case {
    bool writeSucceeds;
    std::vector<std::string> columns;
    bool cached;
  };
  const std::vector<Case> cases{
      {true, {"name"}, true}, {false, {"name"}, false}, {false, {"name", "last_opened_at"}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.columns) + (c.writeSucceeds ? " ok" : " refused"));
    prefs->clear();
    signIn();
    auto manager = makeManager();
    load(*manager, {row(42, "2025-03-03T18:00:00.000Z", "Before")});
    writes->autoAnswer.reset();
    auto changed = manager->sheets()[0].copyWith(std::nullopt, {.name = "After"});
    auto result = manager->updateSheet(c.columns, changed);
    loop.runUntilIdle();
    EXPECT_EQ(manager->sheets()[0].name(), "After");  // before the backend answered
    writes->answer(c.writeSucceeds);
    EXPECT_EQ(await(std::move(result)), c.writeSucceeds);
    EXPECT_EQ(manager->sheets()[0].name(), "After");  // never rolled back
    EXPECT_EQ(await(cache->loadSheetsForUser(testing::kUserId))->at(0).name(), c.cached ? "After" : "Before");
    writes->autoAnswer = true;
  }
}

TEST_F(ReviewSheetsManagerTest, QuizItemStatusAndActionsPutTheSheetInPlace) {
  auto manager = makeManager();
  load(*manager, {row(42)});
  await(manager->updateSheetQuizItemStatus(QuizItemLearningStatus::learned, "i1", 42));
  ASSERT_EQ(writes->calls.size(), 1u);
  EXPECT_THAT(writes->calls[0].columns, ElementsAre("quizzes"));
  EXPECT_EQ(manager->sheets()[0].quizzes()[0].items()[0].learningStatus(), QuizItemLearningStatus::learned);

  auto fromAction = sheet(42, "2025-01-01T00:00:00.000Z", "From action");
  EXPECT_TRUE(await(manager->performActionAndUpdateSheet([&] {
    return tk::Future<FailureOr<ReviewSheet>>::value(fromAction);
  })));
  EXPECT_EQ(manager->sheets()[0].name(), "From action");
  EXPECT_EQ(iso(manager->sheets()[0].lastOpenedAt()), "2025-03-03T18:00:00.000Z");  // the newer one stays
}

TEST_F(ReviewSheetsManagerTest, DeleteClearsTheSelectionAndTellsListeners) {
  auto manager = makeManager();
  load(*manager, {row(1), row(2)});
  manager->selectSheet(2);
  std::vector<std::int64_t> deleted;
  auto subscription = manager->deletedSheetIds().listen([&](std::int64_t id) { deleted.push_back(id); });
  http->enqueue(Answer::json(500, {{"message", "down"}}));
  EXPECT_FALSE(await(manager->deleteSheet(1)));
  EXPECT_EQ(manager->sheets().size(), 2u);

  http->enqueue(Answer::empty(204));
  EXPECT_TRUE(await(manager->deleteSheet(1)));
  EXPECT_EQ(ids(manager->sheets()), std::vector<std::int64_t>{2});
  EXPECT_EQ(manager->selectedSheet().id(), 0);
  EXPECT_THAT(deleted, ElementsAre(1));
  EXPECT_EQ(cachedIds(), std::vector<std::int64_t>{2});
}

// Storage and audio -------------------------------------------------------

TEST_F(ReviewSheetsManagerTest, SignedUrlsAreAskedWithoutPrefixOrSpacesAndFailuresGiveEmptyText) {
  auto manager = makeManager();
  http->enqueue(Answer::json(200, {{"signedURL", "/object/sign/review-sheets/img/a.jpeg?token=t"}}));
  http->enqueue(Answer::json(400, {{"statusCode", "400"}, {"error", "bad"}, {"message", "bad"}}));
  auto urls = await(manager->getSignedUrls({"review-sheets/img/a.jpeg", "  img/b.jpeg "}));
  ASSERT_EQ(urls.size(), 2u);
  EXPECT_THAT(urls[0], HasSubstr("img/a.jpeg?token=t"));
  EXPECT_EQ(urls[1], "");
  EXPECT_THAT(target(http->requests()[0]), HasSubstr("/object/sign/review-sheets/img/a.jpeg"));
  EXPECT_THAT(target(http->requests()[1]), HasSubstr("/object/sign/review-sheets/img/b.jpeg"));
}

TEST_F(ReviewSheetsManagerTest, AudioAddressesFollowTheLatestRequestOfEachOrigin) {
  auto manager = makeManager();
  const auto origin = PodcastOrigin::voiceRecording;
  http->enqueue(Answer::json(200, {{"signedURL", "/object/sign/sheet-podcasts/a.mp3?token=1"}}));
  await(manager->loadAudioUrl("sheet-podcasts/a.mp3", origin));
  await(manager->loadAudioUrl("sheet-podcasts/a.mp3", origin));
  EXPECT_EQ(http->requests().size(), 1u);
  EXPECT_THAT(target(http->requests()[0]), HasSubstr("/object/sign/sheet-podcasts/a.mp3"));
  EXPECT_THAT(manager->audioUrlFor(origin), HasSubstr("token=1"));

  // Forced: the old address goes at once, then the new one comes.
  http->deferNext();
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
  exchanges[exchanges.size() - 1]->respond(Answer::json(200, {{"signedURL", "/object/sign/sheet-podcasts/new.mp3?t"}}));
  loop.runUntilIdle();
  exchanges[exchanges.size() - 2]->respond(Answer::json(200, {{"signedURL", "/object/sign/sheet-podcasts/old.mp3?t"}}));
  loop.runUntilIdle();
  EXPECT_THAT(manager->audioUrlFor(origin), HasSubstr("new.mp3"));

  struct Case {
    Answer answer;
    AudioLoadFailure expected;
  };
  std::vector<Case> cases{
      {Answer::json(400, {{"statusCode", "404"}, {"error", "not_found"}, {"message", "Object not found"}}),
       AudioLoadFailure::missing},
      {Answer::fail(platform::HttpError(platform::HttpError::Kind::connection, "refused")), AudioLoadFailure::transient},
  };
  for (auto& c : cases) {
    http->enqueue(c.answer);
    await(manager->loadAudioUrl("gone.mp3", PodcastOrigin::generated, true));
    EXPECT_EQ(manager->audioLoadFailureFor(PodcastOrigin::generated), c.expected);
    EXPECT_EQ(manager->audioUrlFor(PodcastOrigin::generated), "");
  }
}

struct VoiceRecordingTest : ReviewSheetsManagerTest {
  std::filesystem::path tmp = std::filesystem::temp_directory_path() / ("quorvel-voice-" + tk::uuidV4());
  std::filesystem::path recording = tmp / "rec.mp3";
  void SetUp() override {
    ReviewSheetsManagerTest::SetUp();
    std::filesystem::create_directories(tmp);
    std::ofstream(recording) << "ID3";
  }
  void TearDown() override { std::filesystem::remove_all(tmp); }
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
  EXPECT_THAT(http->requests()[1].body, ::testing::Not(HasSubstr(*path + "\"")));
  EXPECT_THAT(http->requests()[1].body, HasSubstr("voice-"));

  // The placeholders upload nothing.
  http->clearLog();
  EXPECT_FALSE(await(manager->updateSheetVoiceRecording(ReviewSheet::pendingCreation(7, "x", 3), recording)));
  EXPECT_THAT(http->requests(), IsEmpty());
}

TEST_F(VoiceRecordingTest, RemovalsWriteTheRowFirst) {
  auto manager = makeManager();
  load(*manager, {withVoice(42, "sheets/42/audio.mp3")});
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

  manager->selectSheet(42);
  http->clearLog();
  http->enqueue(Answer::json(200, json(row(42))));                     // the row, cleared
  http->enqueue(Answer::json(500, {{"message", "storage down"}}));    // then the object
  EXPECT_TRUE(await(manager->deleteVoiceRecording()));
  ASSERT_EQ(http->requests().size(), 2u);
  EXPECT_EQ(http->requests()[0].method, "PATCH");
  EXPECT_EQ(http->requests()[1].method, "DELETE");
  EXPECT_FALSE(manager->sheets()[0].voiceRecorderPath());

  http->enqueue(Answer::json(500, {{"message", "down"}}));
  EXPECT_FALSE(await(manager->deleteVoiceRecording()));
}

}  // namespace
}  // namespace quorvel

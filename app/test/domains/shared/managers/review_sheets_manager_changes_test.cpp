/*
 * Checks how the sheets manager creates, updates and deletes sheets, and what its collaborators
 * see of it. Inserts and deletions go to the scripted HTTP backend, while column updates go to a
 * recording writer whose answers can be held back. That makes it possible to look at the list
 * between an optimistic change and the backend's verdict. Reminders, analytics, banners and the
 * navigator are recorders too, read after each step to confirm the side effects.
 */
#include "app/lib/domains/shared/managers/review_sheets_manager.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/lib/domains/shared/managers/scan_manager.hpp"
#include "app/test/support/sheets_manager_fixture.hpp"

namespace quorvel {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using ReviewSheetsManagerTest = testing::SignedInSheetsManagerFixture;

// Creation ------------------------------------------------------------------

TEST_F(ReviewSheetsManagerTest, CreateSheetFillsTheDefaultsAndAppends) {
  auto manager = makeManager();
  // Arms a one-shot request. Taking it reads and clears it, so the first take below gives true and
  // the second false.
  manager->markAssignFolderAfterCreation(true);
  http->enqueue(Answer::json(201, json(row(50))));
  auto created = await(manager->createSheet(7, "Bio", SheetSize::small));
  ASSERT_TRUE(created);
  const auto body = BackendFixture::body(http->lastRequest());
  EXPECT_EQ(body.at("target_lang"), "en");
  EXPECT_EQ(body.at("creation_config"), json({{"target_lang", "en"}, {"size", "small"}}));
  EXPECT_EQ(body.at("source"), 3);  // currentSource starts as fromAi
  EXPECT_EQ(ids(manager->sheets()), std::vector<std::int64_t>{50});
  // The reminders are handed the new number of sheets once the created one is in the list.
  EXPECT_THAT(reminders->counts, ElementsAre(1u));
  EXPECT_EQ(prefs->getInt("sheetsCreatedCount"), 1);
  EXPECT_TRUE(manager->takeAssignFolderAfterCreation());
  EXPECT_FALSE(manager->takeAssignFolderAfterCreation());

  // A failed insert is still counted in analytics; the app language is used.
  appLanguage->language = Language::de;
  http->enqueue(Answer::json(500, {{"message", "down"}}));
  EXPECT_FALSE(await(manager->createSheet(7, "Bio", SheetSize::small, {.source = ReviewSheetSource::fromScratch})));
  EXPECT_EQ(BackendFixture::body(http->lastRequest()).at("target_lang"), "de");
  // Two events for one stored sheet: the event is sent whether or not the insert succeeds, while
  // the list stays at one.
  EXPECT_THAT(analytics.analytics->eventNames(), ElementsAre("sheet_created", "sheet_created"));
  EXPECT_EQ(analytics.analytics->calls()[1].properties->at("source"), "fromScratch");
  EXPECT_EQ(manager->sheets().size(), 1u);
}

TEST_F(ReviewSheetsManagerTest, ClonedSheetIsAppendedOnceAndAFolderRequestCanBeDisarmed) {
  auto manager = makeManager();
  int notified = 0;
  manager->addListener([&] { ++notified; });
  // The same id is added twice. The second pass must not add a duplicate or touch the reminders
  // again, yet listeners are told both times.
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
  // The random suffix keeps parallel runs from sharing, and later deleting, the same directory.
  const auto tmp = std::filesystem::temp_directory_path() / ("quorvel-sheets-" + tk::uuidV4());
  auto scan = ScanManager::create(client(), tmp, [](ScanManager::Bytes b) {
    return tk::Future<ScanManager::Bytes>::value(std::move(b));
  });
  // Two one-byte pages, which is why two uploads are expected and two deferrals are set below.
  scan->updateScannedImages({{1}, {2}});
  auto manager = makeManager();
  manager->scheduleSheetCreation(PendingSheetCreation::scan({.folderId = 7}), "Untitled");

  http->deferNext();
  http->deferNext();
  auto first = manager->completePendingSheetCreation(scan, "Untitled");
  loop.runUntilIdle();
  EXPECT_EQ(http->requests().size(), 2u);
  // While the first completion is still uploading, a second call finishes at once with nothing
  // instead of queueing or uploading the pages again.
  auto second = manager->completePendingSheetCreation(scan, "Untitled");
  EXPECT_TRUE(second.isDone());
  EXPECT_FALSE(second.get());
  EXPECT_EQ(http->requests().size(), 2u);  // no second upload

  for (const auto& exchange : http->exchanges()) exchange->respond(Answer::json(500, {{"message", "down"}}));
  EXPECT_FALSE(await(std::move(first)));
  // After failed uploads the creation stays pending and the placeholder, id -1, stays selected, so
  // the scan is not lost. No sheet row may be inserted for it.
  EXPECT_TRUE(manager->pendingSheetCreation());
  EXPECT_EQ(manager->selectedSheet().id(), -1);
  EXPECT_THAT(requestsTo("/rest/v1/review_sheets"), IsEmpty());

  // The guard is down again: an ai creation goes through.
  manager->cancelPendingSheetCreation();
  // The failed scan is cancelled first because it was still pending. The ai creation then needs no
  // upload, so a single queued answer for the row is enough.
  manager->scheduleSheetCreation(PendingSheetCreation::ai({.folderId = 7, .size = SheetSize::large}, "ch. 3"), "Untitled");
  http->enqueue(Answer::json(201, json(row(60))));
  auto created = await(manager->completePendingSheetCreation(scan, "Untitled"));
  ASSERT_TRUE(created);
  EXPECT_EQ(BackendFixture::body(http->lastRequest()).at("chapter_ia_source"), "ch. 3");
  // Completing the creation does not move the selection by itself in this flow; finalizing
  // replaces the placeholder with the created sheet.
  manager->finalizePendingSheetCreation(*created);
  EXPECT_EQ(manager->selectedSheet().id(), 60);
  std::filesystem::remove_all(tmp);
}

TEST_F(ReviewSheetsManagerTest, RedirectAfterCreationNavigatesOrShowsTheError) {
  auto manager = makeManager();
  testing::FakeView view;
  // No sheet means the creation failed, so the error banner appears and no navigation happens.
  manager->redirectToSheetAfterCreation(view, std::nullopt);
  EXPECT_THAT(banners->errors, ElementsAre(ReviewSheetsManager::kCreationErrorText));
  manager->redirectToSheetAfterCreation(view, sheet(3));
  EXPECT_EQ(manager->selectedSheetId(), 3);
  // A view that is gone must not navigate: the list of locations still has the single entry from
  // the redirect before it.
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
    // The name the list holds once the backend answered.
    const char* kept;
  };
  // A refused write normally brings the old copy back and leaves the cache alone. A change that
  // includes last_opened_at is the exception: it is kept and cached even when the backend refuses,
  // so the third case ends with "After" despite the failure.
  const std::vector<Case> cases{{true, {"name"}, true, "After"},
                                {false, {"name"}, false, "Before"},
                                {false, {"name", "last_opened_at"}, true, "After"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.columns) + (c.writeSucceeds ? " ok" : " refused"));
    prefs->clear();
    signIn();
    auto manager = makeManager();
    load(*manager, {row(42, "2025-03-03T18:00:00.000Z", "Before")});
    // With no automatic answer the write stays open until answer() is called, which leaves time to
    // see the optimistic change.
    writes->autoAnswer.reset();
    auto changed = manager->sheets()[0].copyWith(std::nullopt, {.name = "After"});
    auto result = manager->updateSheet(c.columns, changed);
    loop.runUntilIdle();
    EXPECT_EQ(manager->sheets()[0].name(), "After");  // before the backend answered
    int notified = 0;
    // Added after the optimistic change, so it counts just what the backend's answer triggers: a
    // rollback notifies, a kept change does not.
    manager->addListener([&] { ++notified; });
    writes->answer(c.writeSucceeds);
    EXPECT_EQ(await(std::move(result)), c.writeSucceeds);
    EXPECT_EQ(manager->sheets()[0].name(), c.kept);
    EXPECT_EQ(notified > 0, std::string(c.kept) == "Before");  // the screens see the old copy return
    EXPECT_EQ(await(cache->loadSheetsForUser(testing::kUserId))->at(0).name(), c.cached ? "After" : "Before");
    writes->autoAnswer = true;
  }
}

TEST_F(ReviewSheetsManagerTest, AFailedWriteNeverUndoesANewerChangeOfTheSheet) {
  auto manager = makeManager();
  load(*manager, {row(42, "2025-03-03T18:00:00.000Z", "Before")});
  writes->autoAnswer.reset();
  auto first = manager->updateSheet({"name"}, manager->sheets()[0].copyWith(std::nullopt, {.name = "First"}));
  loop.runUntilIdle();
  // Built from the copy that already says "First", while the first write is still unanswered.
  auto second = manager->updateSheet({"name"}, manager->sheets()[0].copyWith(std::nullopt, {.name = "Second"}));
  loop.runUntilIdle();
  writes->answer(false);  // the first write fails after the second change was placed
  EXPECT_FALSE(await(std::move(first)));
  // Rolling the first write back to "Before" would wipe out the second change, so a failed write
  // may restore the old copy only if nothing newer has replaced its own.
  EXPECT_EQ(manager->sheets()[0].name(), "Second");
  writes->answer(true);
  EXPECT_TRUE(await(std::move(second)));
  EXPECT_EQ(manager->sheets()[0].name(), "Second");
  writes->autoAnswer = true;
}

TEST_F(ReviewSheetsManagerTest, QuizItemStatusAndActionsPutTheSheetInPlace) {
  auto manager = makeManager();
  load(*manager, {row(42)});
  await(manager->updateSheetQuizItemStatus(QuizItemLearningStatus::learned, "i1", 42));
  ASSERT_EQ(writes->calls.size(), 1u);
  // The item is changed inside the sheet, but the write is limited to the column that holds the
  // quizzes.
  EXPECT_THAT(writes->calls[0].columns, ElementsAre("quizzes"));
  EXPECT_EQ(manager->sheets()[0].quizzes()[0].items()[0].learningStatus(), QuizItemLearningStatus::learned);

  // Carries an older opening date than the listed sheet, January against March. The merge must
  // take the name from the action and keep the later date.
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
  // Sheet 2 is selected while sheet 1 is deleted, which shows that a successful deletion clears
  // the selection whichever sheet it pointed to. The id 0 below stands for no selection, unlike
  // the -1 of a pending creation.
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
  // A single event also shows that the refused deletion before it announced nothing.
  EXPECT_THAT(deleted, ElementsAre(1));
  EXPECT_EQ(cachedIds(), std::vector<std::int64_t>{2});
}

}  // namespace
}  // namespace quorvel

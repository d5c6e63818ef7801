/*
 * Drives a ReviewSheetsManager on a signed-in account through loading, selection, account changes,
 * folder queries and import packs. Answers are queued with enqueue before a call, or held back
 * with deferNext and given later through exchanges(), so a test decides in which order overlapping
 * requests end. Held requests go out when the loop runs, which is why runUntilIdle comes before
 * their exchanges are read. What the manager shows is often checked together with what the cache
 * holds, since both must change in step.
 */
#include "app/lib/domains/shared/managers/review_sheets_manager.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/test/support/sheets_manager_fixture.hpp"

namespace quorvel {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

using ReviewSheetsManagerTest = testing::SignedInSheetsManagerFixture;

// Loading ------------------------------------------------------------------

TEST_F(ReviewSheetsManagerTest, FetchFallsBackOnTheCacheAndKeepsTheNewerLastOpenedTime) {
  // One fetch made while sheet 7 is in the cache. The ids are expected both in the manager's list
  // and in the cache, so a restored list must also leave the cache as it was.
  struct Case {
    const char* name;
    std::optional<std::vector<Json>> answer;  // nothing: the request fails
    bool allowEmptyRestore;
    std::vector<std::int64_t> expectedSheets;
    std::vector<std::int64_t> expectedCache;
  };
  // The last two rows differ only in the flag: the same empty 200 answer gives {} without it and
  // brings sheet 7 back with it. An empty answer is thus distinct from a failure, which restores
  // in either case shown here.
  const std::vector<Case> cases{
      {"rows replace the list and the cache", std::vector<Json>{row(42), row(43)}, false, {42, 43}, {42, 43}},
      {"a failed request restores the cache", std::nullopt, false, {7}, {7}},
      {"an empty answer empties both", std::vector<Json>{}, false, {}, {}},
      {"an empty answer with the flag restores", std::vector<Json>{}, true, {7}, {7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Seeded again for each case, because an earlier one may have replaced the cache: after the
    // first it holds 42 and 43.
    seedCache({sheet(7)});
    auto manager = makeManager();
    // This asks whether an answer is present, not whether it has rows: an empty vector is still
    // sent as a 200 with an empty array.
    if (c.answer) {
      http->enqueue(Answer::json(200, json(Json(*c.answer))));
    } else {
      http->enqueue(Answer::json(500, {{"message", "down"}}));
    }
    await(manager->fetchSheets(c.allowEmptyRestore));
    EXPECT_EQ(ids(manager->sheets()), c.expectedSheets);
    EXPECT_EQ(cachedIds(), c.expectedCache);
  }

  // A copy opened later on this device wins over the backend's older time.
  seedCache({sheet(42, "2025-03-05T09:00:00.000Z")});
  auto manager = makeManager();
  // Sheet 42 is cached with 5 March and listed with 3 March, so 5 March stays. Sheet 43 has no
  // cached copy and takes the row's 4 March.
  load(*manager, {row(42, "2025-03-03T18:00:00.000Z"), row(43, "2025-03-04T00:00:00.000Z")});
  EXPECT_EQ(iso(manager->sheets()[0].lastOpenedAt()), "2025-03-05T09:00:00.000Z");
  EXPECT_EQ(iso(manager->sheets()[1].lastOpenedAt()), "2025-03-04T00:00:00.000Z");

  // Another auth user's cache on the device is taken over only for the same profile.
  for (const bool sameProfile : {false, true}) {
    SCOPED_TRACE(sameProfile ? "same profile" : "another profile");
    // Clearing the preferences also ends the session, so each round signs in again before it
    // prepares the cache.
    prefs->clear();
    signIn();
    prefs->setInt("userProfileId", 5);
    await(cache->saveSheetsForUser("00000000-0000-4000-8000-000000000000", {sheet(8)}));
    // Changed after the save, so that the cache was written under profile 5 while the fetch runs
    // under profile 6. Changing it earlier would make both rounds a same-profile case.
    if (!sameProfile) prefs->setInt("userProfileId", 6);
    auto adopting = makeManager();
    // The failure forces the fetch back on the cache, so the result depends only on whether the
    // other user's copy is adopted: {8} for the same profile, nothing otherwise.
    http->enqueue(Answer::json(500, {{"message", "down"}}));
    await(adopting->fetchSheets());
    const auto expected = sameProfile ? std::vector<std::int64_t>{8} : std::vector<std::int64_t>{};
    EXPECT_EQ(ids(adopting->sheets()), expected);
    EXPECT_EQ(cachedIds(), expected);
  }
}

TEST_F(ReviewSheetsManagerTest, SignedOutFetchGivesAnEmptyListWithoutRequestOrCache) {
  prefs->clear();
  auto manager = makeManager();
  // Passes the flag that restores the cache on an empty answer, to show that being signed out
  // comes before it.
  await(manager->fetchSheets(true));
  EXPECT_THAT(manager->sheets(), IsEmpty());
  EXPECT_THAT(http->requests(), IsEmpty());
  EXPECT_THAT(cachedIds(), IsEmpty());
}

TEST_F(ReviewSheetsManagerTest, AnOlderAnswerNeverOverwritesANewerOne) {
  auto manager = makeManager();
  // Each call holds back one request, so two fetches need two of them.
  http->deferNext();
  http->deferNext();
  auto first = manager->fetchSheets();
  auto second = manager->fetchSheets();
  loop.runUntilIdle();
  ASSERT_EQ(http->exchanges().size(), 2u);
  // The second fetch is answered first. The first fetch's row 1 then arrives late and must be
  // dropped, leaving {2}.
  http->exchanges()[1]->respond(Answer::json(200, json(Json::array({row(2)}))));
  loop.runUntilIdle();
  http->exchanges()[0]->respond(Answer::json(200, json(Json::array({row(1)}))));
  loop.runUntilIdle();
  EXPECT_EQ(ids(manager->sheets()), std::vector<std::int64_t>{2});

  // A re-read started before a local change does not undo it.
  http->deferNext();
  auto reread = manager->getSheetByIdAndReplace(2);
  loop.runUntilIdle();
  auto renamed = manager->sheets()[0].copyWith(std::nullopt, {.name = "Renamed"});
  // The local rename happens while the re-read is still unanswered, which makes that answer older
  // than the sheet in the list.
  await(manager->updateSheet({"name"}, renamed));
  http->pendingExchange()->respond(Answer::json(200, json(row(2, "2025-03-03T18:00:00.000Z", "Old name"))));
  // The caller still gets what the backend sent, even though the manager refuses to put it in the
  // list. The two results must not be assumed equal.
  auto read = await(std::move(reread));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->name(), "Old name");  // the answer as read...
  EXPECT_EQ(manager->sheets()[0].name(), "Renamed");  // ...but not put in place

  // Two re-reads: the later one's answer stays.
  http->deferNext();
  http->deferNext();
  auto older = manager->getSheetByIdAndReplace(2);
  auto newer = manager->getSheetByIdAndReplace(2);
  loop.runUntilIdle();
  // Held requests are numbered in the order they were made: the fetches took 0 and 1 and the first
  // re-read 2, so these two re-reads are 3 and 4. The newer one is answered first.
  http->exchanges()[4]->respond(Answer::json(200, json(row(2, "2025-03-03T18:00:00.000Z", "Newer"))));
  loop.runUntilIdle();
  http->exchanges()[3]->respond(Answer::json(200, json(row(2, "2025-03-03T18:00:00.000Z", "Older"))));
  loop.runUntilIdle();
  EXPECT_EQ(manager->sheets()[0].name(), "Newer");
}

TEST_F(ReviewSheetsManagerTest, AFetchOnItsWayKeepsSheetsCreatedAndDeletedMeanwhile) {
  auto manager = makeManager();
  load(*manager, {row(1), row(2)});
  http->deferNext();
  auto fetch = manager->fetchSheets();
  loop.runUntilIdle();
  // Kept now, while the listing is the one request held back, so it can be answered after the
  // creation and the deletion.
  auto listing = http->pendingExchange();
  http->enqueue(Answer::json(201, json(row(50))));
  ASSERT_TRUE(await(manager->createSheet(7, "New", SheetSize::medium)));
  http->enqueue(Answer::empty(204));
  ASSERT_TRUE(await(manager->deleteSheet(2)));
  listing->respond(Answer::json(200, json(Json::array({row(1), row(2)}))));  // read before both
  await(std::move(fetch));
  // The late listing names 1 and 2, but the changes made since are applied over it: 2 stays
  // deleted and 50 stays in, after the listed rows.
  EXPECT_EQ(ids(manager->sheets()), (std::vector<std::int64_t>{1, 50}));
}

// Selection ---------------------------------------------------------------

TEST_F(ReviewSheetsManagerTest, SelectedSheetIsThePlaceholderThenTheSelectedThenABlankOne) {
  auto manager = makeManager();
  load(*manager, {row(42)});
  EXPECT_EQ(manager->selectedSheet().id(), 0);  // nothing selected

  // Moves the time on before selecting, so a last opened time taken any earlier would not equal
  // the one expected below.
  clock.advance(std::chrono::hours(24 * 400));
  manager->selectSheet(42);
  const auto selected = manager->selectedSheet();
  EXPECT_EQ(selected.id(), 42);
  EXPECT_EQ(selected.lastOpenedAt()->instant(), clock.nowUtc().instant());
  EXPECT_EQ(selected.category(), std::optional<std::string>("Histoire"));
  // Lets the work started by the selection finish before the cache is read. The cached copy must
  // carry the same new time as the one in memory.
  loop.runUntilIdle();
  EXPECT_EQ(iso(await(cache->loadSheetsForUser(testing::kUserId))->at(0).lastOpenedAt()), iso(selected.lastOpenedAt()));

  // A scheduled creation takes precedence over the selected id: while it is pending the selected
  // sheet has id -1, even after 42 is selected again.
  manager->scheduleSheetCreation(PendingSheetCreation::ai({.folderId = 7}, "chapter"), "Untitled");
  EXPECT_EQ(manager->selectedSheet().id(), -1);
  manager->selectSheet(42);
  EXPECT_EQ(manager->selectedSheet().id(), -1);  // whatever the selected id

  // Finalizing ends the pending creation, so selectedSheet gives a real sheet again.
  manager->finalizePendingSheetCreation(sheet(42));
  EXPECT_EQ(manager->selectedSheet().id(), 42);
  // An id missing from the list yields a blank sheet rather than an error. Its id is 0, as when
  // nothing is selected, so the id alone does not tell the two situations apart.
  manager->selectSheet(999);
  const auto blank = manager->selectedSheet();
  EXPECT_EQ(blank.id(), 0);
  EXPECT_EQ(blank.source(), 1);
  EXPECT_EQ(blank.communitySavesCount(), 1);
}

TEST_F(ReviewSheetsManagerTest, SignOutClearsEverythingOfTheAccountAndDropsItsLateAnswers) {
  auto manager = makeManager();
  load(*manager, {row(42)});
  manager->selectSheet(42);
  manager->updateImportingSubjects({Subject({.id = 5, .name = "Maths"})});
  http->enqueue(Answer::json(200, {{"signedURL", "/object/sign/sheet-podcasts/a.mp3?token=t"}}));
  await(manager->loadAudioUrl("sheets/42/a.mp3", PodcastOrigin::voiceRecording));
  // Makes sure there is an address to lose, or the check for an empty one after sign-out would
  // prove nothing.
  ASSERT_FALSE(manager->audioUrlFor(PodcastOrigin::voiceRecording).empty());

  // A creation on its way and a signed address still to come.
  manager->scheduleSheetCreation(PendingSheetCreation::ai({.folderId = 7}, "chapter"), "Untitled");
  http->deferNext();
  auto completion = manager->completePendingSheetCreation(nullptr, "Untitled");
  http->deferNext();
  auto audio = manager->loadAudioUrl("sheets/42/b.mp3", PodcastOrigin::generated);
  loop.runUntilIdle();
  // Requests answered from the queue are not among the exchanges, so index 0 is the creation and
  // index 1 the signed address.
  ASSERT_EQ(http->exchanges().size(), 2u);

  // This queued answer serves the sign-out request; the two held requests stay open across it.
  http->enqueue(Answer::empty(204));
  await(client()->auth().signOut());
  EXPECT_THAT(manager->sheets(), IsEmpty());
  EXPECT_FALSE(manager->selectedSheetId());
  EXPECT_FALSE(manager->pendingSheetCreation());
  EXPECT_EQ(manager->selectedSheet().id(), 0);
  EXPECT_EQ(manager->audioUrlFor(PodcastOrigin::voiceRecording), "");
  EXPECT_EQ(manager->selectedSubjects().size(), 1u);  // the class's subjects are not the account's

  // Both answers are successful, so it is the account change that discards them: without that,
  // sheet 77 and the address of b.mp3 would land in a signed-out manager.
  http->exchanges()[0]->respond(Answer::json(201, json(row(77))));
  http->exchanges()[1]->respond(Answer::json(200, {{"signedURL", "/object/sign/sheet-podcasts/b.mp3?token=t"}}));
  EXPECT_FALSE(await(std::move(completion)));
  await(std::move(audio));
  EXPECT_THAT(manager->sheets(), IsEmpty());
  EXPECT_EQ(manager->audioUrlFor(PodcastOrigin::generated), "");
  EXPECT_THAT(reminders->counts, IsEmpty());
}

TEST_F(ReviewSheetsManagerTest, ASessionOfAnotherUserIsAnAccountSwitchToo) {
  auto manager = makeManager();
  load(*manager, {row(42)});
  manager->selectSheet(42);
  // A new session for the same user id must keep the list and not be taken for a switch.
  http->enqueue(Answer::json(200, sessionJson("access-1", "refresh-2", 4102444800)));  // the same user again
  await(client()->auth().signInWithPassword("a@b.test", "pw"));
  EXPECT_EQ(manager->sheets().size(), 1u);

  auto other = sessionJson("access-3", "refresh-3", 4102444800);
  // The differing user id is what makes this session a switch, which drops both the sheets and the
  // selection without any sign-out in between.
  other["user"]["id"] = "99999999-2222-4333-8444-555555555555";
  http->enqueue(Answer::json(200, other));
  await(client()->auth().signInWithPassword("c@d.test", "pw"));
  EXPECT_THAT(manager->sheets(), IsEmpty());
  EXPECT_FALSE(manager->selectedSheetId());
}

TEST_F(ReviewSheetsManagerTest, QueriesSortByOrderThenNewestAndCountAcquiredSheets) {
  auto manager = makeManager();
  // Builds a row whose missing category also means empty quizzes, so the uncategorized sheets
  // double as the ones not acquired.
  auto r = [](std::int64_t id, std::optional<std::string> category, int order, const char* createdAt) {
    auto value = row(id);
    value["category"] = category ? Json(*category) : Json(nullptr);
    value["category_order"] = order;
    value["created_at"] = createdAt;
    if (!category) value["quizzes"] = Json::array();  // nothing learned
    return value;
  };
  load(*manager, {r(1, "A", 1, "2025-01-01"), r(2, std::nullopt, 0, "2025-01-01"), r(3, "A", 1, "2025-02-01"),
                  r(4, std::nullopt, 0, "2025-03-01")});
  EXPECT_EQ(ids(ReviewSheetsManager::categorySheets(manager->sheets(), "Fiches non-classées")),
            (std::vector<std::int64_t>{4, 2}));
  // Order 0 comes before order 1, and within an order the newest comes first: 4 (March), 2
  // (January), then 3 (February), 1 (January). getFolderSheets leaves the loaded order alone.
  EXPECT_EQ(ids(manager->folderSheets(7)), (std::vector<std::int64_t>{4, 2, 3, 1}));
  EXPECT_EQ(ids(manager->getFolderSheets(7)), (std::vector<std::int64_t>{1, 2, 3, 4}));
  EXPECT_THAT(manager->folderSheetsCategories(7), ElementsAre("A", "Fiches non-classées"));
  // Sheets 1 and 3 count as acquired and 2 and 4 do not: 2 of 4 is 50.
  EXPECT_EQ(manager->generalProgressionPercent(), 50);
}

TEST_F(ReviewSheetsManagerTest, PacksPreselectTheirAutoSelectedSubjectsAndAFailureEmptiesBoth) {
  auto manager = makeManager();
  auto subject = [](int id, bool autoSelected) {
    return json{{"id", id},        {"is_active", true},   {"is_auto_selected", autoSelected}, {"type", 1},
                {"name", "Maths"}, {"color", "#FFAA00"}, {"icon_name", "calculator"},      {"sheet_count", 1}};
  };
  auto pack = [](int id, json subjects) {
    return json{{"btn_text", "Importer"}, {"id", id}, {"created_at", "2025-01-01T00:00:00+00:00"},
                {"description", "d"}, {"is_active", true}, {"name", "p"}, {"school_study_level", "secondary2"},
                {"school_class", nullptr}, {"title", "Seconde"}, {"subjects", std::move(subjects)},
                {"import_sections", json::array()}};
  };
  // Without a profile the fetch ends before any request is made.
  await(manager->fetchPacks(std::nullopt));
  EXPECT_THAT(http->requests(), IsEmpty());

  const UserProfile profile(UserProfile::Fields{});
  http->enqueue(Answer::json(200, json::array({pack(1, json::array({subject(1, true), subject(2, false)})),
                                               pack(2, json::array({subject(3, true)}))})));
  await(manager->fetchPacks(profile));
  ASSERT_EQ(manager->packs().size(), 2u);
  EXPECT_EQ(manager->currentPack()->id(), 1);
  // The preselection is gathered from every pack and not just the current one: 1 comes from the
  // first pack and 3 from the second, while 2 is not marked.
  std::vector<std::int64_t> selected;
  for (const auto& s : manager->selectedSubjects()) selected.push_back(s.id());
  EXPECT_EQ(selected, (std::vector<std::int64_t>{1, 3}));

  // Packs and selection are both filled at this point, so the failure has to clear them rather
  // than keep the earlier answer.
  http->enqueue(Answer::json(500, {{"message", "down"}}));
  await(manager->fetchPacks(profile));
  EXPECT_THAT(manager->packs(), IsEmpty());
  EXPECT_THAT(manager->selectedSubjects(), IsEmpty());
}

}  // namespace
}  // namespace quorvel

/*
 * Exercises the folders manager against a scripted backend, an offline cache over in-memory
 * preferences and a launcher that records what it is asked to show. start() builds the manager and
 * zeroes the notification counter, so later counts cover just what a test does. Answers are queued
 * before the call that consumes them, or a request is held open with deferNext() and answered by
 * hand, and the event loop is pumped until idle before results are read. The held requests let the
 * tests check late or reordered answers, sign-out and account changes against the list, the
 * selection, the busy flags and the cached copy.
 */
#include "app/lib/domains/shared/managers/review_sheet_folders_manager.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/lib/domains/shared/network/wire_json.hpp"
#include "app/test/support/backend_fixture.hpp"

namespace quorvel {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kLegacyOwner = "99999999-2222-4333-8444-555555555555";

// The JSON shape the backend sends for a folder. The id is what the tests compare, and the name
// matters just where a rename or a creation is checked.
json folderRow(std::int64_t id, const std::string& name = "Folder") {
  return {{"id", id}, {"created_at", "2025-02-01T09:00:00+00:00"}, {"name", name}, {"color", "evian"},
          {"icon_name", "hourglass"}};
}
// Builds a folder from the same row the backend answers use, so cached and fetched folders differ
// in nothing but their ids.
ReviewSheetFolder folderFromRow(std::int64_t id) { return ReviewSheetFolder::fromJson(fromWire(folderRow(id))); }

std::vector<std::int64_t> idsOf(const std::vector<ReviewSheetFolder>& folders) {
  std::vector<std::int64_t> ids;
  for (const auto& f : folders) ids.push_back(f.id());
  return ids;
}

// Keeps the requests instead of opening anything. A test can then play the sheet's part by calling
// the stored onDeleted callback, and count how often the current screen was asked to close.
class RecordingFolderBottomsheet final : public FolderBottomsheetLauncher {
 public:
  std::vector<Request> shown;
  int closedScreens = 0;
  void show(Request request) override { shown.push_back(std::move(request)); }
  void closeCurrentScreen() override { ++closedScreens; }
};

struct FoldersManagerTest : testing::BackendFixture {
  // Held apart from the cache so a test can change raw preference keys underneath it, as the
  // legacy cases do with userProfileId.
  std::shared_ptr<tk::InMemoryPreferencesStore> cachePrefs = std::make_shared<tk::InMemoryPreferencesStore>();
  std::shared_ptr<OfflineLaunchCache> cache = std::make_shared<OfflineLaunchCache>(cachePrefs);
  std::shared_ptr<RecordingFolderBottomsheet> bottomsheet = std::make_shared<RecordingFolderBottomsheet>();
  std::shared_ptr<ReviewSheetFoldersManager> manager;
  int notifications = 0;

  // Sign-in comes before the manager is created, so the manager starts with a user already
  // present. Whatever it does on creation is run to idle, and the counter is reset last so that
  // those notifications are not counted.
  void start(bool signedIn = true) {
    if (signedIn) signIn();
    manager = ReviewSheetFoldersManager::create(
        {.client = client(), .offlineCache = cache, .folderBottomsheet = bottomsheet});
    manager->addListener([this] { ++notifications; });
    loop.runUntilIdle();
    notifications = 0;
  }

  // Pumps the loop rather than blocking, so a request left without an answer shows up as a failed
  // check instead of a hang. ASSERT_TRUE returns from this helper alone, and the calling test
  // carries on after it.
  void run(tk::Future<void> future) {
    loop.runUntilIdle();
    ASSERT_TRUE(future.isDone());
    future.get();
  }

  // Keeps two outcomes apart: nullopt means nothing is stored for the user, while an empty vector
  // means an empty list was stored.
  std::optional<std::vector<std::int64_t>> cachedIds(const std::string& uuid) {
    auto folders = await(cache->loadFoldersForUser(uuid));
    return folders ? std::optional(idsOf(*folders)) : std::nullopt;
  }

  // Loads `ids` as the backend's list.
  void loadFolders(std::vector<std::int64_t> ids) {
    // The ids go through a real fetch instead of being placed in the manager, so the signed-in
    // user's cache holds them as well. Later checks such as "as the first fetch left it" depend on
    // that.
    json rows = json::array();
    for (auto id : ids) rows.push_back(folderRow(id));
    http->enqueue(Answer::json(200, rows));
    run(manager->fetchFolders());
  }
};

// Both legacy states store folder 40 under kLegacyOwner while the profile id is 42. They differ in
// the id found at fetch time: still 42 for the adoptable one, 43 for the foreign one.
enum class Cached { nothing, own, adoptableLegacy, foreignLegacy };

// One row of the fetch table: the starting state, the backend's answer and the restore argument,
// then the list the manager must show and what the user's cache must hold afterwards.
struct FetchCase {
  // Becomes the suffix of the generated test name, so it must be unique in the table and free of
  // spaces and punctuation.
  const char* name;
  bool signedIn;
  std::optional<std::vector<std::int64_t>> answer;  // nothing: the backend fails
  bool restore;
  Cached cached;
  std::vector<std::int64_t> shown;
  std::optional<std::vector<std::int64_t>> cachedForUser;
};

struct FoldersFetchTest : FoldersManagerTest, ::testing::WithParamInterface<FetchCase> {};

TEST_P(FoldersFetchTest, TakesTheBackendListOrFallsBackToTheCache) {
  const auto& c = GetParam();
  start(c.signedIn);
  switch (c.cached) {
    case Cached::nothing:
      break;
    case Cached::own:
      run(cache->saveFoldersForUser(testing::kUserId, {folderFromRow(30)}));
      break;
    case Cached::adoptableLegacy:
    case Cached::foreignLegacy:
      // Must be set before the save, because the cached entry is matched against the profile id
      // that was current when it was written. Moving the id to 43 afterwards is what makes the
      // entry foreign.
      cachePrefs->setInt("userProfileId", 42);
      run(cache->saveFoldersForUser(kLegacyOwner, {folderFromRow(40)}));
      if (c.cached == Cached::foreignLegacy) cachePrefs->setInt("userProfileId", 43);
      break;
  }
  // Nothing is queued when signed out, because no request may be sent then; the check on the empty
  // request log below confirms it.
  if (c.signedIn) {
    if (c.answer) {
      json rows = json::array();
      for (auto id : *c.answer) rows.push_back(folderRow(id));
      http->enqueue(Answer::json(200, rows));
    } else {
      http->enqueue(Answer::json(500, {{"message", "down"}}));
    }
  }
  run(manager->fetchFolders(c.restore));
  EXPECT_EQ(idsOf(manager->folders()), c.shown);
  EXPECT_EQ(cachedIds(testing::kUserId), c.cachedForUser);
  // One notification per fetch, whether the list came from the backend, came from the cache or
  // ended up empty.
  EXPECT_EQ(notifications, 1);
  if (!c.signedIn) EXPECT_TRUE(http->requests().empty());
  // A refused legacy entry is neither adopted nor erased: folder 40 stays stored under its old
  // owner.
  if (c.cached == Cached::foreignLegacy) EXPECT_EQ(cachedIds(kLegacyOwner), std::vector<std::int64_t>{40});
}

using Ids = std::vector<std::int64_t>;
// The restore argument matters for an empty answer. With folder 30 cached, an empty list and
// restore off shows nothing and overwrites the cache with an empty list, while restore on shows 30
// and keeps it. A non-empty list wins either way, and an error falls back to the cache even with
// restore off. Adopting a legacy entry also stores it under the current user, so 40 appears in
// both expected columns.
INSTANTIATE_TEST_SUITE_P(
    Cases, FoldersFetchTest,
    ::testing::Values(
        FetchCase{"ListIsTakenAndCached", true, Ids{1, 2}, false, Cached::own, {1, 2}, Ids{1, 2}},
        FetchCase{"ListWinsOverRestore", true, Ids{1, 2}, true, Cached::own, {1, 2}, Ids{1, 2}},
        FetchCase{"EmptyListIsTakenAndCached", true, Ids{}, false, Cached::own, {}, Ids{}},
        FetchCase{"EmptyListRestoresOwnCache", true, Ids{}, true, Cached::own, {30}, Ids{30}},
        FetchCase{"EmptyListRestoresNothing", true, Ids{}, true, Cached::nothing, {}, std::nullopt},
        FetchCase{"EmptyListAdoptsLegacy", true, Ids{}, true, Cached::adoptableLegacy, {40}, Ids{40}},
        FetchCase{"ErrorShowsOwnCache", true, std::nullopt, false, Cached::own, {30}, Ids{30}},
        FetchCase{"ErrorAdoptsLegacy", true, std::nullopt, false, Cached::adoptableLegacy, {40}, Ids{40}},
        FetchCase{"ErrorRefusesAnotherProfilesCache", true, std::nullopt, false, Cached::foreignLegacy, {},
                  std::nullopt},
        FetchCase{"ErrorWithoutCache", true, std::nullopt, true, Cached::nothing, {}, std::nullopt},
        FetchCase{"SignedOutRestoreLeavesTheCache", false, std::nullopt, true, Cached::own, {}, Ids{30}},
        FetchCase{"SignedOut", false, std::nullopt, false, Cached::nothing, {}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FoldersManagerTest, TheLatestFetchWinsWhateverOrderTheAnswersArriveIn) {
  start();
  for (bool latestFirst : {false, true}) {
    SCOPED_TRACE(latestFirst);
    // One deferral holds one request, so two are needed to keep both fetches open together.
    http->deferNext();
    http->deferNext();
    auto older = manager->fetchFolders();
    auto newer = manager->fetchFolders();
    loop.runUntilIdle();
    auto exchanges = http->exchanges();
    // Counted from the end because the second round runs on the same backend, whose log still
    // holds the first round's exchanges.
    auto olderExchange = exchanges[exchanges.size() - 2];
    auto newerExchange = exchanges.back();
    notifications = 0;
    auto answerOlder = [&] { olderExchange->respond(Answer::json(200, json::array({folderRow(1)}))); };
    auto answerNewer = [&] { newerExchange->respond(Answer::json(200, json::array({folderRow(2)}))); };
    if (latestFirst) {
      answerNewer();
      loop.runUntilIdle();
      answerOlder();
    } else {
      answerOlder();
      loop.runUntilIdle();
      answerNewer();
    }
    loop.runUntilIdle();
    ASSERT_TRUE(older.isDone() && newer.isDone());
    EXPECT_THAT(idsOf(manager->folders()), ElementsAre(2));
    EXPECT_EQ(cachedIds(testing::kUserId), Ids{2});
    // When the older answer comes first it lands and is then replaced, which gives two
    // notifications. When it comes last it is dropped silently, which leaves one.
    EXPECT_EQ(notifications, latestFirst ? 1 : 2);
  }
}

TEST_F(FoldersManagerTest, SignOutEmptiesTheManagerAndNothingStartedBeforeLandsAfter) {
  start();
  loadFolders({1, 2});
  manager->setSelectedFolderId(1);
  http->deferNext();  // a fetch
  http->deferNext();  // a creation
  auto fetch = manager->fetchFolders();
  auto created = manager->createFolder("Late", "evian", "hourglass");
  // Both requests must be out before the sign-out answer is queued, so that they take the
  // deferrals and the 204 goes to the sign-out.
  loop.runUntilIdle();
  auto fetchExchange = http->exchanges()[0];
  auto createExchange = http->exchanges()[1];

  http->enqueue(Answer::empty(204));
  run(client()->auth().signOut());
  EXPECT_THAT(manager->folders(), IsEmpty());
  EXPECT_FALSE(manager->selectedFolderId());

  // Folder 3 is new in this answer, so if the late fetch landed, it would show in the manager's
  // list or in the cache.
  fetchExchange->respond(Answer::json(200, json::array({folderRow(1), folderRow(2), folderRow(3)})));
  createExchange->respond(Answer::json(201, folderRow(4, "Late")));
  loop.runUntilIdle();
  // The creation resolves to nothing although the backend answered 201, since its user is gone.
  // The busy flag must still come down.
  EXPECT_FALSE(await(created));
  EXPECT_THAT(manager->folders(), IsEmpty());
  EXPECT_EQ(cachedIds(testing::kUserId), (Ids{1, 2}));  // as the first fetch left it
  EXPECT_FALSE(manager->isCreating());

  // Other auth events leave the folders alone.
  http->enqueue(Answer::json(200, sessionJson("access-2", "refresh-2", 4'000'000'000)));
  await(client()->auth().signInWithPassword("a@b.test", "pw"));
  loadFolders({5});
  http->enqueue(Answer::json(200, sessionJson("access-3", "refresh-3", 4'000'000'000)));
  (void)client()->auth().refreshSession();
  loop.runUntilIdle();
  EXPECT_THAT(idsOf(manager->folders()), ElementsAre(5));
}

TEST_F(FoldersManagerTest, ASignInStraightIntoAnotherAccountEmptiesTheManager) {
  start();
  loadFolders({1, 2});
  manager->setSelectedFolderId(1);
  http->deferNext();  // a fetch of the first account
  auto fetch = manager->fetchFolders();
  loop.runUntilIdle();
  auto fetchExchange = http->pendingExchange();

  // Swapping the user id inside the session makes this sign-in a change of account with no
  // sign-out in between. kLegacyOwner serves here merely as a second user's id.
  json other = sessionJson("access-b", "refresh-b", 4'000'000'000);
  other["user"]["id"] = kLegacyOwner;
  http->enqueue(Answer::json(200, other));
  await(client()->auth().signInWithPassword("c@d.test", "pw"));
  EXPECT_THAT(manager->folders(), IsEmpty());
  EXPECT_FALSE(manager->selectedFolderId());
  EXPECT_GT(notifications, 0);

  fetchExchange->respond(Answer::json(200, json::array({folderRow(1), folderRow(2), folderRow(3)})));
  // A fetch whose answer is discarded still completes, so its caller is not left waiting.
  run(std::move(fetch));
  EXPECT_THAT(manager->folders(), IsEmpty());  // the first account's answer does not land
  loadFolders({7});
  EXPECT_THAT(idsOf(manager->folders()), ElementsAre(7));
}

TEST_F(FoldersManagerTest, CreateAndUpdateHoldTheirBusyFlagWhileTheirRequestRuns) {
  start();
  loadFolders({1});
  notifications = 0;

  http->deferNext();
  auto created = manager->createFolder("Maths", "evian", "hourglass");
  loop.runUntilIdle();
  EXPECT_TRUE(manager->isCreating());
  // Raising the busy flag is one notification by itself.
  EXPECT_EQ(notifications, 1);
  EXPECT_EQ(body(http->lastRequest()), json({{"name", "Maths"}, {"color", "evian"}, {"icon_name", "hourglass"},
                                            {"created_by", testing::kUserId}}));
  http->pendingExchange()->respond(Answer::json(201, folderRow(2, "Maths")));
  ASSERT_TRUE(await(created));
  EXPECT_FALSE(manager->isCreating());
  EXPECT_THAT(idsOf(manager->folders()), ElementsAre(1, 2));
  // Two more after the flag went up: the new folder and the flag coming down. The refused creation
  // below adds just two in all, up and down, which takes the count from 3 to 5.
  EXPECT_EQ(notifications, 3);
  EXPECT_EQ(cachedIds(testing::kUserId), Ids{1});  // creations do not write the cache

  http->enqueue(Answer::json(400, {{"message", "no"}}));
  EXPECT_FALSE(await(manager->createFolder("Bad", "evian", "hourglass")));
  EXPECT_EQ(notifications, 5);

  // Two at once: busy until both answered.
  http->deferNext();
  http->deferNext();
  auto first = manager->updateFolder(1, "One", "evian", "hourglass");
  auto second = manager->updateFolder(2, "Two", "evian", "hourglass");
  loop.runUntilIdle();
  EXPECT_TRUE(manager->isUpdating());
  // pendingExchange() gives the oldest unanswered request, so this is folder 1's update and the
  // next call reaches folder 2's.
  http->pendingExchange()->respond(Answer::json(200, folderRow(1, "One")));
  loop.runUntilIdle();
  EXPECT_TRUE(manager->isUpdating());
  EXPECT_EQ(manager->folders()[0].name(), "One");
  http->pendingExchange()->respond(Answer::json(500, {{"message", "down"}}));
  loop.runUntilIdle();
  EXPECT_FALSE(manager->isUpdating());
  EXPECT_FALSE(second.get());
  // The refused rename leaves the name the folder got at its creation.
  EXPECT_EQ(manager->folders()[1].name(), "Maths");
  EXPECT_EQ(first.get()->name(), "One");
}

TEST_F(FoldersManagerTest, ChangesMadeWhileAFetchIsOutSurviveItsAnswer) {
  start();
  loadFolders({1, 2});
  http->deferNext();
  auto fetch = manager->fetchFolders();
  // Lets the fetch take the deferral first; the three changes below then get the queued answers.
  loop.runUntilIdle();
  auto fetchExchange = http->pendingExchange();
  http->enqueue(Answer::json(201, folderRow(3, "New")));
  ASSERT_TRUE(await(manager->createFolder("New", "evian", "hourglass")));
  http->enqueue(Answer::empty(204));
  ASSERT_TRUE(await(manager->deleteFolder(1)));
  http->enqueue(Answer::json(200, folderRow(2, "Renamed")));
  ASSERT_TRUE(await(manager->updateFolder(2, "Renamed", "evian", "hourglass")));

  // The answer is a snapshot from before the changes: it still has folder 1, has folder 2 under
  // its old name and lacks folder 3. The manager must drop 1, keep the new name of 2 and keep 3,
  // which gives 2, 3.
  fetchExchange->respond(Answer::json(200, json::array({folderRow(1), folderRow(2)})));
  loop.runUntilIdle();
  ASSERT_TRUE(fetch.isDone());
  EXPECT_THAT(idsOf(manager->folders()), ElementsAre(2, 3));
  EXPECT_EQ(manager->folders()[0].name(), "Renamed");
}

TEST_F(FoldersManagerTest, DeleteChangesNothingOnFailureAndClearsTheSelectionOnSuccess) {
  start();
  loadFolders({1, 2});
  manager->setSelectedFolderId(2);
  ASSERT_EQ(manager->selectedFolder()->id(), 2);
  notifications = 0;

  http->enqueue(Answer::json(400, {{"message", "no"}}));
  EXPECT_FALSE(await(manager->deleteFolder(1)));
  EXPECT_EQ(manager->selectedFolderId(), 2);
  EXPECT_THAT(idsOf(manager->folders()), ElementsAre(1, 2));
  // A refused deletion is silent, as neither the list nor the selection moved.
  EXPECT_EQ(notifications, 0);

  http->enqueue(Answer::empty(204));
  EXPECT_TRUE(await(manager->deleteFolder(1)));
  EXPECT_EQ(body(http->lastRequest()), json({{"p_folder_id", 1}}));
  EXPECT_FALSE(manager->selectedFolderId());  // even though another folder was selected
  EXPECT_FALSE(manager->selectedFolder());
  EXPECT_THAT(idsOf(manager->folders()), ElementsAre(2));
  // Unlike a creation, a deletion writes the shortened list to the cache.
  EXPECT_EQ(cachedIds(testing::kUserId), Ids{2});
  // The shorter list and the cleared selection reach listeners in a single notification.
  EXPECT_EQ(notifications, 1);
}

TEST_F(FoldersManagerTest, TheEditSheetOpensForTheSelectedFolderAndClosesTheFolderViewAfterADeletion) {
  start();
  loadFolders({1, 2});
  manager->showEditBottomSheet(3);
  EXPECT_THAT(bottomsheet->shown, IsEmpty());  // nothing selected

  manager->setSelectedFolderId(2);
  manager->showEditBottomSheet(3);
  // The second argument asks for the current screen to be closed once the folder is deleted.
  manager->showEditBottomSheet(0, true);
  ASSERT_EQ(bottomsheet->shown.size(), 2u);
  EXPECT_EQ(bottomsheet->shown[0].folderId, 2);
  EXPECT_EQ(bottomsheet->shown[0].sheetCount, 3);
  // The test stands in for the sheet reporting a deletion. The first request was made without the
  // close argument, so no screen closes; the second one closes exactly one.
  bottomsheet->shown[0].onDeleted();
  EXPECT_EQ(bottomsheet->closedScreens, 0);
  bottomsheet->shown[1].onDeleted();
  EXPECT_EQ(bottomsheet->closedScreens, 1);
}

}  // namespace
}  // namespace quorvel

/*
 * Exercises the cache that keeps a user's profile, sheets, folders and remote configuration in a
 * preferences store. Sheets are held twice, as an ordered list and as a map by id, and loading
 * merges both with pickNewerSheet. Entries carry an owner uuid and, if known, a profile id, which
 * decide whether they may be read, passed on to a new owner or have to be discarded. Many tests
 * write raw entries with storeSheets to stand for an earlier launch. The last ones cover saves
 * made by a separate writer: their order, which of them are replaced, and what reaches the disk.
 */
#include "app/lib/domains/shared/services/offline_launch_cache.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/test/support/analytics_test_scope.hpp"
#include "toolkit/async/clock.hpp"
#include "toolkit/async/completer.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/base/directory_preferences_store.hpp"
#include "toolkit/base/in_memory_preferences_store.hpp"
#include "toolkit/base/local_zone.hpp"

namespace quorvel {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Ids = std::vector<std::int64_t>;
using Cache = OfflineLaunchCache;

constexpr const char* kA = "aaaaaaaa-0000-4000-8000-000000000001";
constexpr const char* kB = "bbbbbbbb-0000-4000-8000-000000000002";

// For literals known to be valid only: the parse result is dereferenced unchecked.
tk::DateTime at(const char* iso) { return *tk::DateTime::parse(iso); }

// By default two sheets have the same update time and content, so a test spells out only the
// difference it is about.
ReviewSheet sheet(std::int64_t id, const char* updatedAt = "2025-03-01T10:00:00Z",
                  std::optional<std::string> content = std::string("text"), const char* lastOpenedAt = nullptr) {
  ReviewSheet::Fields fields;
  fields.id = id;
  fields.folderId = 1;
  fields.name = "Sheet " + std::to_string(id);
  fields.createdAt = "2025-01-01T00:00:00Z";
  fields.updatedAt = at(updatedAt);
  fields.content = std::move(content);
  if (lastOpenedAt != nullptr) fields.lastOpenedAt = at(lastOpenedAt);
  return ReviewSheet(std::move(fields));
}

UserProfile profile(const std::string& uuid, std::int64_t id = 42) {
  UserProfile::Fields fields;
  fields.id = id;
  fields.firstName = "Inès";
  fields.uuid = uuid;
  return UserProfile(std::move(fields));
}

ReviewSheetFolder folder(std::int64_t id) { return {id, "2025-01-01T00:00:00Z", "Folder", "mimosa", "folder"}; }

class OfflineLaunchCacheTest : public ::testing::Test {
 protected:
  tk::LocalZone::Override _zone{"Europe/Paris"};
  tk::FakeClock _clock;
  tk::EventLoop _loop{_clock};
  testing::AnalyticsTestScope _analytics;
  std::shared_ptr<tk::InMemoryPreferencesStore> _prefs = std::make_shared<tk::InMemoryPreferencesStore>();
  // Built from one store, so the entries and the user's profile id lie side by side in _prefs.
  // Later tests pass a second store for the entries.
  Cache _cache{_prefs};

  template <class T>
  T run(tk::Future<T> future) {
    _loop.runUntil([&] { return future.isDone(); });
    EXPECT_TRUE(future.isDone());
    // A void future has no value to return, so get() is compiled only for the other types.
    if constexpr (!std::is_void_v<T>) return future.get();
  }

  // Keeps the order of the load, and keeps "nothing cached" apart from an empty list.
  std::optional<Ids> loadIds(const std::string& uuid) {
    auto sheets = run(_cache.loadSheetsForUser(uuid));
    if (!sheets) return std::nullopt;
    Ids ids;
    for (const auto& s : *sheets) ids.push_back(s.id());
    return ids;
  }

  std::optional<std::vector<ReviewSheet>> load(const std::string& uuid) { return run(_cache.loadSheetsForUser(uuid)); }

  // Writes the raw entries as another launch left them.
  void store(std::string_view key, const Json& json) { _prefs->setString(key, json.dump()); }
  // Writes past the cache's own rules, so the list and the map can disagree in ways that a save
  // would have evened out. No profile id is stored for the owner.
  void storeSheets(const std::string& owner, const std::vector<ReviewSheet>& list,
                   const std::vector<ReviewSheet>& byId) {
    _prefs->setString(Cache::kOwnerUuidKey, owner);
    Json listJson = Json::array();
    for (const auto& s : list) listJson.push_back(s.toJson());
    Json map = Json::object();
    for (const auto& s : byId) map[std::to_string(s.id())] = s.toJson();
    store(Cache::kSheetsKey, listJson);
    store(Cache::kSheetsByIdKey, map);
  }

  // A missing entry reads as JSON null.
  Json entry(std::string_view key) { return Json::parse(_prefs->getString(key).value_or("null")); }
  std::vector<std::string> byIdNames() {
    std::vector<std::string> names;
    const Json map = entry(Cache::kSheetsByIdKey);
    for (const auto& item : map.items()) names.push_back(item.key());
    return names;
  }
  std::string byIdContent(std::int64_t id) { return entry(Cache::kSheetsByIdKey)[std::to_string(id)]["content"]; }
};

TEST(PickNewerSheet, LaterUpdateWinsThenLongerContentInUtf16UnitsAndTheLatestOpeningIsKept) {
  tk::LocalZone::Override zone{"Europe/Paris"};
  constexpr const char* kEarly = "2025-03-01T10:00:00Z";
  // One millisecond later, enough to decide the choice before the length of the content is looked
  // at.
  constexpr const char* kLate = "2025-03-01T10:00:00.001Z";
  // Four emoji are 16 bytes but 8 UTF-16 units: shorter than 9 ASCII letters.
  const std::string emoji = "\U0001F600\U0001F600\U0001F600\U0001F600";
  struct Case {
    const char* name;
    ReviewSheet a;
    ReviewSheet b;
    const char* expectedContent;
  };
  // With different update times the length is ignored, so "b" beats "a-longer-text". With equal
  // times the longer content wins, and with equal lengths the second argument does. The four emoji
  // are 16 bytes but 8 units, so a comparison in bytes would wrongly pick them over nine letters.
  const std::vector<Case> cases = {
      {"b later", sheet(1, kEarly, "a-longer-text"), sheet(1, kLate, "b"), "b"},
      {"a later", sheet(1, kLate, "a"), sheet(1, kEarly, "b-longer-text"), "a"},
      {"tie, a longer", sheet(1, kEarly, "aaa"), sheet(1, kEarly, "bb"), "aaa"},
      {"tie, equal length", sheet(1, kEarly, "aa"), sheet(1, kEarly, "bb"), "bb"},
      {"tie, a longer in bytes only", sheet(1, kEarly, emoji), sheet(1, kEarly, "bbbbbbbbb"), "bbbbbbbbb"},
      {"tie, b without content", sheet(1, kEarly, "a"), sheet(1, kEarly, std::nullopt), "a"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cache::pickNewerSheet(c.a, c.b).content().value_or(""), c.expectedContent) << c.name;
  }

  // The first sheet wins by its update time in each call, so an opening time taken from the second
  // shows that it is merged separately from the content.
  const auto opened = [](const char* a, const char* b) {
    return Cache::pickNewerSheet(sheet(1, kLate, "a", a), sheet(1, kEarly, "b", b)).lastOpenedAt();
  };
  EXPECT_EQ(opened(nullptr, "2025-03-05T08:00:00Z"), at("2025-03-05T08:00:00Z"));
  EXPECT_EQ(opened("2025-03-04T08:00:00Z", "2025-03-05T08:00:00Z"), at("2025-03-05T08:00:00Z"));
  EXPECT_EQ(opened("2025-03-06T08:00:00Z", "2025-03-05T08:00:00Z"), at("2025-03-06T08:00:00Z"));
  EXPECT_EQ(opened(nullptr, nullptr), std::nullopt);
}

// Loading and saving pass the two copies in opposite order, which shows only on a full tie.
TEST_F(OfflineLaunchCacheTest, EqualUpdateTimesKeepTheLongerCopyAndOnATieTheSecondArgument) {
  // Listed copy vs stored (by id) copy of sheet 5, same updatedAt.
  struct Case {
    const char* listed;
    const char* stored;
    const char* afterLoad;  // pickNewer(listed, stored)
    const char* afterSave;  // pickNewer(stored, listed)
  };
  // In the third case both texts have ten characters and the same time: loading returns the stored
  // copy, saving keeps the listed one.
  for (const Case& c : {Case{"0123456789", "0123456789AB", "0123456789AB", "0123456789AB"},
                        Case{"0123456789AB", "0123456789", "0123456789AB", "0123456789AB"},
                        Case{"listed-ten", "stored-ten", "stored-ten", "listed-ten"}}) {
    storeSheets(kA, {sheet(5, "2025-03-01T10:00:00Z", c.listed)}, {sheet(5, "2025-03-01T10:00:00Z", c.stored)});
    // Loaded before the save, because the save rewrites the map that the load is meant to read.
    auto loaded = load(kA);
    ASSERT_TRUE(loaded && loaded->size() == 1) << c.listed;
    EXPECT_EQ(loaded->front().content(), c.afterLoad);

    run(_cache.saveSheetsForUser(kA, {sheet(5, "2025-03-01T10:00:00Z", c.listed)}));
    EXPECT_EQ(byIdContent(5), c.afterSave) << c.listed;
  }
}

TEST_F(OfflineLaunchCacheTest, SavingAListKeepsExactlyItsSheetsByIdWithTheNewerCopies) {
  // Sheet 3 exists only by id and is not in the list saved next, so the save has to drop it.
  storeSheets(kA, {}, {sheet(1, "2025-03-02T10:00:00Z", "stored newer"), sheet(3)});
  run(_cache.saveSheetsForUser(kA, {sheet(1, "2025-03-01T10:00:00Z", "listed older"), sheet(2)}));

  EXPECT_THAT(byIdNames(), ElementsAre("1", "2"));
  // The map keeps the newer stored copy although the caller passed an older one, so an outdated
  // list cannot undo a later edit.
  EXPECT_EQ(byIdContent(1), "stored newer");
  EXPECT_EQ(entry(Cache::kSheetsKey).size(), 2u);
  // The list itself is written as given; the two copies are brought together again on loading.
  EXPECT_EQ(entry(Cache::kSheetsKey)[0]["content"], "listed older");
  EXPECT_EQ(_prefs->getString(Cache::kOwnerUuidKey), kA);
}

TEST_F(OfflineLaunchCacheTest, UpsertKeepsTheNewerCopyAndTheLatestOpening) {
  storeSheets(kA, {}, {sheet(1, "2025-03-02T10:00:00Z", "stored", "2025-03-05T08:00:00Z"), sheet(2)});
  // Kept to check that an upsert of sheet 1 leaves the entry of sheet 2 as it was.
  const Json other = entry(Cache::kSheetsByIdKey)["2"];
  // The list is empty here, so the sheets come from the map in order of id and sheet 1 is at the
  // front.
  const auto openedAt = [&] { return load(kA)->front().lastOpenedAt(); };

  // Older by update time but opened later: the content is refused and the opening time is taken.
  run(_cache.upsertSheetInByIdCache(kA, sheet(1, "2025-03-01T10:00:00Z", "older", "2025-03-06T08:00:00Z")));
  EXPECT_EQ(byIdContent(1), "stored");
  EXPECT_EQ(openedAt(), at("2025-03-06T08:00:00Z"));

  // This copy wins and has no opening time, so the stored one has to be carried over.
  run(_cache.upsertSheetInByIdCache(kA, sheet(1, "2025-03-03T10:00:00Z", "newest")));
  EXPECT_EQ(byIdContent(1), "newest");
  EXPECT_EQ(openedAt(), at("2025-03-06T08:00:00Z"));
  EXPECT_EQ(entry(Cache::kSheetsByIdKey)["2"], other);
}

TEST_F(OfflineLaunchCacheTest, LoadMergesTheListWithTheSheetsById) {
  struct Case {
    std::vector<std::int64_t> list;
    std::vector<std::int64_t> byId;
    std::optional<Ids> expected;
  };
  // Listed sheets come first in their own order, then those known only by id, ascending: {7} with
  // {7, 9, 2} gives 7, 2, 9. With both empty the result is nothing, not an empty list.
  const std::vector<Case> cases = {
      {{}, {7, 3}, Ids{3, 7}},
      {{7}, {7, 9, 2}, Ids{7, 2, 9}},
      {{4, 1}, {}, Ids{4, 1}},
      {{}, {}, std::nullopt},
  };
  for (const auto& c : cases) {
    std::vector<ReviewSheet> list;
    std::vector<ReviewSheet> byId;
    for (auto id : c.list) list.push_back(sheet(id));
    for (auto id : c.byId) byId.push_back(sheet(id));
    storeSheets(kA, list, byId);
    EXPECT_EQ(loadIds(kA), c.expected);
  }

  // A later opening recorded in the by-id copy survives a newer listed copy.
  storeSheets(kA, {sheet(7, "2025-03-02T10:00:00Z", "new", "2025-03-02T12:00:00Z")},
              {sheet(7, "2025-03-01T10:00:00Z", "old", "2025-03-03T12:00:00Z")});
  auto merged = load(kA);
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->front().content(), "new");
  EXPECT_EQ(merged->front().lastOpenedAt(), at("2025-03-03T12:00:00Z"));
}

TEST_F(OfflineLaunchCacheTest, UnreadableEntriesSkipOneSheetByIdButFailAWholeList) {
  // Each of the first three entries is broken in a different way. They are skipped one by one, so
  // sheet 10 still loads.
  Json map = Json::object();
  map["x7"] = sheet(7).toJson();        // not a decimal id
  map["8"] = Json{{"name", "no id"}};   // not a sheet
  map["9"] = "text";                    // not a map
  map["10"] = sheet(10).toJson();
  _prefs->setString(Cache::kOwnerUuidKey, kA);
  store(Cache::kSheetsByIdKey, map);
  EXPECT_EQ(loadIds(kA), (Ids{10}));

  // One bad element makes the whole load fail, even though sheet 1 and the by-id copy of sheet 10
  // are readable.
  store(Cache::kSheetsKey, Json::array({sheet(1).toJson(), Json{{"name", "no id"}}}));
  EXPECT_EQ(loadIds(kA), std::nullopt);
  store(Cache::kSheetsKey, Json::object());
  EXPECT_EQ(loadIds(kA), std::nullopt);
  _prefs->setString(Cache::kSheetsKey, "[not json");
  EXPECT_EQ(loadIds(kA), std::nullopt);

  // An integer beyond 64 bits is not for the fast parser; the general one reads it.
  Json big = sheet(1).toJson();
  // A placeholder that is swapped in the text afterwards, since the number wanted, 2^64, fits no
  // 64-bit integer.
  big["topic_id"] = 0;
  std::string text = "[" + big.dump() + "]";
  // The 12 characters replaced are exactly "topic_id":0 with its quotes, which relies on dump()
  // writing no blank after the colon.
  text.replace(text.find("\"topic_id\":0"), 12, "\"topic_id\":18446744073709551616");
  _prefs->setString(Cache::kSheetsKey, text);
  // Sheet 1 comes from the list, and sheet 10 is still in the map from the start of the test.
  EXPECT_EQ(loadIds(kA), (Ids{1, 10}));
}

TEST_F(OfflineLaunchCacheTest, RemovingASheetTouchesTheByIdMapOnlyWhenItHeldIt) {
  // Sheet 2 is only in the list, so removing it leaves nothing to change in the map.
  storeSheets(kA, {sheet(1), sheet(2)}, {sheet(1)});
  const auto byIdBefore = _prefs->getString(Cache::kSheetsByIdKey);

  run(_cache.removeSheetFromCache(kA, 2));
  EXPECT_EQ(entry(Cache::kSheetsKey).size(), 1u);
  // Compared as raw text, so even a reordered rewrite of the map would show.
  EXPECT_EQ(_prefs->getString(Cache::kSheetsByIdKey), byIdBefore);

  // Takes the last sheet out of both entries, after which there is nothing to load.
  run(_cache.removeSheetFromCache(kA, 1));
  EXPECT_EQ(loadIds(kA), std::nullopt);

  // Another user's removal changes nothing.
  storeSheets(kA, {sheet(1)}, {sheet(1)});
  run(_cache.removeSheetFromCache(kB, 1));
  EXPECT_EQ(loadIds(kA), (Ids{1}));
}

TEST_F(OfflineLaunchCacheTest, AnEmptyListIsStoredAndLoadsAsNothing) {
  storeSheets(kA, {sheet(1)}, {sheet(1)});
  // Both entries are written empty, not removed, so the old sheet cannot come back through the
  // map.
  run(_cache.saveSheetsForUser(kA, {}));
  EXPECT_EQ(entry(Cache::kSheetsKey), Json::array());
  EXPECT_EQ(entry(Cache::kSheetsByIdKey), Json::object());
  EXPECT_EQ(loadIds(kA), std::nullopt);
}

TEST_F(OfflineLaunchCacheTest, EntriesBelongToTheirOwnerAndTheProfileToItsUuid) {
  // This is the signed-in user's profile id; the saves below copy it to the owner.
  _prefs->setInt(Cache::kUserProfileIdKey, 42);
  run(_cache.saveUserProfile(profile(kA)));
  run(_cache.saveSheetsForUser(kB, {sheet(1)}));
  run(_cache.saveFoldersForUser(kB, {folder(3)}));
  run(_cache.upsertSheetInByIdCache(kB, sheet(2)));

  EXPECT_EQ(run(_cache.loadUserProfileForUuid(kB)), std::nullopt);
  // The profile is matched by its own uuid, so it still loads for A although the cache now belongs
  // to B.
  ASSERT_TRUE(run(_cache.loadUserProfileForUuid(kA)));
  EXPECT_EQ(run(_cache.loadUserProfileForUuid(kA))->firstName(), "Inès");
  EXPECT_EQ(loadIds(kA), std::nullopt);
  EXPECT_EQ(run(_cache.loadFoldersForUser(kA)), std::nullopt);
  // Sheet 1 comes from the saved list and sheet 2 from the upsert, which reached only the map.
  EXPECT_EQ(loadIds(kB), (Ids{1, 2}));
  EXPECT_EQ(run(_cache.loadFoldersForUser(kB))->size(), 1u);
  EXPECT_EQ(run(_cache.readCachedOwnerUuid()), kB);
  EXPECT_EQ(_prefs->getInt(Cache::kOwnerProfileIdKey), 42);

  // Without a saved profile id the owner carries none.
  _prefs->remove(Cache::kUserProfileIdKey);
  // Even a save of no folders rewrites the owner, and the old profile id has to go with it. Left
  // behind, it could later let the wrong account take over the cache.
  run(_cache.saveFoldersForUser(kB, {}));
  EXPECT_FALSE(_prefs->containsKey(Cache::kOwnerProfileIdKey));
}

TEST_F(OfflineLaunchCacheTest, AChangedOwnerIsDiscardedUnlessTheSameProfileOwnedTheCache) {
  struct Case {
    std::optional<std::int64_t> ownerProfileId;
    std::optional<std::int64_t> userProfileId;
    bool kept;
  };
  // The cache is kept only when both profile ids are known and equal. A missing id on either side
  // counts as a different account.
  for (const Case& c : {Case{42, 42, true}, Case{42, 43, false}, Case{std::nullopt, 42, false},
                        Case{42, std::nullopt, false}}) {
    _prefs->clear();
    // Set before the saves, which stamp it on the owner. Afterwards it is replaced by the id of
    // the user now signed in.
    if (c.ownerProfileId) _prefs->setInt(Cache::kUserProfileIdKey, *c.ownerProfileId);
    run(_cache.saveUserProfile(profile(kA)));
    run(_cache.saveSheetsForUser(kA, {sheet(1)}));
    run(_cache.saveFoldersForUser(kA, {folder(1)}));
    _prefs->remove(Cache::kUserProfileIdKey);
    if (c.userProfileId) _prefs->setInt(Cache::kUserProfileIdKey, *c.userProfileId);

    // Asked before the discard, which removes the entries the answer depends on.
    EXPECT_EQ(run(_cache.canAdoptLegacyCache()), c.kept);
    run(_cache.discardIfOwnerChanged(kB));
    // The owner, both sheet entries, the folders and the profile stay or go together, so no part
    // is left without an owner.
    EXPECT_EQ(_prefs->containsKey(Cache::kOwnerUuidKey), c.kept);
    EXPECT_EQ(_prefs->containsKey(Cache::kSheetsKey), c.kept);
    EXPECT_EQ(_prefs->containsKey(Cache::kSheetsByIdKey), c.kept);
    EXPECT_EQ(_prefs->containsKey(Cache::kFoldersKey), c.kept);
    EXPECT_EQ(_prefs->containsKey(Cache::kUserProfileKey), c.kept);
  }
  // The same owner is never discarded.
  run(_cache.saveSheetsForUser(kA, {sheet(1)}));
  // The last case left no profile id in the store, so here the matching uuid alone is enough.
  run(_cache.discardIfOwnerChanged(kA));
  EXPECT_EQ(loadIds(kA), (Ids{1}));
}

TEST_F(OfflineLaunchCacheTest, AWriteForANewOwnerDropsAnotherAccountsEntries) {
  // Folders saved for B must not turn A's sheets into B's.
  _prefs->setInt(Cache::kUserProfileIdKey, 1);
  run(_cache.saveSheetsForUser(kA, {sheet(1)}));
  _prefs->setInt(Cache::kUserProfileIdKey, 2);
  // The owner was stamped with profile 1 and the current one is 2, so A's sheets are dropped
  // before B becomes the owner.
  run(_cache.saveFoldersForUser(kB, {folder(1)}));
  EXPECT_EQ(loadIds(kB), std::nullopt);
  EXPECT_EQ(loadIds(kA), std::nullopt);

  // The same profile under a new auth user keeps them (legacy adoption).
  run(_cache.saveSheetsForUser(kA, {sheet(1)}));
  // Now both sides carry profile 2, so the sheets stay and load under B's uuid.
  run(_cache.saveFoldersForUser(kB, {folder(1)}));
  EXPECT_EQ(loadIds(kB), (Ids{1}));
}

TEST_F(OfflineLaunchCacheTest, MigratingTheOwnerMovesSheetsAndFolders) {
  storeSheets(kA, {sheet(2), sheet(1)}, {sheet(1), sheet(5)});
  store(Cache::kFoldersKey, Json::array({folder(1).toJson(), folder(2).toJson()}));
  run(_cache.migrateCacheOwner(kA, kB));
  // The list order 2, 1 survives the move, followed by sheet 5, which was only in the map.
  EXPECT_EQ(loadIds(kB), (Ids{2, 1, 5}));
  EXPECT_EQ(run(_cache.loadFoldersForUser(kB))->size(), 2u);
  EXPECT_EQ(loadIds(kA), std::nullopt);

  // An empty sheet list stays as it was; the folders move; the owner changes.
  _prefs->clear();
  storeSheets(kA, {}, {});
  store(Cache::kFoldersKey, Json::array({folder(1).toJson(), folder(2).toJson()}));
  // The raw text is kept, so that the check covers the stored entry itself and not just what loads
  // from it.
  const auto listBefore = _prefs->getString(Cache::kSheetsKey);
  run(_cache.migrateCacheOwner(kA, kB));
  EXPECT_EQ(_prefs->getString(Cache::kSheetsKey), listBefore);
  EXPECT_EQ(_prefs->getString(Cache::kOwnerUuidKey), kB);
  EXPECT_EQ(run(_cache.loadFoldersForUser(kB))->size(), 2u);
}

TEST_F(OfflineLaunchCacheTest, ClearingAndTheRemoteConfiguration) {
  run(_cache.saveUserProfile(profile(kA)));
  run(_cache.saveSheetsForUser(kA, {sheet(1)}));
  run(_cache.saveRemoteConfigJson({{"feature_flipping", {{"podcast", true}}}}));
  run(_cache.clearAllForLogout());
  // The remote configuration is the one entry left after a logout.
  EXPECT_EQ(_prefs->keys(), std::vector<std::string>{std::string(Cache::kRemoteConfigKey)});
  EXPECT_EQ(run(_cache.loadRemoteConfigJson()), (nlohmann::json{{"feature_flipping", {{"podcast", true}}}}));

  // Text that is not a JSON object gives nothing, including "[1]", which is valid JSON of another
  // kind.
  for (const char* text : {"", "[1]", "{broken"}) {
    _prefs->setString(Cache::kRemoteConfigKey, text);
    EXPECT_EQ(run(_cache.loadRemoteConfigJson()), std::nullopt) << text;
  }
}

TEST_F(OfflineLaunchCacheTest, ACacheStoreOfItsOwnSurvivesANewInstance) {
  // A fresh uuid in the name keeps runs from sharing a directory.
  const auto dir = std::filesystem::temp_directory_path() / ("offline-cache-" + tk::uuidV4());
  // The user's profile id stays in the general preferences, while the cache entries go to the
  // directory store.
  _prefs->setInt(Cache::kUserProfileIdKey, 42);
  {
    // The block ends the life of this cache and its store, so what is read afterwards comes from
    // the files.
    Cache cache{_prefs, std::make_shared<tk::DirectoryPreferencesStore>(dir)};
    run(cache.saveSheetsForUser(kA, {sheet(1, "2025-03-01T10:00:00Z", "Révision ✓ \"1789\"\n"), sheet(2), sheet(3)}));
    run(cache.upsertSheetInByIdCache(kA, sheet(2, "2025-03-02T10:00:00Z", "newer")));
    run(cache.upsertSheetInByIdCache(kA, sheet(4)));
  }
  auto cacheStore = std::make_shared<tk::DirectoryPreferencesStore>(dir);
  Cache cache{_prefs, cacheStore};
  auto sheets = run(cache.loadSheetsForUser(kA));
  ASSERT_TRUE(sheets && sheets->size() == 4);
  EXPECT_EQ((*sheets)[0].content(), "Révision ✓ \"1789\"\n");
  EXPECT_EQ((*sheets)[1].content(), "newer");
  // Sheet 4 was only upserted, never listed, so it comes after the three listed sheets.
  EXPECT_EQ((*sheets)[3].id(), 4);
  // Read from _prefs when saving but written to the cache's own store, next to the entries it
  // describes.
  EXPECT_EQ(cacheStore->getInt(Cache::kOwnerProfileIdKey), 42);
  EXPECT_FALSE(_prefs->containsKey(Cache::kSheetsKey));
  std::filesystem::remove_all(dir);
}

// Runs each save's work only when the test says so, on the loop's thread.
struct ManualWriter {
  struct Job {
    tk::UniqueFunction<void()> work;
    tk::Completer<void> done;
  };
  std::deque<Job> jobs;

  // The returned function keeps a pointer to this object, so the writer has to outlive the cache
  // that uses it. The tests declare it first for that reason.
  Cache::Writer writer() {
    return [this](tk::UniqueFunction<void()> work) {
      jobs.push_back(Job{std::move(work), {}});
      return jobs.back().done.future();
    };
  }
  // Needs at least one waiting job. The job is taken off the queue before it runs, so a follow-up
  // save can be queued without disturbing it. The future completes only after the work is done.
  void runNext() {
    auto job = std::move(jobs.front());
    jobs.pop_front();
    job.work();
    job.done.complete();
  }
};

// Reads the stored list directly and not through the cache, so looking at it does not wait for
// pending saves.
Ids listedIds(const tk::PreferencesStore& store) {
  Ids ids;
  for (const auto& s : Json::parse(store.getString(Cache::kSheetsKey).value_or("[]"))) ids.push_back(s["id"]);
  return ids;
}

TEST_F(OfflineLaunchCacheTest, SavesWriteOneAtATimeOffTheLoopAndTheNewestWaitingSaveWins) {
  ManualWriter writer;
  auto store = std::make_shared<tk::InMemoryPreferencesStore>();
  Cache cache{_prefs, store, writer.writer()};

  // The first save goes to the writer. The second waits and is replaced by the third before it is
  // written.
  auto first = cache.saveSheetsForUser(kA, {sheet(1)});
  auto second = cache.saveSheetsForUser(kA, {sheet(2)});
  auto third = cache.saveSheetsForUser(kA, {sheet(3)});
  auto read = cache.loadSheetsForUser(kA);
  _loop.runUntilIdle();
  // Only one job is handed out although three saves were asked for; the others wait for it to
  // finish.
  ASSERT_EQ(writer.jobs.size(), 1u);
  EXPECT_FALSE(store->containsKey(Cache::kSheetsKey)) << "nothing is written on the loop";

  writer.runNext();
  _loop.runUntilIdle();
  EXPECT_TRUE(first.isDone());
  EXPECT_FALSE(second.isDone());
  EXPECT_FALSE(read.isDone()) << "a read waits for the saves asked for before it";
  // The first save was already with the writer, so it is written in full and not replaced.
  EXPECT_EQ(listedIds(*store), Ids{1});
  ASSERT_EQ(writer.jobs.size(), 1u) << "never two writers";

  writer.runNext();
  _loop.runUntilIdle();
  EXPECT_TRUE(writer.jobs.empty()) << "the replaced save is not written";
  // The second save completes together with the third, although its own list was never written, so
  // its caller is not left waiting.
  EXPECT_TRUE(second.isDone() && third.isDone() && read.isDone());
  const auto sheets = read.get();
  ASSERT_TRUE(sheets);
  // The read was asked for after the third save, so it has to see that one.
  EXPECT_EQ(sheets->front().id(), 3);
  EXPECT_EQ(listedIds(*store), Ids{3});
}

TEST_F(OfflineLaunchCacheTest, APauseLeavesTheNewestSaveOnDiskWithoutRunningTheLoop) {
  const auto dir = std::filesystem::temp_directory_path() / ("offline-cache-" + tk::uuidV4());
  auto store = std::make_shared<tk::DirectoryPreferencesStore>(dir);
  Cache cache{_prefs, store};

  auto first = cache.saveSheetsForUser(kA, {sheet(1)});
  auto second = cache.saveSheetsForUser(kA, {sheet(1), sheet(2)});
  // Writes before it returns. The loop has not run since the saves were asked for, as when an app
  // is paused.
  cache.completePendingSaves();
  // A new store on the same directory shows what is in the files, not what the cache's store holds
  // in memory.
  EXPECT_EQ(listedIds(tk::DirectoryPreferencesStore(dir)), (Ids{1, 2}));

  // The callers' futures are checked only after this, since completing them needs the loop.
  run(cache.flush());
  EXPECT_TRUE(first.isDone() && second.isDone());
  const auto loaded = run(cache.loadSheetsForUser(kA));
  ASSERT_TRUE(loaded && loaded->size() == 2);
  EXPECT_EQ(loaded->back().id(), 2);
  std::filesystem::remove_all(dir);
}

TEST_F(OfflineLaunchCacheTest, AFailedWriteOnTheWorkerEndsTheSaveQuietly) {
  // The store's directory is a file: no entry can be written.
  const auto path = std::filesystem::temp_directory_path() / ("offline-cache-" + tk::uuidV4());
  // With a regular file at this path the store cannot create its entries there.
  std::ofstream{path} << "x";
  Cache cache{_prefs, std::make_shared<tk::DirectoryPreferencesStore>(path)};
  // The save's future still completes, so a launch is not held up by a cache that cannot be
  // written.
  run(cache.saveSheetsForUser(kA, {sheet(1)}));
  // Nothing was stored, so the load reports an empty cache and no error.
  EXPECT_EQ(run(cache.loadSheetsForUser(kA)), std::nullopt);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace quorvel

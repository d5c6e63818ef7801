#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/lib/domains/shared/models/review_sheet.hpp"
#include "app/lib/domains/shared/models/review_sheet_folder.hpp"
#include "app/lib/domains/shared/models/user_profile.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/async/unique_function.hpp"
#include "toolkit/base/json.hpp"
#include "toolkit/base/preferences_store.hpp"

namespace quorvel {

// The last known profile, sheets, folders and remote configuration, kept in
// preferences so that a launch without network still shows the user's data.
//
// The sheet list, the sheets by id and the folders belong to one auth user
// (the owner): every write records the owner first and every read for
// another uuid finds nothing. The cached profile carries its own uuid.
//
// Nothing here raises to the caller (failures are logged and end the
// operation quietly), except readCachedOwnerUuid when the store itself
// throws. Operations run one at a time in the order they were asked for, so
// a read after a save sees the saved state. With a store of its own, a sheet
// save encodes and writes through the writer (a worker by default) and the
// loop only queues it: one write at a time, and a save asked for while one
// is writing replaces any save still waiting (the newest state wins).
class OfflineLaunchCache {
 public:
  // Runs a save's encoding and writing away from the loop and completes on
  // the loop once it has run.
  using Writer = std::function<tk::Future<void>(tk::UniqueFunction<void()>)>;
  static Writer onWorker();

  static constexpr std::string_view kUserProfileKey = "cachedUserProfileJson";
  static constexpr std::string_view kSheetsKey = "cachedReviewSheetsJson";
  static constexpr std::string_view kSheetsByIdKey = "cachedReviewSheetsByIdJson";
  static constexpr std::string_view kFoldersKey = "cachedReviewSheetFoldersJson";
  static constexpr std::string_view kOwnerUuidKey = "cachedOfflineDataOwnerUuid";
  static constexpr std::string_view kOwnerProfileIdKey = "cachedOfflineDataOwnerProfileId";
  static constexpr std::string_view kRemoteConfigKey = "cachedRemoteConfigJson";
  // Written by the user manager; read for the owner rules.
  static constexpr std::string_view kUserProfileIdKey = "userProfileId";

  // Everything in the app's preferences.
  explicit OfflineLaunchCache(std::shared_ptr<tk::PreferencesStore> preferences);
  // The cache's entries in a store of their own (megabytes of sheets stay
  // out of the app's preferences); `userProfileId` is still read from
  // `preferences`.
  OfflineLaunchCache(std::shared_ptr<tk::PreferencesStore> preferences, std::shared_ptr<tk::PreferencesStore> cache,
                     Writer writer = onWorker());

  // Completes once every operation asked for so far has run.
  tk::Future<void> flush();
  // Before the app is suspended: blocks until the write in progress has
  // ended and the newest save still waiting is on disk. Loop thread only.
  void completePendingSaves();

  tk::Future<void> saveUserProfile(UserProfile profile);
  tk::Future<std::optional<UserProfile>> loadUserProfileForUuid(std::string uuid);
  tk::Future<void> clearUserProfileCache();
  tk::Future<void> clearSheetsAndFoldersCache();
  tk::Future<void> clearAllForLogout();
  tk::Future<std::optional<std::string>> readCachedOwnerUuid();
  // The cached data of another auth user may be taken over: it was written
  // for the profile id saved now (an anonymous account re-created for it).
  tk::Future<bool> canAdoptLegacyCache();
  tk::Future<void> discardIfOwnerChanged(std::string uuid);
  tk::Future<void> saveSheetsForUser(std::string uuid, std::vector<ReviewSheet> sheets);
  tk::Future<std::optional<std::vector<ReviewSheet>>> loadSheetsForUser(std::string uuid);
  tk::Future<void> upsertSheetInByIdCache(std::string uuid, ReviewSheet sheet);
  tk::Future<void> removeSheetFromCache(std::string uuid, std::int64_t sheetId);
  tk::Future<void> saveFoldersForUser(std::string uuid, std::vector<ReviewSheetFolder> folders);
  tk::Future<std::optional<std::vector<ReviewSheetFolder>>> loadFoldersForUser(std::string uuid);
  tk::Future<void> migrateCacheOwner(std::string oldUuid, std::string newUuid);
  tk::Future<void> saveRemoteConfigJson(nlohmann::json map);
  tk::Future<std::optional<nlohmann::json>> loadRemoteConfigJson();

  // Of two copies of one sheet, the one to keep: the later `updatedAt`; on a
  // tie `a` only when its content is strictly longer in UTF-16 units. The
  // result carries the later `lastOpenedAt` of the two.
  static ReviewSheet pickNewerSheet(const ReviewSheet& a, const ReviewSheet& b);

 private:
  using SheetsById = std::map<std::int64_t, ReviewSheet>;

  // What a write does to the entries of a previous owner.
  enum class PreviousOwner { dropUnlessAdoptable, keep };

  // The cache store with the profile id read on the loop: what a write
  // needs, so that it can run on a worker without touching the app's
  // preferences.
  struct Store {
    std::shared_ptr<tk::PreferencesStore> cache;
    std::optional<std::int64_t> profileId;

    void writeOwner(const std::string& uuid, PreviousOwner previous = PreviousOwner::dropUnlessAdoptable) const;
    [[nodiscard]] bool isOwner(const std::string& uuid) const;
    [[nodiscard]] bool canAdopt() const;
    void clearSheetsAndFolders() const;
    void writeSheets(const std::string& uuid, const std::vector<ReviewSheet>& sheets, PreviousOwner previous) const;
    [[nodiscard]] SheetsById readSheetsByIdMap(const std::string& uuid) const;
    void writeSheetsByIdMap(const std::string& uuid, const SheetsById& sheets,
                            PreviousOwner previous = PreviousOwner::dropUnlessAdoptable) const;
    void set(std::string_view key, std::string_view text) const;
  };

  struct Queue;
  // One operation's place in the queue: it runs once `previous` has
  // completed and lets the next one run on release (or when it goes away).
  struct Turn;

  [[nodiscard]] Store store() const;
  void writeOwner(const std::string& uuid, PreviousOwner previous = PreviousOwner::dropUnlessAdoptable);
  [[nodiscard]] bool isOwner(const std::string& uuid) const;
  [[nodiscard]] bool canAdopt() const;
  void clearSheetsAndFolders();
  void writeSheets(const std::string& uuid, const std::vector<ReviewSheet>& sheets, PreviousOwner previous);
  void writeFolders(const std::string& uuid, const std::vector<ReviewSheetFolder>& folders, PreviousOwner previous);
  [[nodiscard]] std::optional<std::vector<ReviewSheet>> readSheets(const std::string& uuid) const;
  [[nodiscard]] std::optional<std::vector<ReviewSheet>> readSheetsInPlace() const;
  void removeInPlace(const std::string& uuid, std::int64_t sheetId);
  void removeDecodingAll(const std::string& uuid, std::int64_t sheetId);
  [[nodiscard]] std::optional<std::vector<ReviewSheet>> readSheetsDecodingAll(const std::string& uuid) const;
  [[nodiscard]] std::optional<std::vector<ReviewSheetFolder>> readFolders(const std::string& uuid) const;
  // Empty when the owner differs or the entry is missing, empty or unreadable.
  [[nodiscard]] SheetsById readSheetsByIdMap(const std::string& uuid) const;
  void writeSheetsByIdMap(const std::string& uuid, const SheetsById& sheets,
                          PreviousOwner previous = PreviousOwner::dropUnlessAdoptable);
  // Throws when the text is not a JSON object; skips members that do not read.
  static SheetsById decodeSheetsByIdMap(std::string_view text);
  void set(std::string_view key, std::string_view text);

  std::shared_ptr<tk::PreferencesStore> _preferences;
  std::shared_ptr<tk::PreferencesStore> _cache;
  // None when the cache shares the app's preferences, which the loop uses
  // too: saves are then written on the loop.
  Writer _writer;
  std::shared_ptr<Queue> _queue;
};

}  // namespace quorvel

#pragma once

#include <cstdint>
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
// throws. Each operation runs to its end without suspending, so two
// operations never interleave.
class OfflineLaunchCache {
 public:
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
  OfflineLaunchCache(std::shared_ptr<tk::PreferencesStore> preferences, std::shared_ptr<tk::PreferencesStore> cache);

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
};

}  // namespace quorvel

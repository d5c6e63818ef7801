#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/shared/contracts/folder_bottomsheet_launcher.hpp"
#include "app/lib/domains/shared/models/review_sheet_folder.hpp"
#include "app/lib/domains/shared/network/repositories/courses/review_sheet_folder_repository.hpp"
#include "app/lib/domains/shared/services/offline_launch_cache.hpp"
#include "platform/supabase/auth_state.hpp"
#include "platform/supabase/supabase_client.hpp"
#include "toolkit/async/change_notifier.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/async/stream_subscription.hpp"

namespace quorvel {

// The signed-in user's folders, the folder selected on screen and the busy
// flags of the folder editor. Folders come from the backend, or from the
// offline cache when the backend fails (or answers nothing and the caller
// allows a restore). The sign-out event empties the manager. Listeners are
// told after every change.
//
// Overlapping requests: the answer of the latest fetch wins whatever order
// the answers arrive in, and a fetch answer never drops a folder created,
// renamed or deleted here while it was out (those changes are replayed on
// top of it). Nothing started before a sign-out lands afterwards.
class ReviewSheetFoldersManager final : public tk::ChangeNotifier,
                                        public std::enable_shared_from_this<ReviewSheetFoldersManager> {
 public:
  struct Dependencies {
    std::shared_ptr<platform::supabase::SupabaseClient> client;
    std::shared_ptr<OfflineLaunchCache> offlineCache;
    std::shared_ptr<FolderBottomsheetLauncher> folderBottomsheet;
  };

  // Follows the auth client from the start.
  static std::shared_ptr<ReviewSheetFoldersManager> create(Dependencies dependencies);
  explicit ReviewSheetFoldersManager(Dependencies dependencies);

  [[nodiscard]] const std::vector<ReviewSheetFolder>& folders() const noexcept { return _folders; }
  [[nodiscard]] std::optional<std::int64_t> selectedFolderId() const noexcept { return _selectedFolderId; }
  // The listed folder with the selected id; nothing without one.
  [[nodiscard]] std::optional<ReviewSheetFolder> selectedFolder() const;
  [[nodiscard]] bool isCreating() const noexcept { return _creating > 0; }
  [[nodiscard]] bool isUpdating() const noexcept { return _updating > 0; }

  // Notifies once, when its answer is taken.
  tk::Future<void> fetchFolders(bool allowEmptyRestoreFromCache = false);
  // The new folder, appended; nothing when the backend refused.
  tk::Future<std::optional<ReviewSheetFolder>> createFolder(std::string name, std::string color, std::string iconName);
  // The updated folder, replacing the listed one; nothing when refused.
  tk::Future<std::optional<ReviewSheetFolder>> updateFolder(std::int64_t id, std::string name, std::string color,
                                                            std::string iconName);
  // True when the backend deleted it; it then leaves the list, the
  // selection is cleared and the list is cached.
  tk::Future<bool> deleteFolder(std::int64_t id);

  void setSelectedFolderId(std::optional<std::int64_t> id);
  void clearForAccountSwitch();

  // Opens the folder action sheet for the selected folder; from the folder
  // view's header, a deletion also closes that view. Nothing without a
  // selection.
  void showEditBottomSheet(int sheetCount, bool fromFolderViewHeader = false);

  void dispose() override;

 private:
  // A change made here while a fetch was out, replayed on its answer.
  struct Change {
    enum class Kind { upsert, replace, remove };
    std::uint64_t sequence = 0;
    Kind kind = Kind::upsert;
    std::int64_t id = 0;
    std::optional<ReviewSheetFolder> folder;
  };

  void onAuthState(const platform::supabase::AuthState& state);
  [[nodiscard]] std::optional<std::string> currentUserId() const;
  // The fetch may still take its answer: nothing newer was taken, no sign-out
  // came and the same user is signed in.
  [[nodiscard]] bool canApply(std::uint64_t ticket, const std::optional<std::string>& userId) const;
  void record(Change::Kind kind, std::int64_t id, std::optional<ReviewSheetFolder> folder);
  void applyChange(std::vector<ReviewSheetFolder>& folders, const Change& change) const;
  void takeFetched(std::uint64_t ticket, std::vector<ReviewSheetFolder> folders, std::uint64_t changesSeen);
  void endFetch();
  // The user's cached folders, else those of a legacy owner the user may
  // adopt (then also cached for the user). Nothing when the fetch went stale.
  tk::Future<std::optional<std::vector<ReviewSheetFolder>>> cachedFolders(std::uint64_t ticket, std::string userId);

  Dependencies _deps;
  ReviewSheetFolderRepository _repository;
  std::vector<ReviewSheetFolder> _folders;
  std::optional<std::int64_t> _selectedFolderId;
  int _creating = 0;
  int _updating = 0;

  std::uint64_t _lastTicket = 0;     // the latest fetch started
  std::uint64_t _appliedTicket = 0;  // the latest fetch taken, or every one before a sign-out
  std::uint64_t _account = 0;        // moves on at each account change
  std::optional<std::string> _accountUserId;  // whose folders these are
  int _fetchesOut = 0;
  std::uint64_t _changeSequence = 0;
  std::vector<Change> _changes;  // kept only while a fetch is out

  tk::StreamSubscription<platform::supabase::AuthState> _authSubscription;
  bool _sawInitialAuthState = false;
};

}  // namespace quorvel

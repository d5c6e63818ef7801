/*
 * Keeps the signed-in user's folder list in step with the backend, the offline cache and the
 * account. Work that suspends first notes who is signed in and where the counters stand, and after
 * the wait compares them again before touching the list. Fetches are ordered by ticket, and local
 * edits are numbered and logged while a fetch is out, so that takeFetched can replay them on an
 * answer that may predate them. An account switch advances the counters, which turns away the work
 * still in flight.
 */
#include "app/lib/domains/shared/managers/review_sheet_folders_manager.hpp"

#include <algorithm>
#include <exception>
#include <functional>
#include <utility>

#include "app/lib/domains/shared/network/wire_json.hpp"
#include "toolkit/base/logger.hpp"

namespace quorvel {

namespace {
// Runs a callback when the scope ends, by return, exception or destruction of a suspended
// coroutine. Copying is deleted because a copy would run the callback a second time.
class OnExit {
 public:
  explicit OnExit(std::function<void()> run) : _run(std::move(run)) {}
  OnExit(const OnExit&) = delete;
  OnExit& operator=(const OnExit&) = delete;
  ~OnExit() { _run(); }

 private:
  std::function<void()> _run;
};
}  // namespace

std::shared_ptr<ReviewSheetFoldersManager> ReviewSheetFoldersManager::create(Dependencies dependencies) {
  auto manager = std::make_shared<ReviewSheetFoldersManager>(std::move(dependencies));
  // The manager owns the subscription, so a strong pointer in its callback would form a cycle and
  // the manager would never be freed.
  std::weak_ptr<ReviewSheetFoldersManager> weak = manager;
  manager->_accountUserId = manager->currentUserId();
  manager->_authSubscription = manager->_deps.client->auth().onAuthStateChange().listen(
      [weak](const platform::supabase::AuthState& state) {
        if (auto self = weak.lock()) self->onAuthState(state);
      });
  return manager;
}

// The repository is built from _deps.client, not from the moved-from parameter, so _deps must stay
// declared before _repository.
ReviewSheetFoldersManager::ReviewSheetFoldersManager(Dependencies dependencies)
    : _deps(std::move(dependencies)), _repository(_deps.client) {}

// The selected id is kept apart from the list and may name a folder that is not in it, for example
// before a fetch has answered; the result is then std::nullopt.
std::optional<ReviewSheetFolder> ReviewSheetFoldersManager::selectedFolder() const {
  if (!_selectedFolderId) return std::nullopt;
  auto it = std::find_if(_folders.begin(), _folders.end(),
                         [&](const ReviewSheetFolder& folder) { return folder.id() == *_selectedFolderId; });
  return it == _folders.end() ? std::nullopt : std::optional(*it);
}

std::optional<std::string> ReviewSheetFoldersManager::currentUserId() const {
  return currentAuthUserId(*_deps.client);
}

void ReviewSheetFoldersManager::onAuthState(const platform::supabase::AuthState& state) {
  // The first state is the one current when we started listening, not news.
  std::optional<std::string> userId;
  if (state.session && !state.session->user.id.empty()) userId = state.session->user.id;
  // A sign-in straight into another account is as much a switch as a sign-out.
  const bool switched = state.event == platform::supabase::AuthChangeEvent::signedOut ||
                        (userId && _accountUserId && *userId != *_accountUserId);
  // Runs after the comparison above, which needs the previous id: with u1 stored, an event for u2
  // counts as a switch and then stores u2. An event that has no user and is not a sign-out leaves
  // the stored id alone.
  if (userId || state.event == platform::supabase::AuthChangeEvent::signedOut) _accountUserId = userId;
  if (!_sawInitialAuthState) {
    _sawInitialAuthState = true;
    return;
  }
  if (switched) clearForAccountSwitch();
}

// Tickets grow with each fetch. If fetches 1 and 2 are out and 2 is taken first, _appliedTicket is
// 2 and 1 is refused; if 1 comes first, both are taken in turn. The user check also covers a
// change of user whose auth event has not been handled yet.
bool ReviewSheetFoldersManager::canApply(std::uint64_t ticket, const std::optional<std::string>& userId) const {
  return ticket > _appliedTicket && currentUserId() == userId;
}

// The sequence moves on even when no fetch is out and nothing is stored, so a later fetch starts
// from a number that covers this change.
void ReviewSheetFoldersManager::record(Change::Kind kind, std::int64_t id, std::optional<ReviewSheetFolder> folder) {
  ++_changeSequence;
  if (_fetchesOut > 0) _changes.push_back(Change{_changeSequence, kind, id, std::move(folder)});
}

// Used both on the live list and on a fetched one. An upsert overwrites a folder that is already
// there, so a created folder that the answer also contains is not listed twice; a replace never
// adds. Both need change.folder to be set, while remove uses the id alone.
void ReviewSheetFoldersManager::applyChange(std::vector<ReviewSheetFolder>& folders, const Change& change) const {
  auto same = [&](const ReviewSheetFolder& folder) { return folder.id() == change.id; };
  switch (change.kind) {
    case Change::Kind::remove:
      std::erase_if(folders, same);
      break;
    case Change::Kind::upsert:
    case Change::Kind::replace: {
      auto it = std::find_if(folders.begin(), folders.end(), same);
      if (it != folders.end()) {
        *it = *change.folder;
      } else if (change.kind == Change::Kind::upsert) {
        folders.push_back(*change.folder);
      }
      break;
    }
  }
}

// Replays, in order, the changes made after the fetch began. A fetch that started at sequence 4
// replays change 5, while one started at 5 skips it, since the backend had already confirmed that
// change when the request went out. The replay works on the fetched copy before it becomes the
// list.
void ReviewSheetFoldersManager::takeFetched(std::uint64_t ticket, std::vector<ReviewSheetFolder> folders,
                                            std::uint64_t changesSeen) {
  for (const auto& change : _changes) {
    if (change.sequence > changesSeen) applyChange(folders, change);
  }
  _folders = std::move(folders);
  _appliedTicket = ticket;
}

// The log is shared by overlapping fetches, so it can be dropped only when the last of them ends.
void ReviewSheetFoldersManager::endFetch() {
  if (--_fetchesOut == 0) _changes.clear();
}

tk::Future<void> ReviewSheetFoldersManager::fetchFolders(bool allowEmptyRestoreFromCache) {
  auto self = shared_from_this();
  auto repository = _repository;
  auto cache = _deps.offlineCache;
  // Ticket, sequence and user are read before the first suspension; taken later, they would hide
  // changes made while the request was out.
  const auto ticket = ++_lastTicket;
  const auto changesSeen = _changeSequence;
  const auto userId = currentUserId();
  ++_fetchesOut;
  // Also when the coroutine is dropped unfinished.
  OnExit out{[weak = weak_from_this()] {
    if (auto manager = weak.lock()) manager->endFetch();
  }};

  auto answer = co_await repository.getUserFolders();
  std::optional<std::vector<ReviewSheetFolder>> next;
  bool save = false;
  // An empty answer is accepted as real unless a user is signed in and the caller allows a
  // restore. Accepted answers are also saved for a signed-in user; lists that come from the cache
  // are not written back here.
  if (answer && (!answer->empty() || !userId || !allowEmptyRestoreFromCache)) {
    next = std::move(*answer);
    save = userId.has_value();
  } else if (userId) {
    // A failed or empty answer: what the cache holds for this user, else nothing.
    auto cached = co_await self->cachedFolders(ticket, *userId);
    next = cached.value_or(std::vector<ReviewSheetFolder>{});
  }
  if (!self->canApply(ticket, userId)) co_return;
  if (next) {
    self->takeFetched(ticket, std::move(*next), changesSeen);
  } else {
    // The request failed with nobody signed in: the listed folders stay, but the ticket is used up
    // so that older fetches cannot land.
    self->_appliedTicket = ticket;
  }
  if (save && cache) {
    try {
      co_await cache->saveFoldersForUser(*userId, self->_folders);
    } catch (const std::exception& e) {
      tk::Log::debug("[ReviewSheetFoldersManager] folders not cached: {}", e.what());
    }
  }
  self->notifyListeners();
}

tk::Future<std::optional<std::vector<ReviewSheetFolder>>> ReviewSheetFoldersManager::cachedFolders(
    std::uint64_t ticket, std::string userId) {
  auto self = shared_from_this();
  auto cache = _deps.offlineCache;
  if (!cache) co_return std::nullopt;
  try {
    auto own = co_await cache->loadFoldersForUser(userId);
    // An empty list of the user's own does not end the search, as a legacy owner may still hold
    // folders.
    if (own && !own->empty()) co_return own;
    std::optional<std::string> owner;
    try {
      owner = co_await cache->readCachedOwnerUuid();
    } catch (const std::exception& e) {
      tk::Log::debug("[ReviewSheetFoldersManager] cache owner unreadable: {}", e.what());
    }
    if (!owner || *owner == userId) co_return own;
    // The same profile under a new auth identity keeps its folders.
    if (!co_await cache->canAdoptLegacyCache()) co_return own;
    auto legacy = co_await cache->loadFoldersForUser(*owner);
    if (!legacy || legacy->empty()) co_return own;
    // Several waits have passed since the fetch was last checked, and the save below would write
    // folders under an account that is no longer current.
    if (!self->canApply(ticket, userId)) co_return std::nullopt;
    co_await cache->saveFoldersForUser(userId, *legacy);
    co_return legacy;
  } catch (const std::exception& e) {
    tk::Log::debug("[ReviewSheetFoldersManager] cache unreadable: {}", e.what());
    co_return std::nullopt;
  }
}

tk::Future<std::optional<ReviewSheetFolder>> ReviewSheetFoldersManager::createFolder(std::string name,
                                                                                    std::string color,
                                                                                    std::string iconName) {
  auto self = shared_from_this();
  auto repository = _repository;
  // The counter and the user id are both compared after the wait. Signing out and back in as the
  // same user leaves the id equal but moves _account on.
  const auto account = _account;
  const auto userId = currentUserId();
  // A count, not a flag: with two creations out, isCreating() stays true until the second has
  // ended.
  ++_creating;
  notifyListeners();
  std::optional<ReviewSheetFolder> folder;
  try {
    folder = co_await repository.createFolder(std::move(color), std::move(iconName), std::move(name));
  } catch (const std::exception& e) {
    tk::Log::console("(([ERROR] ReviewSheetFoldersManager->createFolder : {}", e.what());
  }
  // Lowered before the result is looked at, so a refused or failed creation does not leave the
  // editor busy.
  --self->_creating;
  self->notifyListeners();
  // A folder of the account signed out meanwhile is not this account's.
  if (!folder || self->_account != account || self->currentUserId() != userId) co_return std::nullopt;
  self->_folders.push_back(*folder);
  self->record(Change::Kind::upsert, folder->id(), folder);
  self->notifyListeners();
  co_return folder;
}

tk::Future<std::optional<ReviewSheetFolder>> ReviewSheetFoldersManager::updateFolder(std::int64_t id,
                                                                                    std::string name,
                                                                                    std::string color,
                                                                                    std::string iconName) {
  auto self = shared_from_this();
  auto repository = _repository;
  const auto account = _account;
  const auto userId = currentUserId();
  ++_updating;
  notifyListeners();
  std::optional<ReviewSheetFolder> folder;
  try {
    folder = co_await repository.updateFolder(std::move(color), std::move(iconName), id, std::move(name));
  } catch (const std::exception& e) {
    tk::Log::console("(([ERROR] ReviewSheetFoldersManager->updateFolder : {}", e.what());
  }
  --self->_updating;
  self->notifyListeners();
  if (!folder || self->_account != account || self->currentUserId() != userId) co_return std::nullopt;
  // A folder no longer listed (deleted meanwhile) stays out.
  Change change{0, Change::Kind::replace, folder->id(), folder};
  // applyChange ignores the sequence, so 0 will do here; record gives the logged change its real
  // number.
  self->applyChange(self->_folders, change);
  self->record(Change::Kind::replace, folder->id(), folder);
  self->notifyListeners();
  co_return folder;
}

tk::Future<bool> ReviewSheetFoldersManager::deleteFolder(std::int64_t id) {
  auto self = shared_from_this();
  auto repository = _repository;
  auto cache = _deps.offlineCache;
  const auto account = _account;
  const auto userId = currentUserId();
  bool deleted = false;
  try {
    deleted = co_await repository.deleteFolder(id);
  } catch (const std::exception& e) {
    tk::Log::console("(([ERROR] ReviewSheetFoldersManager->deleteFolder : {}", e.what());
  }
  if (!deleted) co_return false;
  // The backend did delete the folder, so the answer is still true, but the list now belongs to
  // another sign-in and is left alone.
  if (self->_account != account || self->currentUserId() != userId) co_return true;
  self->_selectedFolderId.reset();
  std::erase_if(self->_folders, [id](const ReviewSheetFolder& folder) { return folder.id() == id; });
  self->record(Change::Kind::remove, id, std::nullopt);
  self->notifyListeners();
  if (userId && cache) {
    try {
      co_await cache->saveFoldersForUser(*userId, self->_folders);
    } catch (const std::exception& e) {
      tk::Log::debug("[ReviewSheetFoldersManager] folders not cached: {}", e.what());
    }
  }
  co_return true;
}

void ReviewSheetFoldersManager::setSelectedFolderId(std::optional<std::int64_t> id) {
  _selectedFolderId = id;
  notifyListeners();
}

// Empties the list and shuts out pending work. _fetchesOut is not reset, because each fetch still
// out lowers it through endFetch when it ends, and a reset would drive the count below zero.
void ReviewSheetFoldersManager::clearForAccountSwitch() {
  _folders.clear();
  _selectedFolderId.reset();
  // Whatever is still out belongs to the previous account.
  _appliedTicket = _lastTicket;
  ++_account;
  _changes.clear();
  notifyListeners();
}

void ReviewSheetFoldersManager::showEditBottomSheet(int sheetCount, bool fromFolderViewHeader) {
  auto launcher = _deps.folderBottomsheet;
  if (!launcher || !_selectedFolderId) return;
  // The launcher is handed this callback, so the callback holds it weakly and does not extend its
  // life.
  std::weak_ptr<FolderBottomsheetLauncher> weakLauncher = launcher;
  launcher->show({.folderId = *_selectedFolderId,
                  .sheetCount = sheetCount,
                  .onDeleted = [weakLauncher, fromFolderViewHeader] {
                    // The folder view shows a folder that is gone.
                    if (!fromFolderViewHeader) return;
                    if (auto l = weakLauncher.lock()) l->closeCurrentScreen();
                  }});
}

void ReviewSheetFoldersManager::dispose() {
  // Cancelled before the base class is disposed, so that no auth event makes a disposed notifier
  // notify.
  _authSubscription.cancel();
  tk::ChangeNotifier::dispose();
}

}  // namespace quorvel

/*
 * Holds the signed-in user's review sheets in memory, along with packs, the selection, the import
 * choices and the quiz tallies that screens read. Loads start from the backend and fall back to
 * the offline cache. Since the list can change during a wait, each kind of load has its own guard:
 * an account epoch, a fetch number, a version per sheet, and marks for sheets appended or deleted
 * locally. These are captured before the request and compared after each suspension that precedes
 * a change to the list.
 */
#include "app/lib/domains/shared/managers/review_sheets_manager.hpp"

#include <algorithm>
#include <set>

#include "app/lib/domains/shared/network/wire_json.hpp"
#include "app/lib/domains/shared/services/offline_launch_cache.hpp"
#include "app/lib/domains/shared/utils/clock_util.hpp"
#include "toolkit/async/spawn.hpp"
#include "toolkit/base/logger.hpp"

namespace quorvel {

std::shared_ptr<ReviewSheetsManager> ReviewSheetsManager::create(Dependencies dependencies) {
  auto manager = std::make_shared<ReviewSheetsManager>(std::move(dependencies));
  // Held weakly because the manager owns the subscription; a strong pointer here would keep both
  // alive for good.
  std::weak_ptr<ReviewSheetsManager> weak = manager;
  manager->_accountUserId = manager->_currentUserId();
  manager->_authSubscription = manager->_deps.client->auth().onAuthStateChange().listen(
      [weak](const platform::supabase::AuthState& state) {
        auto self = weak.lock();
        if (!self) return;
        std::optional<std::string> userId;
        if (state.session && !state.session->user.id.empty()) userId = state.session->user.id;
        // A sign-in straight into another account is as much a switch as a sign-out.
        const bool switched = state.event == platform::supabase::AuthChangeEvent::signedOut ||
                              (userId && self->_accountUserId && *userId != *self->_accountUserId);
        // Stored after the comparison above, which needs the id of the account before this event.
        self->_accountUserId = userId;
        if (switched) self->clearForAccountSwitch();
      });
  return manager;
}

// Both repositories are built from _deps.client, so _deps has to be declared ahead of them in the
// class. A caller may pass its own relauncher; one on the same client is made otherwise.
ReviewSheetsManager::ReviewSheetsManager(Dependencies dependencies)
    : _deps(std::move(dependencies)), _repository(_deps.client), _scanRepository(_deps.client) {
  if (!_deps.relauncher) _deps.relauncher = GenerationRelauncher::create(_deps.client);
}

ReviewSheetsManager::~ReviewSheetsManager() = default;

void ReviewSheetsManager::dispose() {
  _authSubscription.reset();
  _deletedSheetIds.close();
  tk::ChangeNotifier::dispose();
}

std::optional<std::string> ReviewSheetsManager::_currentUserId() const { return currentAuthUserId(*_deps.client); }

std::optional<std::size_t> ReviewSheetsManager::_indexOf(std::int64_t sheetId) const {
  auto it = std::find_if(_sheets.begin(), _sheets.end(), [&](const ReviewSheet& s) { return s.id() == sheetId; });
  if (it == _sheets.end()) return std::nullopt;
  return static_cast<std::size_t>(it - _sheets.begin());
}

// The pointer leads into _sheets and is valid only until that vector changes, so it must not be
// kept across a co_await.
const ReviewSheet* ReviewSheetsManager::_find(std::int64_t sheetId) const {
  auto index = _indexOf(sheetId);
  return index ? &_sheets[*index] : nullptr;
}

// Hands out a new number and makes it the sheet's current version. An operation that holds an
// older number can tell that something later touched the same sheet, while other sheets do not
// disturb it.
std::uint64_t ReviewSheetsManager::_touchSheet(std::int64_t sheetId) {
  const auto version = ++_sheetSeq;
  _sheetVersions[sheetId] = version;
  return version;
}

// Takes the sheet by value because selectSheet spawns this without waiting, and a reference into
// _sheets could go stale meanwhile. Without a user or a cache it does nothing.
tk::Future<void> ReviewSheetsManager::_upsertCache(ReviewSheet sheet) {
  auto self = shared_from_this();
  auto userId = _currentUserId();
  if (!userId || !_deps.cache) co_return;
  co_await _deps.cache->upsertSheetInByIdCache(*userId, std::move(sheet));
}

// Drops what belongs to the previous account, then tells the listeners. The epoch moves on so that
// requests still out are refused. The sequence counters are not reset: numbers starting over could
// match those held by work from before the switch.
void ReviewSheetsManager::clearForAccountSwitch() {
  ++_accountEpoch;
  _sheets.clear();
  _packs.clear();
  _selectedSheetId.reset();
  _pendingStatusSheetId.reset();
  _pendingSheetCreation.reset();
  _pendingCreationSheet.reset();
  _isCompletingPendingCreation = false;
  _shouldAssignFolderAfterCreation = false;
  _assignFolderAfterCreationPrepared = false;
  _audioUrls.clear();
  _audioLoadFailures.clear();
  _requestedAudioPaths.clear();
  _audioRequests.clear();
  _sheetVersions.clear();
  _appendedAt.clear();
  _deletedAt.clear();
  notifyListeners();
}

void ReviewSheetsManager::_append(ReviewSheet sheet) {
  // The mark lets a fetch that began earlier keep this sheet although its answer lacks it. An old
  // deletion mark for the same id has to go, or that fetch would drop the sheet.
  _appendedAt[sheet.id()] = ++_listSeq;
  _deletedAt.erase(sheet.id());
  _sheets.push_back(std::move(sheet));
}

// Brings a loaded list up to date with local changes made after listMark. With listMark 7, a sheet
// deleted at 8 is removed from the answer and one appended at 8 is added; for a change marked 7 or
// lower the loaded list decides. A sheet that the answer already has is not added again, and the
// loaded copy is kept.
std::vector<ReviewSheet> ReviewSheetsManager::_withListChangesSince(std::uint64_t listMark,
                                                                    std::vector<ReviewSheet> loaded) const {
  auto since = [&](const std::map<std::int64_t, std::uint64_t>& changes, std::int64_t id) {
    auto it = changes.find(id);
    return it != changes.end() && it->second > listMark;
  };
  std::erase_if(loaded, [&](const ReviewSheet& s) { return since(_deletedAt, s.id()); });
  for (const auto& sheet : _sheets) {
    if (!since(_appendedAt, sheet.id())) continue;
    const bool known = std::any_of(loaded.begin(), loaded.end(), [&](const ReviewSheet& s) { return s.id() == sheet.id(); });
    if (!known) loaded.push_back(sheet);
  }
  return loaded;
}

// Loading ----------------------------------------------------------------

tk::Future<std::vector<ReviewSheet>> ReviewSheetsManager::_restoreFromCache(std::string userId) {
  // Keeps the manager alive across the waits below, as the coroutine goes on using it.
  auto self = shared_from_this();
  auto cache = _deps.cache;
  if (!cache) co_return std::vector<ReviewSheet>{};
  auto own = co_await cache->loadSheetsForUser(userId);
  // The user's own sheets win; an empty or absent list leads on to the sheets of the cache's
  // recorded owner.
  if (own && !own->empty()) co_return std::move(*own);
  std::optional<std::string> owner;
  try {
    owner = co_await cache->readCachedOwnerUuid();
  } catch (const std::exception& e) {
    tk::Log::debug("[ReviewSheetsManager] cached owner unreadable: {}", e.what());
  }
  // Sheets under another id are used only when the cache permits the adoption. They are then also
  // saved under the current id, so the next restore finds them in the first lookup.
  if (owner && *owner != userId && co_await cache->canAdoptLegacyCache()) {
    auto legacy = co_await cache->loadSheetsForUser(*owner);
    if (legacy && !legacy->empty()) {
      co_await cache->saveSheetsForUser(userId, *legacy);
      co_return std::move(*legacy);
    }
  }
  co_return std::vector<ReviewSheet>{};
}

// Loads the whole list. Once a newer fetch starts, this one is refused at its next check, whatever
// order the answers arrive in. An answer is merged with the cached copies and saved; a failed
// request, or an empty answer when allowed, is replaced by the cache. Local appends and deletions
// since the start are put back on top in each case.
tk::Future<void> ReviewSheetsManager::fetchSheets(bool allowEmptyRestoreFromCache) {
  auto self = shared_from_this();
  const auto epoch = _accountEpoch;
  const auto request = ++_fetchSeq;
  // Read before the request goes out, so that a sheet appended or deleted during the wait gets a
  // higher mark.
  const auto listMark = _listSeq;
  auto isLatest = [&] { return _isAccountCurrent(epoch) && request == _fetchSeq; };
  auto userId = _currentUserId();
  auto fetched = co_await _repository.getUserReviewSheets();
  std::map<std::int64_t, ReviewSheet> cachedById;
  if (userId && _deps.cache) {
    if (auto cached = co_await _deps.cache->loadSheetsForUser(*userId)) {
      // Indexed by id so that each fetched sheet finds its cached copy, from which the merge below
      // takes lastOpenedAt.
      for (auto& sheet : *cached) cachedById.insert_or_assign(sheet.id(), std::move(sheet));
    }
  }
  if (!isLatest()) co_return;
  if (fetched) {
    if (fetched->empty() && userId && allowEmptyRestoreFromCache) {
      auto restored = co_await _restoreFromCache(*userId);
      if (!isLatest()) co_return;
      _sheets = _withListChangesSince(listMark, std::move(restored));
      notifyListeners();
      co_return;
    }
    std::vector<ReviewSheet> merged;
    merged.reserve(fetched->size());
    for (auto& sheet : *fetched) {
      auto cached = cachedById.find(sheet.id());
      merged.push_back(sheet.mergeLastOpenedAtFrom(cached == cachedById.end() ? nullptr : &cached->second));
    }
    // The list is replaced before it is saved, so the cache also receives the local changes made
    // during the fetch.
    _sheets = _withListChangesSince(listMark, std::move(merged));
    if (userId && _deps.cache) co_await _deps.cache->saveSheetsForUser(*userId, _sheets);
  } else if (userId) {
    auto restored = co_await _restoreFromCache(*userId);
    if (!isLatest()) co_return;
    _sheets = _withListChangesSince(listMark, std::move(restored));
  }
  // The save above suspends, so the account or the latest request may have changed again. A failed
  // fetch with nobody signed in also gets here, with the list as it was.
  if (!isLatest()) co_return;
  notifyListeners();
}

tk::Future<void> ReviewSheetsManager::fetchPacks(std::optional<UserProfile> profile) {
  auto self = shared_from_this();
  if (!profile) co_return;
  const auto epoch = _accountEpoch;
  auto packs = co_await _repository.getReviewSheetPacks(*profile);
  if (!_isAccountCurrent(epoch)) co_return;
  _packs = std::move(packs);
  // The selection is rebuilt from the new packs: subjects added or removed by hand before this
  // point are replaced by the auto-selected ones.
  _selectedSubjects.clear();
  for (const auto& pack : _packs) {
    for (const auto& subject : pack.subjects()) {
      if (subject.isAutoSelected()) _selectedSubjects.push_back(subject);
    }
  }
  notifyListeners();
}

// Re-reads one sheet, caches it and swaps it into the list. The caller gets the fetched sheet even
// when a newer change kept it out of the list, and std::nullopt when the read failed. A sheet that
// is not listed is cached but not added.
tk::Future<std::optional<ReviewSheet>> ReviewSheetsManager::getSheetByIdAndReplace(std::int64_t sheetId) {
  auto self = shared_from_this();
  const auto epoch = _accountEpoch;
  // Claimed before the request: of two overlapping reads of a sheet, the later one holds the
  // current version and the earlier one is refused.
  const auto version = _touchSheet(sheetId);
  auto fetched = co_await _repository.getReviewSheetById(sheetId);
  if (!fetched) co_return std::nullopt;
  // A newer local change or re-read of this sheet, or another account, wins.
  auto isLatest = [&] {
    auto it = _sheetVersions.find(sheetId);
    return _isAccountCurrent(epoch) && it != _sheetVersions.end() && it->second == version;
  };
  if (!isLatest()) co_return fetched;
  co_await _upsertCache(*fetched);
  // Checked again because writing the cache suspends, and the list may have moved on meanwhile.
  if (!isLatest()) co_return fetched;
  if (auto index = _indexOf(sheetId)) {
    // The index is looked up after the last wait, since positions shift when sheets come and go.
    // The listed copy goes into the merge because selectSheet may have stamped its lastOpenedAt
    // during the read.
    _sheets[*index] = fetched->mergeLastOpenedAtFrom(&_sheets[*index]);
    notifyListeners();
  }
  tk::Log::debug("(( ✅ ReviewSheetsManager[getSheetByIdAndReplace] : Sheet correctly updated");
  co_return fetched;
}

// Updates a listed sheet in place; one that is not listed is ignored, so this path never adds
// sheets.
void ReviewSheetsManager::applySheetFromRealtime(const ReviewSheet& sheet) {
  auto index = _indexOf(sheet.id());
  if (!index) return;
  _sheets[*index] = sheet.mergeLastOpenedAtFrom(&_sheets[*index]);
  notifyListeners();
}

// Selection and queries ------------------------------------------------

void ReviewSheetsManager::selectSheet(std::int64_t sheetId) {
  _selectedSheetId = sheetId;
  if (auto index = _indexOf(sheetId)) {
    auto& sheet = _sheets[*index];
    // updatedAt is passed through unchanged, so opening a sheet does not count as an edit.
    sheet = sheet.copyWith(sheet.category(), {.lastOpenedAt = ClockUtil::nowLocal(), .updatedAt = sheet.updatedAt()});
    // Not awaited: listeners learn of the selection without waiting for the cache write.
    tk::spawn(_upsertCache(sheet));
  }
  notifyListeners();
}

// A sheet under creation comes before the selected one. A selected id that is no longer listed
// falls through to the blank sheet, so callers get a copy in every case.
ReviewSheet ReviewSheetsManager::selectedSheet() const {
  if (_pendingCreationSheet) return *_pendingCreationSheet;
  if (_selectedSheetId) {
    if (const auto* sheet = _find(*_selectedSheetId)) return *sheet;
  }
  // Blank, with id 0: what the sheet screen shows when nothing is selected.
  const auto now = ClockUtil::nowLocal();
  return ReviewSheet({.id = 0, .folderId = 0, .source = 1, .name = "", .createdAt = now.toUtc().toIso8601String(),
                      .updatedAt = now, .status = ReviewSheetStatus::fake(),
                      .statusGenerationTimes = GenerationTimes::empty(), .metadata = ReviewSheetMetadata("markdown"),
                      .content = "", .lastOpenedAt = now, .isPublic = false, .communitySavesCount = 1});
}

namespace {

// Orders by categoryOrder, where a missing order counts as 0, then by createdAt with the greatest
// first. Orders 2, none and 0 thus put the last two ahead, the newer of them first. The sort is
// stable, so full ties keep their list order.
void sortSheets(std::vector<ReviewSheet>& sheets) {
  std::stable_sort(sheets.begin(), sheets.end(), [](const ReviewSheet& a, const ReviewSheet& b) {
    const auto orderA = a.categoryOrder().value_or(0);
    const auto orderB = b.categoryOrder().value_or(0);
    if (orderA != orderB) return orderA < orderB;
    return a.createdAt() > b.createdAt();
  });
}

}  // namespace

std::vector<ReviewSheet> ReviewSheetsManager::categorySheets(const std::vector<ReviewSheet>& sheets,
                                                             const std::string& category) {
  std::vector<ReviewSheet> result;
  for (const auto& sheet : sheets) {
    // kUncategorized stands for sheets without a category, so it is tested by absence and not by
    // comparing text.
    const bool matches = category == kUncategorized ? !sheet.category().has_value() : sheet.category() == category;
    if (matches) result.push_back(sheet);
  }
  sortSheets(result);
  return result;
}

// Keeps the order of _sheets; folderSheets gives the same sheets sorted.
std::vector<ReviewSheet> ReviewSheetsManager::getFolderSheets(std::int64_t folderId) const {
  std::vector<ReviewSheet> result;
  for (const auto& sheet : _sheets) {
    if (sheet.folderId() == folderId) result.push_back(sheet);
  }
  return result;
}

std::vector<ReviewSheet> ReviewSheetsManager::folderSheets(std::int64_t folderId) const {
  auto result = getFolderSheets(folderId);
  sortSheets(result);
  return result;
}

// Each category appears once, in the order in which its first sheet stands in the list; sheets
// without one are gathered under kUncategorized.
std::vector<std::string> ReviewSheetsManager::folderSheetsCategories(std::int64_t folderId) const {
  std::vector<std::string> categories;
  for (const auto& sheet : _sheets) {
    if (sheet.folderId() != folderId) continue;
    auto category = sheet.category().value_or(kUncategorized);
    if (std::find(categories.begin(), categories.end(), category) == categories.end()) categories.push_back(category);
  }
  return categories;
}

std::optional<ReviewSheetPack> ReviewSheetsManager::currentPack() const {
  if (_packs.empty()) return std::nullopt;
  return _packs.front();
}

int ReviewSheetsManager::generalProgressionPercent() const {
  if (_sheets.empty()) return 0;
  const auto acquired = std::count_if(_sheets.begin(), _sheets.end(), [](const ReviewSheet& sheet) {
    return sheet.progressionState() == ProgressionState::acquired;
  });
  // Multiplied before dividing, as integer division drops the fraction: 2 acquired of 3 gives 200
  // / 3 = 66, while 2 / 3 first would give 0. The early return for an empty list avoids dividing
  // by zero.
  return static_cast<int>(acquired * 100 / static_cast<std::ptrdiff_t>(_sheets.size()));
}

void ReviewSheetsManager::updateCurrentSource(ReviewSheetSource source) {
  _currentSource = source;
  notifyListeners();
}

void ReviewSheetsManager::updateCreatingSheetFolder(std::int64_t folderId) {
  _creatingSheetFolderId = folderId;
  notifyListeners();
}

void ReviewSheetsManager::updateImportingSubjects(const std::vector<Subject>& subjects) {
  for (const auto& subject : subjects) {
    // Checked against the growing selection, so a subject given twice in one call is also added
    // once.
    const bool known = std::any_of(_selectedSubjects.begin(), _selectedSubjects.end(),
                                   [&](const Subject& s) { return s.id() == subject.id(); });
    if (!known) _selectedSubjects.push_back(subject);
  }
  notifyListeners();
}

void ReviewSheetsManager::removeImportingSubject(std::int64_t subjectId) {
  // An id that is not selected removes nothing, but listeners are told all the same.
  std::erase_if(_selectedSubjects, [&](const Subject& s) { return s.id() == subjectId; });
  notifyListeners();
}

void ReviewSheetsManager::addSheetOpenQuestionCard(SheetOpenQuestionsCardHistoric card) {
  _sheetOpenQuestionsHistoric.quizCards.push_back(std::move(card));
  notifyListeners();
}

std::size_t ReviewSheetsManager::getSheetOpenQuestionsGoodAnswers() const {
  return _sheetOpenQuestionsHistoric.goodAnswersCount();
}

std::size_t ReviewSheetsManager::getSheetQCMGoodAnswers() const { return _sheetQCMHistoric.goodAnswersCount(); }

void ReviewSheetsManager::resetSheetOpenQuestionsHistoric() {
  // Clears the cards alone and leaves the rest of the record as it is; the QCM tally is separate
  // and has its own reset.
  _sheetOpenQuestionsHistoric.quizCards = {};
  notifyListeners();
}

void ReviewSheetsManager::resetSheetQCMHistoric() {
  _sheetQCMHistoric.quizCards = {};
  notifyListeners();
}

}  // namespace quorvel

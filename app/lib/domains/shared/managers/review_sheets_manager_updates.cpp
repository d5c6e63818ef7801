/*
 * Changes sheets, their images and their audio, keeping the list in memory, the backend and the
 * offline cache in step. Most edits go through updateSheet, which shows the new sheet first,
 * writes it, and puts the old one back if the write fails. Work that spans a wait notes the
 * account epoch and the sheet version beforehand, so that a late answer does not overwrite another
 * account's list or a newer change. Signed audio URLs are kept per origin, with a request number
 * that picks out the latest answer.
 */
#include <algorithm>
#include <exception>

#include "app/lib/domains/shared/managers/review_sheets_manager.hpp"
#include "app/lib/domains/shared/network/api_storage.hpp"
#include "app/lib/domains/shared/services/offline_launch_cache.hpp"
#include "platform/supabase/storage_exception.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/base/logger.hpp"

namespace quorvel {

namespace {

// One hour, used for image and audio URLs alike.
constexpr std::int64_t kSignedUrlSeconds = 3600;

// Keeps inner spaces: for "  a b \n" the first kept index is 2 and the last is 4, so substr(2, 3)
// gives "a b". Blank text gives an empty string.
std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\n\r\f\v");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\n\r\f\v");
  return std::string(text.substr(first, last - first + 1));
}

// A fresh object for each recording, so the previous one stays whole until
// the row points at the new one.
std::string newVoiceRecordingPath(std::int64_t sheetId) {
  return "sheets/" + std::to_string(sheetId) + "/voice-" + tk::uuidV4() + ".mp3";
}

}  // namespace

// The prefix goes first and the trim second, so whitespace left at either end of the remaining
// name is dropped too.
std::string ReviewSheetsManager::_objectName(std::string_view path, std::string_view bucketPrefix) {
  return trimmed(withoutFirst(path, bucketPrefix));
}

// Updates --------------------------------------------------------------

tk::Future<bool> ReviewSheetsManager::updateSheet(std::vector<std::string> columns, ReviewSheet sheet) {
  // The sheet is placed in the list before the write, with the replaced copy and the version of
  // this placement kept for an undo. A sheet that is not in the list is still written, but has
  // nothing to undo.
  auto self = shared_from_this();
  const auto epoch = _accountEpoch;
  const auto sheetId = sheet.id();
  std::optional<ReviewSheet> previous;
  std::optional<std::uint64_t> placedVersion;
  if (auto index = _indexOf(sheetId)) {
    previous = _sheets[*index];
    _sheets[*index] = sheet;
    placedVersion = _touchSheet(sheetId);
    notifyListeners();
  }
  const bool touchesLastOpened = std::find(columns.begin(), columns.end(), "last_opened_at") != columns.end();
  auto written = co_await _deps.updateReviewSheet->call(sheet, std::move(columns));
  const bool ok = written.has_value();
  // After an account change the list belongs to someone else, so the result of the write is
  // reported and nothing local is touched.
  if (!_isAccountCurrent(epoch)) co_return ok;
  // A failed write must not leave the list showing what the backend refused.
  // The opening time is kept on purpose (it is recorded offline too), and a
  // newer local change of the sheet is never undone.
  if (!ok && !touchesLastOpened && previous && placedVersion) {
    const auto version = _sheetVersions.find(sheetId);
    const auto index = _indexOf(sheetId);
    // If placing the sheet gave version 7 and another change has since stored 8, the numbers
    // differ and the newer sheet stays. The index is looked up again because the list may have
    // changed during the wait.
    if (index && version != _sheetVersions.end() && version->second == *placedVersion) {
      _sheets[*index] = *previous;
      _touchSheet(sheetId);
      notifyListeners();
    }
  }
  if (ok || touchesLastOpened) {
    // The cache gets the sheet as the list holds it now, not the `sheet` argument, so changes made
    // during the write are included.
    if (auto index = _indexOf(sheetId)) co_await _upsertCache(_sheets[*index]);
  }
  co_return ok;
}

tk::Future<bool> ReviewSheetsManager::performActionAndUpdateSheet(SheetAction action) {
  // The reverse order of updateSheet: the action runs first and its result is placed afterwards,
  // so a failure leaves nothing to undo. Once the action has succeeded the answer is true, even if
  // the account changed and the result was not placed.
  auto self = shared_from_this();
  const auto epoch = _accountEpoch;
  auto result = co_await action();
  if (!result) co_return false;
  if (!_isAccountCurrent(epoch)) co_return true;
  ReviewSheet placed = *result;
  if (auto index = _indexOf(placed.id())) {
    // The merge has to read the held sheet before the next line overwrites it.
    placed = placed.mergeLastOpenedAtFrom(&_sheets[*index]);
    _sheets[*index] = placed;
    _touchSheet(placed.id());
    notifyListeners();
  }
  // Runs for a sheet outside the list as well, so the cache may receive one that the list does not
  // hold.
  co_await _upsertCache(std::move(placed));
  co_return true;
}

tk::Future<void> ReviewSheetsManager::updateSheetQuizItemStatus(QuizItemLearningStatus status, std::string itemId,
                                                               std::int64_t sheetId) {
  auto self = shared_from_this();
  const auto* held = _find(sheetId);
  // Callers pass loaded sheets; an unloaded one has nothing to update.
  if (held == nullptr) co_return;
  // A copy is edited, so the list stays as it is until updateSheet places the result.
  auto quizzes = held->quizzes();
  for (auto& quiz : quizzes) {
    auto items = quiz.items();
    for (auto& item : items) {
      // There is no early exit: an id that occurs in several quizzes is updated in each of them.
      if (item.id() == itemId) item = item.copyWith(status);
    }
    quiz = quiz.copyWith({.items = std::move(items)});
  }
  // Last use of `held`, which points into _sheets and may dangle once the wait below lets other
  // code change the list.
  auto copy = held->copyWith(held->category(), {.quizzes = std::move(quizzes)});
  if (!co_await updateSheet({"quizzes"}, copy)) {
    tk::Log::console("(([ERROR] ReviewSheetsManager[updateSheetQuizItemStatus] : the quiz item update failed");
    co_return;
  }
  if (auto index = _indexOf(sheetId)) {
    _sheets[*index] = copy;
    notifyListeners();
    co_await _upsertCache(copy);
  }
}

// Changes the list in memory without a backend or cache call. Listeners are called once however
// many sheets change, and not at all when every sheet was public already.
tk::Future<void> ReviewSheetsManager::markAllSheetsPublic() {
  bool changed = false;
  for (auto& sheet : _sheets) {
    if (sheet.isPublic()) continue;
    sheet = sheet.copyWith(sheet.category(), {.isPublic = true, .updatedAt = sheet.updatedAt()});
    changed = true;
  }
  if (changed) notifyListeners();
  co_return;
}

tk::Future<bool> ReviewSheetsManager::deleteSheet(std::int64_t sheetId) {
  auto self = shared_from_this();
  const auto epoch = _accountEpoch;
  // The backend goes first: if it refuses, the list, the versions and the cache are left as they
  // were.
  if (!co_await _repository.deleteReviewSheet(sheetId)) co_return false;
  if (!_isAccountCurrent(epoch)) co_return true;
  _selectedSheetId.reset();
  std::erase_if(_sheets, [&](const ReviewSheet& s) { return s.id() == sheetId; });
  _sheetVersions.erase(sheetId);
  _appendedAt.erase(sheetId);
  // Each deletion takes the next list sequence number, so it can be placed before or after other
  // numbered list steps.
  _deletedAt[sheetId] = ++_listSeq;
  notifyListeners();
  if (!_deletedSheetIds.isClosed()) _deletedSheetIds.add(sheetId);
  auto userId = _currentUserId();
  if (userId && _deps.cache) {
    co_await _deps.cache->removeSheetFromCache(*userId, sheetId);
    // Checked again because the account may change while the cache entry is removed; _sheets would
    // then hold another user's sheets and be saved under this user's id.
    if (_isAccountCurrent(epoch)) co_await _deps.cache->saveSheetsForUser(*userId, _sheets);
  }
  co_return true;
}

// Images -----------------------------------------------------------------

tk::Future<std::vector<std::string>> ReviewSheetsManager::getSignedUrls(std::vector<std::string> paths) {
  auto self = shared_from_this();
  auto bucket = _deps.client->storage().from(std::string(bucketName(ApiStorageBucket::reviewSheets)));
  std::vector<std::string> urls;
  urls.reserve(paths.size());
  for (const auto& path : paths) {
    try {
      urls.push_back(co_await bucket.createSignedUrl(_objectName(path, "review-sheets/"), kSignedUrlSeconds));
    } catch (const std::exception& e) {
      tk::Log::debug("[ReviewSheetsManager] signing {} failed: {}", path, e.what());
      // The empty entry keeps results lined up with `paths`: if the second of three fails, the
      // answer still has three entries and the third belongs to the third path.
      urls.emplace_back();
    }
  }
  co_return urls;
}

tk::Future<std::optional<std::string>> ReviewSheetsManager::uploadSheetContentImage(std::filesystem::path file) {
  auto self = shared_from_this();
  auto key = co_await _scanRepository.uploadFile(std::move(file), ApiStorageBucket::reviewSheets,
                                                 ApiStorageBucketFolder::img, ApiStorageFileExtension::jpeg);
  if (!key) co_return std::nullopt;
  // Callers store the path without the bucket name; _objectName accepts it in that form.
  co_return withoutFirst(*key, "review-sheets/");
}

tk::Future<bool> ReviewSheetsManager::addUserImages(ReviewSheet sheet, std::vector<std::filesystem::path> files) {
  auto self = shared_from_this();
  std::vector<std::string> added;
  for (auto& file : files) {
    if (auto path = co_await uploadSheetContentImage(std::move(file))) added.push_back(std::move(*path));
  }
  // A partial success counts: with three files and one failed upload, two paths are appended and
  // saved. The answer is false when no file made it or the row could not be written.
  if (added.empty()) co_return false;
  auto paths = sheet.userImagePaths();
  paths.insert(paths.end(), added.begin(), added.end());
  co_return co_await updateSheet({"user_image_paths"}, sheet.copyWith(sheet.category(), {.userImagePaths = paths}));
}

tk::Future<bool> ReviewSheetsManager::removeUserImage(ReviewSheet sheet, std::string path) {
  auto self = shared_from_this();
  auto paths = sheet.userImagePaths();
  std::erase(paths, path);
  // The row is updated before the file is removed, so a failed write leaves the sheet with an
  // image that still exists.
  if (!co_await updateSheet({"user_image_paths"}, sheet.copyWith(sheet.category(), {.userImagePaths = paths}))) {
    co_return false;
  }
  co_await _scanRepository.removeFile(ApiStorageBucket::reviewSheets, _objectName(path, "review-sheets/"));
  co_return true;
}

// Audio ------------------------------------------------------------------

tk::Future<void> ReviewSheetsManager::loadAudioUrl(std::optional<std::string> path, PodcastOrigin origin, bool force) {
  auto self = shared_from_this();
  // No path means no audio for this origin. Dropping the request entry also makes an answer still
  // on its way fail the check after the wait.
  if (!path || path->empty()) {
    _requestedAudioPaths.erase(origin);
    _audioUrls.erase(origin);
    _audioLoadFailures.erase(origin);
    _audioRequests.erase(origin);
    notifyListeners();
    co_return;
  }
  auto requested = _requestedAudioPaths.find(origin);
  // The same path is not signed again, whether its request is running, done or failed; a retry
  // after a failure needs `force`.
  if (!force && requested != _requestedAudioPaths.end() && requested->second == *path) co_return;
  const auto request = ++_audioSeq;
  _audioRequests[origin] = request;
  _requestedAudioPaths[origin] = *path;
  // The old URL goes before listeners are told, so they do not play the previous recording under
  // the new path.
  _audioUrls.erase(origin);
  _audioLoadFailures.erase(origin);
  notifyListeners();

  std::optional<std::string> url;
  std::optional<AudioLoadFailure> failure;
  try {
    auto bucket = _deps.client->storage().from(std::string(bucketName(ApiStorageBucket::sheetPodcasts)));
    url = co_await bucket.createSignedUrl(_objectName(*path, "sheet-podcasts/"), kSignedUrlSeconds);
  } catch (const platform::supabase::StorageException& e) {
    // The `||` is evaluated before the `?:`, so either sign of an absent object gives `missing`;
    // other storage errors count as transient.
    failure = e.statusCode() == "404" || e.error() == "not_found" ? AudioLoadFailure::missing
                                                                   : AudioLoadFailure::transient;
  } catch (const std::exception&) {
    failure = AudioLoadFailure::transient;
  }
  // Only the answer to the latest request of this origin counts.
  auto latest = _audioRequests.find(origin);
  // If request 4 is followed by request 5 for the same origin, the answer to 4 finds 5 here and is
  // dropped. A cleared origin has no entry and drops it too.
  if (latest == _audioRequests.end() || latest->second != request) co_return;
  if (url) _audioUrls[origin] = std::move(*url);
  if (failure) _audioLoadFailures[origin] = *failure;
  notifyListeners();
}

// An empty string covers an unrequested, a pending and a failed URL; audioLoadFailureFor tells the
// failed one apart.
std::string ReviewSheetsManager::audioUrlFor(PodcastOrigin origin) const {
  auto it = _audioUrls.find(origin);
  return it == _audioUrls.end() ? std::string() : it->second;
}

std::optional<AudioLoadFailure> ReviewSheetsManager::audioLoadFailureFor(PodcastOrigin origin) const {
  auto it = _audioLoadFailures.find(origin);
  if (it == _audioLoadFailures.end()) return std::nullopt;
  return it->second;
}

void ReviewSheetsManager::clearAudio(PodcastOrigin origin) {
  // Forgetting the requested path lets the same recording be loaded again without `force`.
  _requestedAudioPaths.erase(origin);
  _audioUrls.erase(origin);
  _audioLoadFailures.erase(origin);
  _audioRequests.erase(origin);
  notifyListeners();
}

tk::Future<std::optional<std::string>> ReviewSheetsManager::updateSheetVoiceRecording(ReviewSheet sheet,
                                                                                      std::filesystem::path file) {
  auto self = shared_from_this();
  // The id becomes part of the object's path, so a sheet without a positive id is turned away
  // before the upload.
  if (sheet.id() <= 0) co_return std::nullopt;
  const auto previous = sheet.voiceRecorderPath();
  auto key = co_await _scanRepository.uploadFileAtPath(std::move(file), ApiStorageBucket::sheetPodcasts,
                                                       newVoiceRecordingPath(sheet.id()));
  if (!key) co_return std::nullopt;
  auto path = withoutFirst(*key, "sheet-podcasts/");
  if (!co_await updateSheet({"voice_recorder_path"}, sheet.copyWith(sheet.category(), {.voiceRecorderPath = path}))) {
    // The row still names the previous recording: show that one again and
    // drop the upload nothing points at.
    if (auto index = _indexOf(sheet.id()); index && _sheets[*index].voiceRecorderPath() == path) {
      _sheets[*index] = sheet.mergeLastOpenedAtFrom(&_sheets[*index]);
      _touchSheet(sheet.id());
      notifyListeners();
    }
    co_await _scanRepository.removeFile(ApiStorageBucket::sheetPodcasts, path);
    co_return std::nullopt;
  }
  // The old object is removed once the row names the new one, unless the sheet's podcast uses the
  // same path and would lose its audio.
  if (previous && !previous->empty() && *previous != path && previous != sheet.podcastPath()) {
    co_await _scanRepository.removeFile(ApiStorageBucket::sheetPodcasts, _objectName(*previous, "sheet-podcasts/"));
  }
  co_return path;
}

tk::Future<bool> ReviewSheetsManager::deleteVoiceRecording() {
  auto self = shared_from_this();
  try {
    const auto epoch = _accountEpoch;
    if (!_selectedSheetId) co_return false;
    const auto sheetId = *_selectedSheetId;
    const auto* held = _find(sheetId);
    if (held == nullptr) co_return false;
    // `held` is read before the wait; afterwards the sheet is looked up again, since the list may
    // have moved or lost it.
    auto updated = co_await _repository.deleteVoiceRecording(held->voiceRecorderPath().value_or(""), sheetId);
    if (!updated || !_isAccountCurrent(epoch)) co_return false;
    auto index = _indexOf(sheetId);
    if (!index) co_return false;
    _sheets[*index] = updated->mergeLastOpenedAtFrom(&_sheets[*index]);
    _touchSheet(sheetId);
    // Its notification also announces the sheet replaced above, so no separate call is needed.
    clearAudio(PodcastOrigin::voiceRecording);
    co_await _upsertCache(_sheets[*index]);
    co_return true;
  } catch (const std::exception& e) {
    tk::Log::console("(([ERROR] ReviewSheetsManager[deleteVoiceRecording] : {}", e.what());
    co_return false;
  }
}

tk::Future<void> ReviewSheetsManager::generateMemoCards(std::int64_t sheetId) {
  auto self = shared_from_this();
  co_await _repository.generateMemoCards(sheetId);
}

}  // namespace quorvel

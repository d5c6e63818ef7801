/*
 * Creates review sheets and adds them to the manager's list, either directly, through a scheduled
 * creation with a placeholder, or from an existing sheet. On the scheduled path,
 * scheduleSheetCreation stores the request, completePendingSheetCreation uploads its files and
 * hands over to createSheet, and the caller then finalizes or cancels. Methods that add to the
 * list note the account epoch before their first suspension and compare it afterwards, so a result
 * that arrives after a sign-out is not added. A separate two-step flag carries the wish to assign
 * a folder from before the creation until takeAssignFolderAfterCreation consumes it.
 */
#include <exception>

#include "app/lib/domains/shared/managers/analytics_manager.hpp"
#include "app/lib/domains/shared/managers/review_sheets_manager.hpp"
#include "app/lib/domains/shared/managers/scan_manager.hpp"
#include "app/lib/domains/shared/services/offline_launch_cache.hpp"
#include "toolkit/async/spawn.hpp"

namespace quorvel {

// Second step of the folder request: markAssignFolderAfterCreation(true) only prepares it, and
// this makes it visible to takeAssignFolderAfterCreation. Clearing the prepared flag makes a
// repeat call harmless, as when scheduling has promoted the request and createSheet calls this
// again.
void ReviewSheetsManager::_promoteFolderRequest() {
  if (!_assignFolderAfterCreationPrepared) return;
  _shouldAssignFolderAfterCreation = true;
  _assignFolderAfterCreationPrepared = false;
}

tk::Future<std::optional<ReviewSheet>> ReviewSheetsManager::createSheet(std::int64_t folderId, std::string name,
                                                                        SheetSize size, NewSheetOptions options) {
  // Keeps the manager alive while the coroutine is suspended, even if its other owners let go.
  auto self = shared_from_this();
  const auto epoch = _accountEpoch;
  std::optional<Language> language = options.language;
  if (!language && _deps.appManager) language = _deps.appManager->targetLanguage();
  const std::string languageCode(code(language.value_or(Language::en)));
  // Fixed before the insert suspends, so the row and the event below carry the same source even if
  // updateCurrentSource is called meanwhile.
  const auto source = options.source.value_or(_currentSource);

  // The path lists are copied rather than moved because their sizes are read again for the event
  // after the insert.
  ReviewSheetRepository::NewSheet row{
      .folderId = folderId,
      .name = std::move(name),
      .source = source,
      .creationConfig = ReviewSheetCreationConfig(languageCode, size),
      .targetLang = languageCode,
      .imgSourcePaths = options.imgSourcePath,
      .fileSourcePaths = options.fileSourcePath,
      .chapterIaSource = options.chapterIaSource,
      .schoolStudyLevel = options.schoolStudyLevel,
      .schoolClass = options.schoolClass,
      .coachConversationId = options.coachConversationId,
  };
  auto sheet = co_await _repository.createReviewSheet(std::move(row));

  // The caller's properties go in first, so the four keys set below win over entries of the same
  // name. Anything but a JSON object is replaced by an empty one.
  Json properties = options.eventProperties.is_object() ? options.eventProperties : Json::object();
  properties["source"] = std::string(eventName(source));
  properties["imgsNumber"] = options.imgSourcePath.size();
  properties["targetLang"] = languageCode;
  properties["pdfsNumber"] = options.fileSourcePath.size();
  AnalyticsManager::instance().logEvent("sheet_created", std::move(properties));

  if (!sheet) co_return std::nullopt;
  // Inserted for an account that has signed out meanwhile: not this list's.
  if (!_isAccountCurrent(epoch)) co_return std::nullopt;

  _promoteFolderRequest();
  if (_deps.preferences) {
    // A missing counter reads as 0, so the first creation stores 1.
    const auto count = _deps.preferences->getInt(kSheetsCreatedCountKey).value_or(0);
    _deps.preferences->setInt(kSheetsCreatedCountKey, count + 1);
  }
  _append(*sheet);
  // Runs unawaited, so reminders don't delay the result. The size is read after the append and so
  // includes the new sheet.
  if (_deps.launchSheetsReminders) tk::spawn(_deps.launchSheetsReminders->call(_sheets.size()));
  notifyListeners();
  co_return sheet;
}

void ReviewSheetsManager::scheduleSheetCreation(PendingSheetCreation creation, std::string name) {
  _promoteFolderRequest();
  // Read before the move below, since the placeholder needs it too.
  const auto folderId = creation.folderId;
  _pendingSheetCreation = std::move(creation);
  _pendingCreationSheet = ReviewSheet::pendingCreation(folderId, std::move(name), code(_currentSource));
  _selectedSheetId.reset();
  notifyListeners();
}

void ReviewSheetsManager::navigateToSheetForPendingCreation(const ViewContext& context) {
  if (!context.mounted() || !_deps.navigator) return;
  _deps.navigator->replace(kSheetLocation);
}

tk::Future<std::optional<ReviewSheet>> ReviewSheetsManager::completePendingSheetCreation(
    std::shared_ptr<ScanManager> scanManager, std::string name) {
  auto self = shared_from_this();
  if (!_pendingSheetCreation || _isCompletingPendingCreation) co_return std::nullopt;
  // Only the ai kind uploads nothing and can do without a scan manager.
  if (_pendingSheetCreation->kind != PendingSheetCreationKind::ai && !scanManager) co_return std::nullopt;
  // Set before the first suspension, so a second call during the upload or the insert returns
  // nothing instead of creating a duplicate.
  _isCompletingPendingCreation = true;
  const auto epoch = _accountEpoch;
  // A copy, because the member can be reset while the uploads are suspended.
  const auto creation = *_pendingSheetCreation;
  // The guard goes however this ends, unless a sign-out already reset it.
  struct Guard {
    // A raw pointer is enough: the guard is declared after `self`, so it is destroyed first, while
    // the manager still lives.
    ReviewSheetsManager* manager;
    std::uint64_t epoch;
    ~Guard() {
      if (manager->_isAccountCurrent(epoch)) manager->_isCompletingPendingCreation = false;
    }
  } guard{this, epoch};

  std::vector<std::string> imgPaths;
  std::vector<std::string> filePaths;
  switch (creation.kind) {
    case PendingSheetCreationKind::doc:
      filePaths = co_await scanManager->uploadFiles(creation.files);
      if (filePaths.empty()) co_return std::nullopt;
      break;
    case PendingSheetCreationKind::scan:
      imgPaths = co_await scanManager->uploadImages(ApiStorageBucket::reviewSheets);
      if (imgPaths.empty()) co_return std::nullopt;
      break;
    case PendingSheetCreationKind::ai:
      break;
  }
  // Signed out while uploading: the creation belonged to the previous account.
  if (!_isAccountCurrent(epoch)) co_return std::nullopt;
  // Awaited here rather than returned as a future, so the guard holds until the insert has ended.
  // Source and language are left out, so createSheet fills in its defaults.
  co_return co_await createSheet(creation.folderId, std::move(name), creation.size,
                                 {.chapterIaSource = creation.chapterIaSource,
                                  .fileSourcePath = std::move(filePaths),
                                  .imgSourcePath = std::move(imgPaths),
                                  .schoolClass = creation.schoolClass,
                                  .schoolStudyLevel = creation.schoolStudyLevel});
}

void ReviewSheetsManager::finalizePendingSheetCreation(const ReviewSheet& sheet) {
  // The placeholder goes before the selection, because selectedSheet() prefers it to the selected
  // sheet.
  _pendingSheetCreation.reset();
  _pendingCreationSheet.reset();
  selectSheet(sheet.id());
}

void ReviewSheetsManager::cancelPendingSheetCreation() {
  _pendingSheetCreation.reset();
  _pendingCreationSheet.reset();
  _isCompletingPendingCreation = false;
  // Withdraws the folder request at both steps, so it can't carry over to the next creation.
  _shouldAssignFolderAfterCreation = false;
  _assignFolderAfterCreationPrepared = false;
  notifyListeners();
}

void ReviewSheetsManager::redirectToSheetAfterCreation(const ViewContext& context,
                                                       const std::optional<ReviewSheet>& sheet) {
  if (!context.mounted()) return;
  if (!sheet) {
    if (_deps.banners) _deps.banners->showError(context, kCreationErrorText);
    return;
  }
  selectSheet(sheet->id());
  if (_deps.navigator) _deps.navigator->replace(kSheetLocation);
}

void ReviewSheetsManager::markAssignFolderAfterCreation(bool value) {
  _assignFolderAfterCreationPrepared = value;
  // False also withdraws a request already promoted, while true leaves the promoted flag as it is.
  if (!value) _shouldAssignFolderAfterCreation = false;
}

bool ReviewSheetsManager::takeAssignFolderAfterCreation() {
  // Reads and clears at once: after one promotion the first call gives true and the next false.
  return std::exchange(_shouldAssignFolderAfterCreation, false);
}

void ReviewSheetsManager::requestStatusSheetOnReturn(std::int64_t sheetId) {
  _pendingStatusSheetId = sheetId;
  notifyListeners();
}

tk::Future<std::optional<ReviewSheet>> ReviewSheetsManager::createSheetFromOther(std::int64_t folderId,
                                                                                 std::int64_t sheetId) {
  auto self = shared_from_this();
  const auto epoch = _accountEpoch;
  auto copy = co_await _repository.createReviewSheetFromOther(folderId, sheetId);
  if (!copy || !_isAccountCurrent(epoch)) co_return std::nullopt;
  _append(*copy);
  notifyListeners();
  co_return copy;
}

tk::Future<std::optional<ReviewSheet>> ReviewSheetsManager::addClonedSheetById(std::int64_t sheetId) {
  auto self = shared_from_this();
  const auto epoch = _accountEpoch;
  auto sheet = co_await _repository.getReviewSheetById(sheetId);
  if (!sheet || !_isAccountCurrent(epoch)) co_return std::nullopt;
  co_await _upsertCache(*sheet);
  // Checked again because the cache write suspends too, and a sign-out may have come during it.
  if (!_isAccountCurrent(epoch)) co_return std::nullopt;
  // Looked up after the awaits, since the sheet may have joined the list meanwhile. A sheet
  // already listed is neither appended twice nor replaced, though the copy just read is still
  // returned.
  if (!_indexOf(sheetId)) {
    _append(*sheet);
    if (_deps.launchSheetsReminders) tk::spawn(_deps.launchSheetsReminders->call(_sheets.size()));
  }
  notifyListeners();
  co_return sheet;
}

tk::Future<bool> ReviewSheetsManager::importPredefinedSheets() {
  auto self = shared_from_this();
  // The ids are gathered before the request starts, so later changes to the selected subjects
  // don't affect it. The sheet list is not touched here.
  std::vector<std::int64_t> ids;
  ids.reserve(_selectedSubjects.size());
  for (const auto& subject : _selectedSubjects) ids.push_back(subject.id());
  co_return co_await _repository.importPredefinedSheets(std::move(ids));
}

tk::Future<std::optional<ReviewSheetShareInfos>> ReviewSheetsManager::getSheetShareInfos(std::int64_t sheetId) {
  auto self = shared_from_this();
  co_return co_await _repository.getSheetShareInfos(sheetId);
}

}  // namespace quorvel

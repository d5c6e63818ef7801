#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/main/modules/sheets/domain/usecases/update_review_sheet.hpp"
#include "app/lib/domains/shared/contracts/app_navigator.hpp"
#include "app/lib/domains/shared/contracts/banner_presenter.hpp"
#include "app/lib/domains/shared/contracts/launch_sheets_reminders.hpp"
#include "app/lib/domains/shared/contracts/target_language_provider.hpp"
#include "app/lib/domains/shared/contracts/view_context.hpp"
#include "app/lib/domains/shared/managers/relaunch/generation_relauncher.hpp"
#include "app/lib/domains/shared/managers/relaunch/relaunch_outcome.hpp"
#include "app/lib/domains/shared/managers/relaunch/relaunch_target.hpp"
#include "app/lib/domains/shared/enums/quiz_item_learning_status.hpp"
#include "app/lib/domains/shared/enums/review_sheet_source.hpp"
#include "app/lib/domains/shared/enums/sheet_size.hpp"
#include "app/lib/domains/shared/models/pending_sheet_creation.hpp"
#include "app/lib/domains/shared/models/podcast.hpp"
#include "app/lib/domains/shared/models/review_sheet.hpp"
#include "app/lib/domains/shared/models/review_sheet_pack.hpp"
#include "app/lib/domains/shared/models/review_sheet_share_infos.hpp"
#include "app/lib/domains/shared/models/sheet_quiz_historic.hpp"
#include "app/lib/domains/shared/models/subject.hpp"
#include "app/lib/domains/shared/models/user_profile.hpp"
#include "app/lib/domains/shared/network/failures/failure.hpp"
#include "app/lib/domains/shared/network/repositories/courses/review_sheet_repository.hpp"
#include "app/lib/domains/shared/network/repositories/scan/scan_repository.hpp"
#include "platform/supabase/supabase_client.hpp"
#include "toolkit/async/change_notifier.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/async/stream_controller.hpp"
#include "toolkit/base/preferences_store.hpp"

namespace quorvel {

class OfflineLaunchCache;
class PodcastManager;
class ScanManager;

// The optional values of a new sheet; absent language and source take the
// app's target language (else English) and the manager's current source.
struct NewSheetOptions {
  std::optional<std::string> chapterIaSource;
  std::optional<std::string> coachConversationId;
  Json eventProperties = Json::object();
  std::vector<std::string> fileSourcePath;
  std::vector<std::string> imgSourcePath;
  std::optional<Language> language;
  std::optional<std::string> schoolClass;
  std::optional<std::string> schoolStudyLevel;
  std::optional<ReviewSheetSource> source;
};

// The signed-in user's sheets and what the sheet screens share about them:
// the loaded list, the selection, the packs of the user's class and the
// subjects picked for import, the sheet being created, the signed audio
// addresses and the answers of the running quiz session. Listeners are told
// synchronously after each change.
//
// Changes go to the list first and then to the backend; a failed column write
// puts the previous copy back unless a newer change of the sheet came since
// (writes of the opening time excepted: it is kept offline too). Everything that belongs to one account (sheets, packs,
// selection, pending creation, audio addresses) goes when the session signs
// out, and answers to requests started before that are dropped, so nothing of
// one account lands under another. Of two overlapping requests for the same
// thing, an answer to the older one never overwrites the newer one's.
class ReviewSheetsManager final : public tk::ChangeNotifier,
                                  public std::enable_shared_from_this<ReviewSheetsManager> {
 public:
  struct Dependencies {
    std::shared_ptr<platform::supabase::SupabaseClient> client;
    std::shared_ptr<UpdateReviewSheet> updateReviewSheet;
    std::shared_ptr<LaunchSheetsReminders> launchSheetsReminders;
    std::shared_ptr<TargetLanguageProvider> appManager;
    std::shared_ptr<OfflineLaunchCache> cache;
    // Holds "sheetsCreatedCount".
    std::shared_ptr<tk::PreferencesStore> preferences;
    std::shared_ptr<AppNavigator> navigator;
    std::shared_ptr<BannerPresenter> banners;
    // Created over `client` when not given.
    std::shared_ptr<GenerationRelauncher> relauncher;
  };

  static constexpr const char* kSheetsCreatedCountKey = "sheetsCreatedCount";
  static constexpr const char* kUncategorized = "Fiches non-classées";
  static constexpr const char* kSheetLocation = "/sheets/sheet";
  static constexpr const char* kCreationErrorText = "Erreur lors de la création... Réessaye ou contacte-nous !";

  // Subscribes to the auth-state stream: a sign-out, or a session of another
  // user, clears the account's state.
  static std::shared_ptr<ReviewSheetsManager> create(Dependencies dependencies);
  explicit ReviewSheetsManager(Dependencies dependencies);
  ~ReviewSheetsManager() override;

  // Cancels the auth subscription and closes `deletedSheetIds`.
  void dispose() override;

  // Loading --------------------------------------------------------------

  // The user's sheets from the backend, the offline cache standing in when the
  // request fails (or answers empty and `allowEmptyRestoreFromCache`).
  tk::Future<void> fetchSheets(bool allowEmptyRestoreFromCache = false);
  tk::Future<void> fetchPacks(std::optional<UserProfile> profile);
  // The row read again and put in place; the sheet as read, or nothing.
  tk::Future<std::optional<ReviewSheet>> getSheetByIdAndReplace(std::int64_t sheetId);
  // A realtime patch of a loaded sheet (no cache write); ignored when not loaded.
  void applySheetFromRealtime(const ReviewSheet& sheet);
  // Sheets, packs, selection, pending creation and audio addresses go.
  void clearForAccountSwitch();

  // Selection and queries -------------------------------------------------

  void selectSheet(std::int64_t sheetId);
  // The creation placeholder while one is pending, else the selected sheet,
  // else a blank sheet with id 0.
  [[nodiscard]] ReviewSheet selectedSheet() const;
  [[nodiscard]] std::optional<std::int64_t> selectedSheetId() const { return _selectedSheetId; }
  [[nodiscard]] const std::vector<ReviewSheet>& sheets() const { return _sheets; }
  [[nodiscard]] const std::vector<ReviewSheetPack>& packs() const { return _packs; }
  [[nodiscard]] const std::vector<Subject>& selectedSubjects() const { return _selectedSubjects; }
  [[nodiscard]] ReviewSheetSource currentSource() const { return _currentSource; }
  [[nodiscard]] std::int64_t creatingSheetFolderId() const { return _creatingSheetFolderId; }
  [[nodiscard]] const std::optional<PendingSheetCreation>& pendingSheetCreation() const { return _pendingSheetCreation; }
  [[nodiscard]] std::optional<std::int64_t> pendingStatusSheetId() const { return _pendingStatusSheetId; }
  // Ids of sheets deleted through deleteSheet; a new stream at each read.
  [[nodiscard]] tk::Stream<std::int64_t> deletedSheetIds() const { return _deletedSheetIds.stream(); }

  // Sorted by category order (missing = 0), then newest `createdAt` first.
  [[nodiscard]] static std::vector<ReviewSheet> categorySheets(const std::vector<ReviewSheet>& sheets,
                                                               const std::string& category);
  [[nodiscard]] std::vector<ReviewSheet> folderSheets(std::int64_t folderId) const;
  // The same, in list order.
  [[nodiscard]] std::vector<ReviewSheet> getFolderSheets(std::int64_t folderId) const;
  [[nodiscard]] std::vector<std::string> folderSheetsCategories(std::int64_t folderId) const;
  [[nodiscard]] std::optional<ReviewSheetPack> currentPack() const;
  [[nodiscard]] int generalProgressionPercent() const;

  void updateCurrentSource(ReviewSheetSource source);
  void updateCreatingSheetFolder(std::int64_t folderId);
  void updateImportingSubjects(const std::vector<Subject>& subjects);
  void removeImportingSubject(std::int64_t subjectId);

  // Quiz session answers (memory only).
  void addSheetOpenQuestionCard(SheetOpenQuestionsCardHistoric card);
  [[nodiscard]] std::size_t getSheetOpenQuestionsGoodAnswers() const;
  [[nodiscard]] std::size_t getSheetQCMGoodAnswers() const;
  void resetSheetOpenQuestionsHistoric();
  void resetSheetQCMHistoric();
  SheetQCMHistoric& sheetQCMHistoric() { return _sheetQCMHistoric; }
  SheetOpenQuestionsHistoric& sheetOpenQuestionsHistoric() { return _sheetOpenQuestionsHistoric; }

  // Creation --------------------------------------------------------------

  // Inserts the row and appends the sheet; nothing when the insert failed.
  tk::Future<std::optional<ReviewSheet>> createSheet(std::int64_t folderId, std::string name, SheetSize size,
                                                     NewSheetOptions options = {});
  void scheduleSheetCreation(PendingSheetCreation creation, std::string name);
  void navigateToSheetForPendingCreation(const ViewContext& context);
  // Uploads, then inserts; nothing when there is no pending creation, one is
  // already completing, an upload failed or the insert failed. The pending
  // creation stays for the caller to finalize or cancel.
  tk::Future<std::optional<ReviewSheet>> completePendingSheetCreation(std::shared_ptr<ScanManager> scanManager,
                                                                      std::string name);
  void finalizePendingSheetCreation(const ReviewSheet& sheet);
  void cancelPendingSheetCreation();
  // Selects the created sheet and shows it, or shows the creation error.
  void redirectToSheetAfterCreation(const ViewContext& context, const std::optional<ReviewSheet>& sheet);
  void markAssignFolderAfterCreation(bool value);
  [[nodiscard]] bool takeAssignFolderAfterCreation();
  void requestStatusSheetOnReturn(std::int64_t sheetId);
  void clearPendingStatusSheetPresentation() { _pendingStatusSheetId.reset(); }
  tk::Future<std::optional<ReviewSheet>> createSheetFromOther(std::int64_t folderId, std::int64_t sheetId);
  tk::Future<std::optional<ReviewSheet>> addClonedSheetById(std::int64_t sheetId);
  tk::Future<bool> importPredefinedSheets();
  tk::Future<std::optional<ReviewSheetShareInfos>> getSheetShareInfos(std::int64_t sheetId);

  // Updates, deletion, storage ------------------------------------------

  // Puts `sheet` in place at once, then writes `columns` of its row; when the
  // write fails and the list still holds `sheet`, the previous copy returns.
  tk::Future<bool> updateSheet(std::vector<std::string> columns, ReviewSheet sheet);
  using SheetAction = std::function<tk::Future<FailureOr<ReviewSheet>>()>;
  tk::Future<bool> performActionAndUpdateSheet(SheetAction action);
  tk::Future<void> updateSheetQuizItemStatus(QuizItemLearningStatus status, std::string itemId, std::int64_t sheetId);
  tk::Future<void> markAllSheetsPublic();
  tk::Future<bool> deleteSheet(std::int64_t sheetId);

  // Signed addresses (one hour) in "review-sheets"; "" where one failed.
  tk::Future<std::vector<std::string>> getSignedUrls(std::vector<std::string> paths);
  tk::Future<std::optional<std::string>> uploadSheetContentImage(std::filesystem::path file);
  tk::Future<bool> addUserImages(ReviewSheet sheet, std::vector<std::filesystem::path> files);
  // Writes the row first; the object goes only once no row points at it.
  tk::Future<bool> removeUserImage(ReviewSheet sheet, std::string path);

  // Audio ("sheet-podcasts") ----------------------------------------------

  tk::Future<void> loadAudioUrl(std::optional<std::string> path, PodcastOrigin origin, bool force = false);
  [[nodiscard]] std::string audioUrlFor(PodcastOrigin origin) const;
  [[nodiscard]] std::optional<AudioLoadFailure> audioLoadFailureFor(PodcastOrigin origin) const;
  void clearAudio(PodcastOrigin origin);
  // Uploads the recording under a new object path, points the row at it, then
  // removes the previous recording. The new path, or nothing when the upload
  // or the row write failed (the previous recording is then untouched).
  tk::Future<std::optional<std::string>> updateSheetVoiceRecording(ReviewSheet sheet, std::filesystem::path file);
  tk::Future<bool> deleteVoiceRecording();

  tk::Future<void> generateMemoCards(std::int64_t sheetId);

  // Relaunch ---------------------------------------------------------------

  // Relaunches a stalled or failed generation of a loaded sheet, marking it
  // in progress here (the podcast in `podcastManager`) until the backend
  // refuses. Ignored for a sheet not loaded, and for a podcast without a
  // podcast manager.
  tk::Future<RelaunchOutcome> relaunchGeneration(std::int64_t sheetId, RelaunchTarget target, ListenSheetStatus listen,
                                                 std::shared_ptr<PodcastManager> podcastManager);
  [[nodiscard]] const GenerationRelauncher& relauncher() const { return *_deps.relauncher; }

 private:
  [[nodiscard]] std::optional<std::string> _currentUserId() const;
  [[nodiscard]] std::optional<std::size_t> _indexOf(std::int64_t sheetId) const;
  [[nodiscard]] const ReviewSheet* _find(std::int64_t sheetId) const;
  void _promoteFolderRequest();
  // Marks a newer local state of the sheet: re-reads started before it are stale.
  std::uint64_t _touchSheet(std::int64_t sheetId);
  [[nodiscard]] bool _isAccountCurrent(std::uint64_t epoch) const { return epoch == _accountEpoch; }
  tk::Future<std::vector<ReviewSheet>> _restoreFromCache(std::string userId);
  void _append(ReviewSheet sheet);
  // `loaded` without the sheets deleted since `listMark`, followed by the
  // sheets appended since then that it lacks.
  [[nodiscard]] std::vector<ReviewSheet> _withListChangesSince(std::uint64_t listMark,
                                                               std::vector<ReviewSheet> loaded) const;
  tk::Future<void> _upsertCache(ReviewSheet sheet);
  static std::string _objectName(std::string_view path, std::string_view bucketPrefix);
  // The in-memory "in progress" of a relaunched generation, and its undo.
  UndoMark _markInProgress(const TrackedGeneration& generation);

  Dependencies _deps;
  ReviewSheetRepository _repository;
  ScanRepository _scanRepository;
  std::optional<tk::StreamSubscription<platform::supabase::AuthState>> _authSubscription;
  tk::StreamController<std::int64_t> _deletedSheetIds = tk::StreamController<std::int64_t>::broadcast();

  std::vector<ReviewSheet> _sheets;
  std::vector<ReviewSheetPack> _packs;
  std::vector<Subject> _selectedSubjects;
  std::optional<std::int64_t> _selectedSheetId;
  std::optional<std::int64_t> _pendingStatusSheetId;
  std::optional<PendingSheetCreation> _pendingSheetCreation;
  std::optional<ReviewSheet> _pendingCreationSheet;
  bool _isCompletingPendingCreation = false;
  std::map<PodcastOrigin, std::string> _audioUrls;
  std::map<PodcastOrigin, AudioLoadFailure> _audioLoadFailures;
  std::map<PodcastOrigin, std::string> _requestedAudioPaths;
  ReviewSheetSource _currentSource = ReviewSheetSource::fromAi;
  std::int64_t _creatingSheetFolderId = 0;
  bool _shouldAssignFolderAfterCreation = false;
  bool _assignFolderAfterCreationPrepared = false;
  SheetQCMHistoric _sheetQCMHistoric;
  SheetOpenQuestionsHistoric _sheetOpenQuestionsHistoric;

  // The account whose state this is (the session's user when last told).
  std::optional<std::string> _accountUserId;
  // Request ordering: bumped by every sign-out, every fetch, every audio
  // request and every local change of a sheet; an answer whose number is no
  // longer the latest is dropped.
  std::uint64_t _accountEpoch = 0;
  std::uint64_t _fetchSeq = 0;
  std::uint64_t _sheetSeq = 0;
  std::map<std::int64_t, std::uint64_t> _sheetVersions;
  std::uint64_t _audioSeq = 0;
  // Sheets appended by creations and removed by deletions, by change number:
  // a fetch that was already on its way keeps both changes.
  std::uint64_t _listSeq = 0;
  std::map<std::int64_t, std::uint64_t> _appendedAt;
  std::map<std::int64_t, std::uint64_t> _deletedAt;
  std::map<PodcastOrigin, std::uint64_t> _audioRequests;
};

}  // namespace quorvel

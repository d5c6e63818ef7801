/*
 * Relaunches one generation of a sheet and supplies the means to show it as in progress.
 * relaunchGeneration finds the sheet and its podcast, then hands the relauncher a callback that
 * makes the mark: a podcast is marked by its own manager, anything else by _markInProgress in the
 * sheet list. A mark comes with an undo function, which looks the sheet up afresh and restores the
 * earlier state if the mark still shows.
 */
#include "app/lib/domains/shared/managers/podcast_manager.hpp"
#include "app/lib/domains/shared/managers/review_sheets_manager.hpp"

namespace quorvel {

namespace {

// Quizzes and podcasts map to nothing because their progress is not part of the sheet status: a
// quiz carries its own creationStatus, and a podcast is marked through the podcast manager.
std::optional<ReviewSheetStatusPart> statusPartOf(GenerationType type) {
  switch (type) {
    case GenerationType::metadata: return ReviewSheetStatusPart::metadata;
    case GenerationType::content: return ReviewSheetStatusPart::content;
    case GenerationType::memoCards: return ReviewSheetStatusPart::memoCards;
    case GenerationType::quiz:
    case GenerationType::podcast: return std::nullopt;
  }
  return std::nullopt;
}

ReviewSheetStatus withPart(const ReviewSheetStatus& status, ReviewSheetStatusPart part, CreationStatus value) {
  switch (part) {
    case ReviewSheetStatusPart::metadata: return status.copyWith({.metadata = value});
    case ReviewSheetStatusPart::content: return status.copyWith({.content = value});
    case ReviewSheetStatusPart::memoCards: return status.copyWith({.memoCards = value});
    case ReviewSheetStatusPart::training: return status.copyWith({.training = value});
  }
  return status;
}

}  // namespace

UndoMark ReviewSheetsManager::_markInProgress(const TrackedGeneration& generation) {
  const auto sheetId = generation.sheetId;
  auto index = _indexOf(sheetId);
  // An unknown sheet still yields a callable undo that does nothing, so the caller need not test
  // for one.
  if (!index) return [] {};
  const auto& held = _sheets[*index];
  std::weak_ptr<ReviewSheetsManager> weak = weak_from_this();

  if (generation.type == GenerationType::quiz) {
    const auto& quizzes = held.quizzes();
    auto quiz = std::find_if(quizzes.begin(), quizzes.end(),
                             [&](const ReviewSheetQuiz& q) { return q.id() == generation.quizId; });
    if (quiz == quizzes.end()) return [] {};
    // Copied by value: the assignment to _sheets[*index] below replaces the sheet that `quiz` and
    // `held` refer into, and the undo needs the quiz as it was.
    const ReviewSheetQuiz before = *quiz;
    auto marked = withQuiz(quizzes, before.copyWith({.creationStatus = CreationStatus::inProgress}));
    _sheets[*index] = held.copyWith(held.category(), {.quizzes = std::move(marked), .updatedAt = held.updatedAt()});
    _touchSheet(sheetId);
    notifyListeners();
    // The undo may run much later, so it keeps the id and a weak pointer, not an index or
    // reference: by then the list may have changed or the manager be gone.
    return [weak, sheetId, before] {
      auto self = weak.lock();
      if (!self) return;
      auto at = self->_indexOf(sheetId);
      if (!at) return;
      auto& sheet = self->_sheets[*at];
      // Only a quiz still showing the mark goes back: a newer state stays.
      const bool stillMarked = std::any_of(sheet.quizzes().begin(), sheet.quizzes().end(), [&](const ReviewSheetQuiz& q) {
        return q.id() == before.id() && q.creationStatus() == CreationStatus::inProgress;
      });
      if (!stillMarked) return;
      sheet = sheet.copyWith(sheet.category(), {.quizzes = withQuiz(sheet.quizzes(), before), .updatedAt = sheet.updatedAt()});
      self->notifyListeners();
    };
  }

  auto part = statusPartOf(generation.type);
  if (!part) return [] {};
  _sheets[*index] = held.copyWith(
      held.category(),
      {.status = withPart(held.status(), *part, CreationStatus::inProgress), .updatedAt = held.updatedAt()});
  // A re-read already on its way describes the sheet before the relaunch.
  _touchSheet(sheetId);
  notifyListeners();
  // The value to restore comes from the tracked generation, not from the sheet's own status field.
  const auto previous = generation.status;
  return [weak, sheetId, part = *part, previous] {
    auto self = weak.lock();
    if (!self) return;
    auto at = self->_indexOf(sheetId);
    if (!at) return;
    auto& sheet = self->_sheets[*at];
    // If a re-read has stored another status since the mark, the part is no longer inProgress, so
    // that newer value stays and listeners are not called.
    if (sheet.status().part(part) != CreationStatus::inProgress) return;
    sheet = sheet.copyWith(sheet.category(),
                           {.status = withPart(sheet.status(), part, previous), .updatedAt = sheet.updatedAt()});
    self->notifyListeners();
  };
}

tk::Future<RelaunchOutcome> ReviewSheetsManager::relaunchGeneration(std::int64_t sheetId, RelaunchTarget target,
                                                                    ListenSheetStatus listen,
                                                                    std::shared_ptr<PodcastManager> podcastManager) {
  auto self = shared_from_this();
  const auto* sheet = _find(sheetId);
  if (sheet == nullptr) co_return RelaunchIgnored{};
  const bool isPodcast = target.kind() == RelaunchTargetKind::podcast;
  if (isPodcast && !podcastManager) co_return RelaunchIgnored{};
  std::optional<Podcast> podcast = podcastManager ? podcastManager->podcastFor(sheetId) : std::nullopt;

  MarkInProgress mark;
  if (isPodcast) {
    mark = [podcastManager, sheetId](const TrackedGeneration&) -> UndoMark {
      return podcastManager->markInProgress(sheetId);
    };
  } else {
    // Weak, so that a stored callback does not keep this manager alive; once it is gone, marking
    // becomes a no-op.
    std::weak_ptr<ReviewSheetsManager> weak = self;
    mark = [weak](const TrackedGeneration& generation) -> UndoMark {
      auto manager = weak.lock();
      if (!manager) return [] {};
      return manager->_markInProgress(generation);
    };
  }
  auto relauncher = _deps.relauncher;
  co_return co_await relauncher->relaunch(std::move(listen), std::move(mark), std::move(podcast), *sheet,
                                          std::move(target));
}

}  // namespace quorvel

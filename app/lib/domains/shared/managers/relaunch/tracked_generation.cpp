/*
 * Picks the generation that a relaunch target stands for on a sheet and judges whether it needs a
 * relaunch. trackedGeneration copies the status, time entry and related facts out of the sheet
 * into a plain value; target() maps that value back to its button, and relaunchState() reads its
 * state at a given time. A sheet target covers two generations: metadata first, then content once
 * metadata is done.
 */
#include "app/lib/domains/shared/managers/relaunch/tracked_generation.hpp"

#include <algorithm>

namespace quorvel {

RelaunchTarget TrackedGeneration::target() const {
  switch (type) {
    case GenerationType::metadata:
    case GenerationType::content:
      return RelaunchTarget::sheet();
    case GenerationType::memoCards:
      return RelaunchTarget::memoCards();
    case GenerationType::podcast:
      return RelaunchTarget::podcast();
    case GenerationType::quiz:
      break;
  }
  return RelaunchTarget::quiz(quizId.value_or(""));
}

RelaunchState TrackedGeneration::relaunchState(const tk::DateTime& now,
                                               const std::optional<std::string>& relaunchStartedAt) const {
  // Qualified because the member of the same name hides the free function.
  auto state = quorvel::relaunchState(status, timeEntry, now, relaunchStartedAt);
  const bool needsRelaunch =
      std::holds_alternative<RelaunchStuck>(state) || std::holds_alternative<RelaunchFailed>(state);
  if (!needsRelaunch || !contentFallback) return state;
  const auto& [contentEntry, contentStatus] = *contentFallback;
  if (contentStatus != CreationStatus::inProgress || !contentEntry) return state;
  auto contentSuspect = contentEntry->suspectAtDate();
  // With metadata failed, now at 10:00 and the content's suspect date at 10:05, the result is in
  // progress until 10:05. At 10:05 itself the comparison fails and the failed state shows again,
  // as it does when the content has no suspect date.
  if (contentSuspect && *contentSuspect > now) return RelaunchInProgress{contentSuspect};
  return state;
}

std::optional<TrackedGeneration> trackedGeneration(const ReviewSheet& sheet, const RelaunchTarget& target,
                                                   const std::optional<Podcast>& podcast) {
  const auto& status = sheet.status();
  const auto& times = sheet.statusGenerationTimes();
  TrackedGeneration generation;
  generation.sheetId = sheet.id();
  switch (target.kind()) {
    case RelaunchTargetKind::sheet:
      // Any metadata status but done keeps the target on metadata, even when the content is
      // already running; relaunchState needs the content's entry for that overlap.
      if (status.metadata() != CreationStatus::done) {
        generation.type = GenerationType::metadata;
        generation.status = status.metadata();
        generation.timeEntry = times.metadata();
        generation.contentFallback = std::make_pair(times.content(), status.content());
      } else {
        generation.type = GenerationType::content;
        generation.status = status.content();
        generation.timeEntry = times.content();
      }
      return generation;
    case RelaunchTargetKind::memoCards:
      generation.type = GenerationType::memoCards;
      generation.status = status.memoCards();
      generation.timeEntry = times.memoCards();
      return generation;
    case RelaunchTargetKind::quiz: {
      const auto& quizzes = sheet.quizzes();
      const auto quiz = std::find_if(quizzes.begin(), quizzes.end(),
                                     [&](const ReviewSheetQuiz& q) { return q.id() == target.quizId(); });
      if (quiz == quizzes.end()) return std::nullopt;
      generation.type = GenerationType::quiz;
      generation.status = quiz->creationStatus();
      generation.timeEntry = times.quiz(quiz->id());
      generation.quizId = quiz->id();
      // Both conditions count: a quiz that failed with another code stays relaunchable.
      generation.isNotRelaunchable =
          quiz->creationStatus() == CreationStatus::failed && quiz->failCode() == ReviewSheetQuizFailCode::lackData;
      return generation;
    }
    case RelaunchTargetKind::podcast:
      generation.type = GenerationType::podcast;
      // Without a podcast row the generation reads as not started, while its time entry still
      // comes from the sheet.
      generation.status = podcast ? podcast->creationStatus : CreationStatus::notStarted;
      generation.timeEntry = times.podcast();
      generation.isNotRelaunchable = podcast && podcast->creationStatus == CreationStatus::failed &&
                                     podcast->failCode == PodcastFailCode::lackData;
      return generation;
  }
  return std::nullopt;
}

}  // namespace quorvel

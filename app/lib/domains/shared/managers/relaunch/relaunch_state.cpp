/*
 * Derives a generation's relaunch state from its status, times and last relaunch, and finds when a
 * set of such states must next be examined.
 */
#include "app/lib/domains/shared/managers/relaunch/relaunch_state.hpp"

namespace quorvel {

RelaunchState relaunchState(CreationStatus status, const std::optional<GenerationTimeEntry>& entry,
                            const tk::DateTime& now, const std::optional<std::string>& relaunchStartedAt) {
  // A final status wins over the start time comparison, so a failure shows even if the entry still
  // describes the relaunched attempt.
  if (status == CreationStatus::done) return RelaunchDone{};
  if (status == CreationStatus::failed) return RelaunchFailed{};
  if (status != CreationStatus::inProgress || !entry) return RelaunchUntracked{};
  auto suspect = entry->suspectAtDate();
  // The first test matters: without it, two missing start times would compare equal and a
  // generation never relaunched would read as running.
  const bool stillRelaunchedAttempt = relaunchStartedAt && relaunchStartedAt == entry->startedAt();
  // With a suspect time of 10:30, 10:29 is running and 10:30 is stuck. Without a suspect time it
  // is stuck at once, unless the relaunched attempt is still shown.
  if (stillRelaunchedAttempt || (suspect && now < *suspect)) return RelaunchInProgress{suspect};
  return RelaunchStuck{};
}

std::optional<tk::DateTime> nextRelaunchCheckAt(const std::vector<RelaunchState>& states, const tk::DateTime& now) {
  std::optional<tk::DateTime> next;
  for (const auto& state : states) {
    const auto* running = std::get_if<RelaunchInProgress>(&state);
    // Past times are skipped, as they would ask for an immediate check again and again. At 10:00,
    // times of 09:50, 10:20 and 10:05 give 10:05.
    if (running == nullptr || !running->until || !(*running->until > now)) continue;
    if (!next || *running->until < *next) next = running->until;
  }
  return next;
}

std::string toString(const RelaunchState& state) {
  struct Visitor {
    std::string operator()(const RelaunchDone&) const { return "RelaunchDone"; }
    std::string operator()(const RelaunchFailed&) const { return "RelaunchFailed"; }
    std::string operator()(const RelaunchUntracked&) const { return "RelaunchUntracked"; }
    std::string operator()(const RelaunchStuck&) const { return "RelaunchStuck"; }
    std::string operator()(const RelaunchInProgress& running) const {
      return "RelaunchInProgress(until: " + (running.until ? running.until->toIso8601String() : "null") + ")";
    }
  };
  return std::visit(Visitor{}, state);
}

}  // namespace quorvel

/*
 * Turns a generation's relaunch state into the button to show, if there is one.
 */
#include "app/lib/domains/shared/managers/relaunch/relaunch_button_kind.hpp"

namespace quorvel {

std::optional<RelaunchButtonKind> relaunchButtonKindOf(const TrackedGeneration& generation, const tk::DateTime& now,
                                                       const std::optional<std::string>& relaunchStartedAt) {
  // Tested before the state, so such a generation gets no button even when it has failed or
  // stalled.
  if (generation.isNotRelaunchable) return std::nullopt;
  auto state = generation.relaunchState(now, relaunchStartedAt);
  if (std::holds_alternative<RelaunchFailed>(state)) return RelaunchButtonKind::failed;
  if (std::holds_alternative<RelaunchStuck>(state)) return RelaunchButtonKind::stuck;
  return std::nullopt;
}

}  // namespace quorvel

#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "app/lib/domains/shared/enums/creation_status.hpp"
#include "app/lib/domains/shared/models/generation_time_entry.hpp"
#include "toolkit/base/date_time.hpp"

namespace quorvel {

// How one generation looks now, as the relaunch button reads it.
struct RelaunchDone {
  friend bool operator==(const RelaunchDone&, const RelaunchDone&) = default;
};
struct RelaunchFailed {
  friend bool operator==(const RelaunchFailed&, const RelaunchFailed&) = default;
};
// Not started, or running without times to judge it by.
struct RelaunchUntracked {
  friend bool operator==(const RelaunchUntracked&, const RelaunchUntracked&) = default;
};
// Running past its suspect time.
struct RelaunchStuck {
  friend bool operator==(const RelaunchStuck&, const RelaunchStuck&) = default;
};
// Running legitimately; `until` is when to look again (may be past or unknown).
struct RelaunchInProgress {
  std::optional<tk::DateTime> until;
  friend bool operator==(const RelaunchInProgress&, const RelaunchInProgress&) = default;
};

using RelaunchState = std::variant<RelaunchDone, RelaunchFailed, RelaunchUntracked, RelaunchStuck, RelaunchInProgress>;

// The state of a generation with this status and time entry. `relaunchStartedAt`
// is the start time the generation showed when the app last relaunched it:
// while the entry still shows it, the backend has not begun the new attempt
// yet, so the generation reads as running.
RelaunchState relaunchState(CreationStatus status, const std::optional<GenerationTimeEntry>& entry,
                            const tk::DateTime& now, const std::optional<std::string>& relaunchStartedAt);

// The earliest `until` of the running states that is still ahead of `now`:
// when the buttons must be looked at again. Nothing when no such time.
std::optional<tk::DateTime> nextRelaunchCheckAt(const std::vector<RelaunchState>& states, const tk::DateTime& now);

std::string toString(const RelaunchState& state);
inline std::ostream& operator<<(std::ostream& out, const RelaunchState& state) { return out << toString(state); }

}  // namespace quorvel

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "app/lib/domains/shared/enums/creation_status.hpp"
#include "app/lib/domains/shared/managers/relaunch/generation_type.hpp"
#include "app/lib/domains/shared/managers/relaunch/relaunch_state.hpp"
#include "app/lib/domains/shared/managers/relaunch/relaunch_target.hpp"
#include "app/lib/domains/shared/models/generation_time_entry.hpp"
#include "app/lib/domains/shared/models/podcast.hpp"
#include "app/lib/domains/shared/models/review_sheet.hpp"

namespace quorvel {

// The generation one relaunch button stands for, read from a sheet.
struct TrackedGeneration {
  std::int64_t sheetId = 0;
  GenerationType type = GenerationType::content;
  CreationStatus status = CreationStatus::notStarted;
  std::optional<GenerationTimeEntry> timeEntry;
  // For `quiz` only.
  std::optional<std::string> quizId;
  // The backend found too little in the source: relaunching cannot help.
  bool isNotRelaunchable = false;
  // For `metadata` only: the content's entry and status, which the metadata
  // generation runs into.
  std::optional<std::pair<std::optional<GenerationTimeEntry>, CreationStatus>> contentFallback;

  [[nodiscard]] std::string key() const { return relaunchKey(sheetId, type, quizId); }
  [[nodiscard]] RelaunchTarget target() const;
  // The state of its status and entry; a stuck or failed metadata generation
  // reads as running while the content runs before its suspect time.
  [[nodiscard]] RelaunchState relaunchState(const tk::DateTime& now,
                                            const std::optional<std::string>& relaunchStartedAt) const;

  friend bool operator==(const TrackedGeneration&, const TrackedGeneration&) = default;
};

// The generation behind `target` on `sheet`; nothing for a quiz the sheet
// does not have. `podcast` is the sheet's podcast row, when there is one.
std::optional<TrackedGeneration> trackedGeneration(const ReviewSheet& sheet, const RelaunchTarget& target,
                                                   const std::optional<Podcast>& podcast = std::nullopt);

}  // namespace quorvel

#pragma once

#include <optional>
#include <set>

#include "app/lib/domains/shared/enums/review_sheet_status_part.hpp"
#include "app/lib/domains/shared/managers/relaunch/generation_relauncher.hpp"
#include "app/lib/domains/shared/models/review_sheet.hpp"
#include "toolkit/base/json.hpp"

namespace quorvel {

// How one realtime row of `review_sheets` updates the sheet held in memory.
//
// The row's status, generation times and quizzes are taken, except values
// that still describe a generation the user has just relaunched (see
// GenerationRelauncher::isStaleFrame): those keep the sheet's local
// "in progress". Name, content and source paths come along with a change but
// never count as one. Returns nothing when no watched part, no quiz status
// (training watched) and no generation time changed. Throws JsonReadError on
// a malformed status or a content that is not text: the caller drops the frame.
std::optional<ReviewSheet> patchSheetFromRealtimeRow(bool isFirstFrame,
                                                     const std::set<ReviewSheetStatusPart>& watchedParts,
                                                     const GenerationRelauncher& relauncher, const nlohmann::json& row,
                                                     const ReviewSheet& sheet);

// Whether the follow-up of `sheet` can end: every watched part done or
// failed, no quiz still being made when the quizzes are watched, and no
// podcast relaunch still waiting for the backend's new attempt.
bool isSheetSettled(const ReviewSheet& sheet, const std::set<ReviewSheetStatusPart>& watchedParts,
                    const GenerationRelauncher& relauncher);

}  // namespace quorvel

/*
 * Pairs a school study level with its localized label; two options are equal when both members
 * match.
 */
#pragma once

#include "app/lib/domains/shared/enums/school_study_level.hpp"
#include "app/lib/domains/shared/models/l10n.hpp"

namespace quorvel {

struct StudyLevelOption {
  SchoolStudyLevel level;
  L10n label;
  friend constexpr bool operator==(const StudyLevelOption&, const StudyLevelOption&) = default;
};

}  // namespace quorvel

/*
 * Pairs a school cursus with its label, so that both compare as one value.
 */
#pragma once

#include "app/lib/domains/shared/enums/school_cursus.hpp"
#include "app/lib/domains/shared/models/l10n.hpp"

namespace quorvel {

struct CursusOption {
  SchoolCursus cursus;
  L10n label;
  friend constexpr bool operator==(const CursusOption&, const CursusOption&) = default;
};

}  // namespace quorvel

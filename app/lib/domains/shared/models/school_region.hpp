#pragma once

#include <string_view>

#include "app/lib/domains/shared/models/l10n.hpp"

namespace quorvel {

class SchoolProgram;

// A region with its own programme: a Belgian language community ("BE-FWB")
// or a Swiss canton ("CH-GE").
struct SchoolRegion {
  // The value stored in the profile's `school_region`.
  std::string_view code;
  L10n label;
  const SchoolProgram* program;
};

}  // namespace quorvel

#pragma once

#include <vector>

#include "app/lib/domains/shared/models/l10n.hpp"
#include "app/lib/domains/shared/models/school_region.hpp"

namespace quorvel {

// The regions of one country with the question asked when the user picks one.
struct SchoolRegionGroup {
  L10n question;
  std::vector<SchoolRegion> regions;
};

}  // namespace quorvel

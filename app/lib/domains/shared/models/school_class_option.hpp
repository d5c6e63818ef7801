#pragma once

#include <string_view>

#include "app/lib/domains/shared/models/l10n.hpp"

namespace quorvel {

struct SchoolClassOption {
  // The value stored in the profile's `school_class`.
  std::string_view id;
  L10n label;
  friend constexpr bool operator==(const SchoolClassOption&, const SchoolClassOption&) = default;
};

}  // namespace quorvel

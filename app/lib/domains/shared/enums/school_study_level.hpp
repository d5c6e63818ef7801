/*
 * Lists the study levels with the names that the profile stores, so renaming an entry breaks the
 * match with stored values, while numeric positions aren't stored.
 */
#pragma once

#include <array>
#include <string_view>

#include "app/lib/domains/shared/extensions/enum_descriptor.hpp"

namespace quorvel {

// Stored in the profile by name.
enum class SchoolStudyLevel { secondary1, secondary2, student, other };

template <>
struct EnumDescriptor<SchoolStudyLevel> {
  static constexpr std::string_view typeName = "SchoolStudyLevel";
  static constexpr std::array<std::string_view, 4> names{"secondary1", "secondary2", "student", "other"};
};

}  // namespace quorvel

#pragma once

#include <array>
#include <string_view>

#include "app/lib/domains/shared/extensions/enum_descriptor.hpp"

namespace quorvel {

// The upper-secondary track, stored in the profile by name.
enum class SchoolCursus { general, techno, pro };

template <>
struct EnumDescriptor<SchoolCursus> {
  static constexpr std::string_view typeName = "SchoolCursus";
  static constexpr std::array<std::string_view, 3> names{"general", "techno", "pro"};
};

}  // namespace quorvel

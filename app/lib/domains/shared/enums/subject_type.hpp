#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "app/lib/domains/shared/extensions/enum_descriptor.hpp"

namespace quorvel {

// A core or a speciality subject of a pack, stored as a code.
enum class SubjectType { general, speciality };

template <>
struct EnumDescriptor<SubjectType> {
  static constexpr std::string_view typeName = "SubjectType";
  static constexpr std::array<std::string_view, 2> names{"general", "speciality"};
};

constexpr std::int64_t code(SubjectType type) { return type == SubjectType::general ? 1 : 2; }

constexpr std::optional<SubjectType> subjectTypeFromCode(std::int64_t value) {
  for (auto type : enumValues<SubjectType>()) {
    if (code(type) == value) return type;
  }
  return std::nullopt;
}

}  // namespace quorvel

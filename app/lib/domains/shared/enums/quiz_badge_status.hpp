#pragma once

#include <array>
#include <string_view>

#include "app/lib/domains/shared/extensions/enum_descriptor.hpp"

namespace quorvel {

// The quiz badge level of a sheet (drawn by the study modes' QuizBadge).
enum class QuizBadgeStatus { empty, master, expert };

template <>
struct EnumDescriptor<QuizBadgeStatus> {
  static constexpr std::string_view typeName = "QuizBadgeStatus";
  static constexpr std::array<std::string_view, 3> names{"empty", "master", "expert"};
};

}  // namespace quorvel

/*
 * Converts a quiz's last requested action to its stored code and back. The code is the member's
 * position plus one, so the declaration order is part of the stored format.
 */
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "app/lib/domains/shared/extensions/enum_descriptor.hpp"

namespace quorvel {

// What the last generation request of a quiz asked for, stored as a code.
enum class ReviewSheetQuizCreationAction { create, update, refresh, none };

template <>
struct EnumDescriptor<ReviewSheetQuizCreationAction> {
  static constexpr std::string_view typeName = "ReviewSheetQuizCreationAction";
  static constexpr std::array<std::string_view, 4> names{"create", "update", "refresh", "none"};
};

constexpr std::int64_t code(ReviewSheetQuizCreationAction action) { return static_cast<std::int64_t>(action) + 1; }

// Searches through code(), so it stays its inverse: 3 gives refresh, 4 gives the member none, and
// 0 or 5 gives nullopt.
constexpr std::optional<ReviewSheetQuizCreationAction> reviewSheetQuizCreationActionFromCode(std::int64_t value) {
  for (auto action : enumValues<ReviewSheetQuizCreationAction>()) {
    if (code(action) == value) return action;
  }
  return std::nullopt;
}

}  // namespace quorvel

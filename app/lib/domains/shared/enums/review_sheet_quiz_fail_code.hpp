/*
 * Converts the reason of a failed quiz generation to its stored text and back; that text is
 * hyphenated and differs from the member names.
 */
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "app/lib/domains/shared/extensions/enum_descriptor.hpp"

namespace quorvel {

// Why a quiz generation failed, stored as text.
enum class ReviewSheetQuizFailCode { lackData, serverIssue };

template <>
struct EnumDescriptor<ReviewSheetQuizFailCode> {
  static constexpr std::string_view typeName = "ReviewSheetQuizFailCode";
  static constexpr std::array<std::string_view, 2> names{"lackData", "serverIssue"};
};

// Everything but lackData takes the second text, so a new member needs its own case here.
constexpr std::string_view code(ReviewSheetQuizFailCode failCode) {
  return failCode == ReviewSheetQuizFailCode::lackData ? "lack-data" : "server-issue";
}

// Exact match: "lack-data" gives lackData, "lackData" gives nullopt.
constexpr std::optional<ReviewSheetQuizFailCode> reviewSheetQuizFailCodeFromCode(std::string_view value) {
  for (auto failCode : enumValues<ReviewSheetQuizFailCode>()) {
    if (code(failCode) == value) return failCode;
  }
  return std::nullopt;
}

}  // namespace quorvel

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "app/lib/domains/shared/extensions/enum_descriptor.hpp"

namespace quorvel {

// Multiple choice or open questions, stored as the quiz's `type` code.
enum class ReviewSheetQuizType { qcm, open };

template <>
struct EnumDescriptor<ReviewSheetQuizType> {
  static constexpr std::string_view typeName = "ReviewSheetQuizType";
  static constexpr std::array<std::string_view, 2> names{"qcm", "open"};
};

constexpr std::int64_t code(ReviewSheetQuizType type) { return type == ReviewSheetQuizType::qcm ? 1 : 2; }

// The icon of the quiz kind: the CustomImages entries iconQcm and iconOpenQuestions.
constexpr std::string_view visual(ReviewSheetQuizType type) {
  return type == ReviewSheetQuizType::qcm ? "lib/domains/shared/assets/images/icons/qcm.svg"
                                          : "lib/domains/shared/assets/images/icons/open_questions.svg";
}

constexpr std::optional<ReviewSheetQuizType> reviewSheetQuizTypeFromCode(std::int64_t value) {
  for (auto type : enumValues<ReviewSheetQuizType>()) {
    if (code(type) == value) return type;
  }
  return std::nullopt;
}

}  // namespace quorvel

/*
 * Gives a quiz item three learning states whose positions, 0 to 2, are the stored values, so
 * reordering or inserting members changes what stored data means.
 */
#pragma once

#include <array>
#include <string_view>

#include "app/lib/domains/shared/extensions/enum_descriptor.hpp"

namespace quorvel {

// Stored as its declaration index.
enum class QuizItemLearningStatus { notStarted, noLearned, learned };

template <>
struct EnumDescriptor<QuizItemLearningStatus> {
  static constexpr std::string_view typeName = "QuizItemLearningStatus";
  static constexpr std::array<std::string_view, 3> names{"notStarted", "noLearned", "learned"};
};

}  // namespace quorvel

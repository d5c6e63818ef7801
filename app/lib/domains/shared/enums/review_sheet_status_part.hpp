#pragma once

#include <array>
#include <string_view>

#include "app/lib/domains/shared/extensions/enum_descriptor.hpp"

namespace quorvel {

// Selects one part of a sheet's status; managers pass lists of them to say
// which parts they follow.
enum class ReviewSheetStatusPart { content, metadata, training, memoCards };

template <>
struct EnumDescriptor<ReviewSheetStatusPart> {
  static constexpr std::string_view typeName = "ReviewSheetStatusPart";
  static constexpr std::array<std::string_view, 4> names{"content", "metadata", "training", "memoCards"};
};

}  // namespace quorvel

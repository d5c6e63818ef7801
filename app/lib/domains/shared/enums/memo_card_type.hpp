#pragma once

#include <array>
#include <string_view>

#include "app/lib/domains/shared/extensions/enum_descriptor.hpp"

namespace quorvel {

// Stored by name. `concept` is a C++ keyword, so that member is spelled
// concept_; its stored name is "concept".
enum class MemoCardType { concept_, date, definition, translation, formula };

template <>
struct EnumDescriptor<MemoCardType> {
  static constexpr std::string_view typeName = "MemoCardType";
  static constexpr std::array<std::string_view, 5> names{"concept", "date", "definition", "translation", "formula"};
};

}  // namespace quorvel

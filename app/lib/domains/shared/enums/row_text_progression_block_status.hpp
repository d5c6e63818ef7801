#pragma once

#include <array>
#include <string_view>

#include "app/lib/domains/shared/extensions/enum_descriptor.hpp"

namespace quorvel {

// The state of one row of the generation-status sheet.
enum class RowTextProgressionBlockStatus { success, loading, pending, error };

template <>
struct EnumDescriptor<RowTextProgressionBlockStatus> {
  static constexpr std::string_view typeName = "RowTextProgressionBlockStatus";
  static constexpr std::array<std::string_view, 4> names{"success", "loading", "pending", "error"};
};

}  // namespace quorvel

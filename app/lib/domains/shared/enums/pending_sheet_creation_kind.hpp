#pragma once

#include <array>
#include <string_view>

#include "app/lib/domains/shared/extensions/enum_descriptor.hpp"

namespace quorvel {

// The creation flows whose sheet is inserted once the sheet screen is open.
enum class PendingSheetCreationKind { doc, scan, ai };

template <>
struct EnumDescriptor<PendingSheetCreationKind> {
  static constexpr std::string_view typeName = "PendingSheetCreationKind";
  static constexpr std::array<std::string_view, 3> names{"doc", "scan", "ai"};
};

}  // namespace quorvel

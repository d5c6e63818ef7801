#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "app/lib/domains/shared/extensions/enum_descriptor.hpp"

namespace quorvel {

// The size of a sheet to generate (the sheets library offers it; its name is
// written as `size` in a creation configuration).
enum class SheetSize { small, medium, large };

template <>
struct EnumDescriptor<SheetSize> {
  static constexpr std::string_view typeName = "SheetSize";
  static constexpr std::array<std::string_view, 3> names{"small", "medium", "large"};
};

inline std::optional<SheetSize> sheetSizeFromName(std::optional<std::string_view> name) {
  if (!name) return std::nullopt;
  return enumByName<SheetSize>(*name);
}

}  // namespace quorvel

#pragma once

#include <array>
#include <string_view>

#include "app/lib/domains/shared/extensions/enum_descriptor.hpp"

namespace quorvel {

// What a sheet's texts hold: the stored content format, or LaTeX mathematics.
enum class ReviewSheetMetadataContentType { markdown, latex };

template <>
struct EnumDescriptor<ReviewSheetMetadataContentType> {
  static constexpr std::string_view typeName = "ReviewSheetMetadataContentType";
  static constexpr std::array<std::string_view, 2> names{"markdown", "latex"};
};

}  // namespace quorvel

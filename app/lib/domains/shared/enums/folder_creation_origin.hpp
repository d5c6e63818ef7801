#pragma once

#include <array>
#include <string_view>

#include "app/lib/domains/shared/extensions/enum_descriptor.hpp"

namespace quorvel {

// Where the folder editor was opened from; never stored.
enum class FolderCreationOrigin { fromSheetCreation, fromFolderEdition, fromCommunityAdd };

template <>
struct EnumDescriptor<FolderCreationOrigin> {
  static constexpr std::string_view typeName = "FolderCreationOrigin";
  static constexpr std::array<std::string_view, 3> names{"fromSheetCreation", "fromFolderEdition", "fromCommunityAdd"};
};

}  // namespace quorvel

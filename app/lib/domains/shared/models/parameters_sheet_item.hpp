#pragma once

#include <optional>
#include <string>

namespace quorvel {

// One choice of a parameters bottom sheet.
struct ParametersSheetItem {
  std::optional<std::string> leading;  // a mark before the title, such as a flag emoji
  std::string title;
  std::string value;  // handed back when chosen, compared with the selection
  std::optional<std::string> subtitle;
  friend bool operator==(const ParametersSheetItem&, const ParametersSheetItem&) = default;
};

}  // namespace quorvel

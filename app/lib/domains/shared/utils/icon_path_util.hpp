#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// Icons named by data (subjects, folders) live in the shared icon folder;
// three old names are aliases.
class IconPathUtil {
 public:
  IconPathUtil() = delete;

  static std::string iconPath(std::string_view iconName) {
    std::string_view name = iconName;
    if (name == "hourglass" || name == "historical") {
      name = "history";
    } else if (name == "calculator") {
      name = "mathematics";
    }
    return "lib/domains/shared/assets/images/icons/" + std::string(name) + ".svg";
  }
};

}  // namespace quorvel

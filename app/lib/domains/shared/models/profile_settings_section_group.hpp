#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/shared/models/profile_settings_section.hpp"

namespace quorvel {

// An optional heading over a column of settings rows.
struct ProfileSettingsSectionGroup {
  std::optional<std::string> title;
  std::vector<ProfileSettingsSection> sections;
};

}  // namespace quorvel

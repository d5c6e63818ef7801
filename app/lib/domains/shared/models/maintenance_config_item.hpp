#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/lib/domains/shared/contracts/json_serializable.hpp"

namespace quorvel {

// One maintenance switch with its text in the interface language.
class MaintenanceConfigItem {
 public:
  MaintenanceConfigItem(bool isEnabled, std::optional<std::string> desc)
      : _isEnabled(isEnabled), _desc(std::move(desc)) {}

  // `desc` is null when the language has no entry.
  static MaintenanceConfigItem fromJson(const Json& json, std::string_view languageCode);

  [[nodiscard]] bool isEnabled() const { return _isEnabled; }
  [[nodiscard]] const std::optional<std::string>& desc() const { return _desc; }

 private:
  bool _isEnabled;
  std::optional<std::string> _desc;
};

}  // namespace quorvel

#pragma once

#include <string_view>

#include "app/lib/domains/shared/models/maintenance_config_item.hpp"

namespace quorvel {

class MaintenanceConfig {
 public:
  MaintenanceConfig(MaintenanceConfigItem homeAlert, MaintenanceConfigItem sheetCreationAlert,
                    MaintenanceConfigItem fullMaintenance)
      : _homeAlert(std::move(homeAlert)),
        _sheetCreationAlert(std::move(sheetCreationAlert)),
        _fullMaintenance(std::move(fullMaintenance)) {}

  static MaintenanceConfig fromJson(const Json& json, std::string_view languageCode);

  // The alert card on the sheets tab.
  [[nodiscard]] const MaintenanceConfigItem& homeAlert() const { return _homeAlert; }
  // The alert in the sheet-creation menu.
  [[nodiscard]] const MaintenanceConfigItem& sheetCreationAlert() const { return _sheetCreationAlert; }
  // Sends every route to the maintenance screen.
  [[nodiscard]] const MaintenanceConfigItem& fullMaintenance() const { return _fullMaintenance; }

 private:
  MaintenanceConfigItem _homeAlert;
  MaintenanceConfigItem _sheetCreationAlert;
  MaintenanceConfigItem _fullMaintenance;
};

}  // namespace quorvel

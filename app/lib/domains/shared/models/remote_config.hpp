#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/lib/domains/shared/models/app_news_v2.hpp"
#include "app/lib/domains/shared/models/feature_flipping.hpp"
#include "app/lib/domains/shared/models/file_import_limits.hpp"
#include "app/lib/domains/shared/models/maintenance_config.hpp"

namespace quorvel {

// The remote configuration (the `remote_configs` row for "ios"), with every
// localized text resolved for the interface language when it is read. Plain
// reads only: a broken required value fails the whole configuration and
// nothing is reported here. There is no writer: the offline cache keeps the
// raw row.
class RemoteConfig {
 public:
  struct Fields {
    std::int64_t id = 1;
    // The lowest app version allowed to run.
    std::string forcedVersion;
    std::int64_t flashQuizItemsNumber = 0;
    MaintenanceConfig maintenanceConfig;
    std::vector<std::string> abTests;
    std::optional<AppNewsV2> appNewsV2;
    FileImportLimits fileImportLimits;
    FeatureFlipping featureFlipping;
  };

  explicit RemoteConfig(Fields fields) : _fields(std::move(fields)) {}

  // The configuration in use until a row has been read.
  static RemoteConfig builtIn();

  // `languageCode` is the interface language ("fr"); it selects the entry of
  // every localized object, with no fallback to another language.
  static RemoteConfig fromJson(const Json& json, std::string_view languageCode);

  [[nodiscard]] std::int64_t id() const { return _fields.id; }
  [[nodiscard]] const std::string& forcedVersion() const { return _fields.forcedVersion; }
  [[nodiscard]] std::int64_t flashQuizItemsNumber() const { return _fields.flashQuizItemsNumber; }
  [[nodiscard]] const MaintenanceConfig& maintenanceConfig() const { return _fields.maintenanceConfig; }
  [[nodiscard]] const std::vector<std::string>& abTests() const { return _fields.abTests; }
  [[nodiscard]] const std::optional<AppNewsV2>& appNewsV2() const { return _fields.appNewsV2; }
  [[nodiscard]] const FileImportLimits& fileImportLimits() const { return _fields.fileImportLimits; }
  [[nodiscard]] const FeatureFlipping& featureFlipping() const { return _fields.featureFlipping; }

 private:
  Fields _fields;
};

}  // namespace quorvel

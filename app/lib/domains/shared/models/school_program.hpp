#pragma once

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "app/lib/domains/shared/models/cursus_option.hpp"
#include "app/lib/domains/shared/models/school_class_option.hpp"
#include "app/lib/domains/shared/models/school_region_group.hpp"
#include "app/lib/domains/shared/models/study_level_option.hpp"

namespace quorvel {

// The school programme of a country or region: its four study levels, the
// upper-secondary tracks and the classes of each level. Programmes are
// process-wide constants; lookups return pointers into them.
class SchoolProgram {
 public:
  template <class Option>
  using ByLevel = std::vector<std::pair<SchoolStudyLevel, std::vector<Option>>>;

  SchoolProgram(std::string_view countryCode, std::vector<StudyLevelOption> levels, ByLevel<CursusOption> cursus,
                ByLevel<SchoolClassOption> classes)
      : _countryCode(countryCode),
        _levels(std::move(levels)),
        _cursusByLevel(std::move(cursus)),
        _classesByLevel(std::move(classes)) {}

  // The French programme for no country, the generic one for any country
  // without its own (case-insensitive codes).
  static const SchoolProgram& forCountryCode(std::optional<std::string_view> countryCode);
  // The region's programme when the region is known in that country, else
  // the country's.
  static const SchoolProgram& resolve(std::optional<std::string_view> countryCode,
                                      std::optional<std::string_view> regionCode);
  static const SchoolRegionGroup* regionGroupForCountryCode(std::optional<std::string_view> countryCode);
  // The region code is compared exactly ("ch-ti" is no region).
  static const SchoolRegion* regionByCode(std::optional<std::string_view> countryCode,
                                          std::optional<std::string_view> regionCode);
  static bool hasRegions(std::optional<std::string_view> countryCode);

  // Upper-case ISO code, or "" for the generic programme.
  [[nodiscard]] std::string_view countryCode() const { return _countryCode; }
  // secondary1, secondary2, student, other.
  [[nodiscard]] const std::vector<StudyLevelOption>& levels() const { return _levels; }
  [[nodiscard]] const ByLevel<CursusOption>& cursusByLevel() const { return _cursusByLevel; }
  [[nodiscard]] const ByLevel<SchoolClassOption>& classesByLevel() const { return _classesByLevel; }

  // Empty when the level has none.
  [[nodiscard]] const std::vector<SchoolClassOption>& classesFor(SchoolStudyLevel level) const;
  [[nodiscard]] const std::vector<CursusOption>& cursusFor(SchoolStudyLevel level) const;
  [[nodiscard]] const StudyLevelOption* studyLevelOption(SchoolStudyLevel level) const;
  // Searched over all levels, in level order.
  [[nodiscard]] const SchoolClassOption* classOption(std::optional<std::string_view> id) const;
  [[nodiscard]] const CursusOption* cursusOption(std::optional<SchoolCursus> cursus) const;
  [[nodiscard]] const SchoolClassOption* classOptionFor(std::optional<SchoolStudyLevel> level,
                                                        std::optional<std::string_view> id) const;
  [[nodiscard]] const CursusOption* cursusOptionFor(std::optional<SchoolStudyLevel> level,
                                                    std::optional<SchoolCursus> cursus) const;

 private:
  std::string_view _countryCode;
  std::vector<StudyLevelOption> _levels;
  ByLevel<CursusOption> _cursusByLevel;
  ByLevel<SchoolClassOption> _classesByLevel;
};

}  // namespace quorvel

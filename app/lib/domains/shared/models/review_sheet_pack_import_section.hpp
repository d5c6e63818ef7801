/*
 * Holds the title and type of one import section, fixed once built because there are no setters;
 * ReviewSheetPack::fromJson creates one for each element of its `import_sections` list.
 */
#pragma once

#include <string>

#include "app/lib/domains/shared/contracts/json_serializable.hpp"

namespace quorvel {

class ReviewSheetPackImportSection {
 public:
  ReviewSheetPackImportSection(std::string title, std::string type)
      : _title(std::move(title)), _type(std::move(type)) {}

  // Plain required texts.
  static ReviewSheetPackImportSection fromJson(const Json& json);

  [[nodiscard]] const std::string& title() const { return _title; }
  [[nodiscard]] const std::string& type() const { return _type; }

 private:
  std::string _title;
  std::string _type;
};

}  // namespace quorvel

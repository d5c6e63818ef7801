#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/lib/domains/shared/contracts/json_serializable.hpp"
#include "app/lib/domains/shared/models/review_sheet_pack_import_section.hpp"
#include "app/lib/domains/shared/models/subject.hpp"

namespace quorvel {

// A predefined sheet pack offered for import (`get_packs_with_subjects`).
class ReviewSheetPack {
 public:
  struct Fields {
    std::string btnText;
    std::int64_t id = 0;
    std::string description;
    std::string title;
    std::vector<Subject> subjects;
    std::vector<ReviewSheetPackImportSection> importSections;
  };

  explicit ReviewSheetPack(Fields fields) : _fields(std::move(fields)) {}

  // A bad subject is skipped; a broken required key or import section fails
  // the pack.
  static ReviewSheetPack fromJson(const Json& json);

  [[nodiscard]] const std::string& btnText() const { return _fields.btnText; }
  [[nodiscard]] std::int64_t id() const { return _fields.id; }
  [[nodiscard]] const std::string& description() const { return _fields.description; }
  [[nodiscard]] const std::string& title() const { return _fields.title; }
  [[nodiscard]] const std::vector<Subject>& subjects() const { return _fields.subjects; }
  [[nodiscard]] const std::vector<ReviewSheetPackImportSection>& importSections() const {
    return _fields.importSections;
  }

 private:
  Fields _fields;
};

}  // namespace quorvel

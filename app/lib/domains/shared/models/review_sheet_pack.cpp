/*
 * Builds a pack from its JSON in one pass, filling a Fields value that is moved into the pack at
 * the end.
 */
#include "app/lib/domains/shared/models/review_sheet_pack.hpp"

#include "app/lib/domains/shared/managers/analytics_manager.hpp"

namespace quorvel {

ReviewSheetPack ReviewSheetPack::fromJson(const Json& json) {
  Fields fields;
  fields.btnText = Caster::cast<std::string>(json, "btn_text");
  fields.id = Caster::cast<std::int64_t>(json, "id");
  // The date is not stored: the pack has no field for it, so this read counts only for how it
  // treats a bad value. The same goes for the results dropped below.
  PlainJson::parseDate(PlainJson::string(json, "created_at"));
  fields.description = Caster::cast<std::string>(json, "description");
  Caster::cast<bool>(json, "is_active");
  Caster::cast<std::string>(json, "name");
  Caster::cast<std::optional<std::string>>(json, "school_study_level");
  Caster::cast<std::optional<std::string>>(json, "school_class");
  Caster::cast<std::optional<std::string>>(json, "school_cursus");
  fields.title = Caster::cast<std::string>(json, "title");
  fields.subjects = Caster::castList<Subject>(PlainJson::field(json, "subjects"), [](const Json& element) {
    return Subject::fromJson(PlainJson::asObject(element));
  });
  // Sections are read outside castList, so an exception from one leaves fromJson.
  for (const Json& section : PlainJson::list(json, "import_sections")) {
    fields.importSections.push_back(ReviewSheetPackImportSection::fromJson(PlainJson::asObject(section)));
  }
  return ReviewSheetPack(std::move(fields));
}

}  // namespace quorvel

/*
 * Builds a subject from a JSON object and derives its icon path from the stored icon name.
 */
#include "app/lib/domains/shared/models/subject.hpp"

#include "app/lib/domains/shared/utils/icon_path_util.hpp"
#include "app/lib/domains/shared/utils/plain_json.hpp"

namespace quorvel {

Subject Subject::fromJson(const Json& json) {
  Fields fields;
  fields.id = PlainJson::integer(json, "id");
  // Read for the check alone: a bad value still fails the subject, though nothing is kept.
  PlainJson::boolean(json, "is_active");
  fields.isSoonActive = PlainJson::optionalBoolean(json, "is_soon_active").value_or(false);
  fields.isAutoSelected = PlainJson::boolean(json, "is_auto_selected");
  fields.type = PlainJson::integer(json, "type");
  fields.name = PlainJson::string(json, "name");
  fields.color = PlainJson::string(json, "color");
  fields.iconName = PlainJson::string(json, "icon_name");
  fields.sheetCount = PlainJson::integer(json, "sheet_count");
  // These three school texts are likewise checked and then dropped, as Fields has no place for
  // them.
  PlainJson::optionalString(json, "school_study_level");
  PlainJson::optionalString(json, "school_cursus");
  PlainJson::optionalString(json, "school_class");
  return Subject(std::move(fields));
}

std::string Subject::icon() const { return IconPathUtil::iconPath(_fields.iconName); }

}  // namespace quorvel

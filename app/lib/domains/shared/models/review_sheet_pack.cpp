#include "app/lib/domains/shared/models/review_sheet_pack.hpp"

#include "app/lib/domains/shared/managers/analytics_manager.hpp"
#include "app/lib/domains/shared/models/review_sheet_metadata.hpp"
#include "app/lib/domains/shared/models/review_sheet_share_infos.hpp"
#include "app/lib/domains/shared/utils/icon_path_util.hpp"

namespace quorvel {

ReviewSheetMetadata ReviewSheetMetadata::fromJson(const Json& json) {
  return ReviewSheetMetadata(PlainJson::optionalString(json, "content_type").value_or("markdown"));
}

Json ReviewSheetMetadata::toJson() const {
  Json json = Json::object();
  json["content_type"] = _contentType;
  return json;
}

ReviewSheetShareInfos ReviewSheetShareInfos::fromJson(const Json& json) {
  auto sheetName = Caster::cast<std::string>(json, "sheet_name");
  auto authorName = Caster::cast<std::string>(json, "author_name");
  return {std::move(sheetName), std::move(authorName)};
}

ReviewSheetPackImportSection ReviewSheetPackImportSection::fromJson(const Json& json) {
  auto title = PlainJson::string(json, "title");
  auto type = PlainJson::string(json, "type");
  return {std::move(title), std::move(type)};
}

Subject Subject::fromJson(const Json& json) {
  Fields fields;
  fields.id = PlainJson::integer(json, "id");
  PlainJson::boolean(json, "is_active");
  fields.isSoonActive = PlainJson::optionalBoolean(json, "is_soon_active").value_or(false);
  fields.isAutoSelected = PlainJson::boolean(json, "is_auto_selected");
  fields.type = PlainJson::integer(json, "type");
  fields.name = PlainJson::string(json, "name");
  fields.color = PlainJson::string(json, "color");
  fields.iconName = PlainJson::string(json, "icon_name");
  fields.sheetCount = PlainJson::integer(json, "sheet_count");
  PlainJson::optionalString(json, "school_study_level");
  PlainJson::optionalString(json, "school_cursus");
  PlainJson::optionalString(json, "school_class");
  return Subject(std::move(fields));
}

std::string Subject::icon() const { return IconPathUtil::iconPath(_fields.iconName); }

ReviewSheetPack ReviewSheetPack::fromJson(const Json& json) {
  Fields fields;
  fields.btnText = Caster::cast<std::string>(json, "btn_text");
  fields.id = Caster::cast<std::int64_t>(json, "id");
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
  for (const Json& section : PlainJson::list(json, "import_sections")) {
    fields.importSections.push_back(ReviewSheetPackImportSection::fromJson(PlainJson::asObject(section)));
  }
  return ReviewSheetPack(std::move(fields));
}

}  // namespace quorvel

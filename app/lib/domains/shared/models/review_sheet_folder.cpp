/*
 * Converts folders to and from their rows and answers two questions about sheets the caller passes
 * in, since a folder holds no sheets itself. For the progress of one folder, pass the result of
 * sheetsInFolder to progressionInPercent.
 */
#include "app/lib/domains/shared/models/review_sheet_folder.hpp"

#include <algorithm>

#include "app/lib/domains/shared/models/review_sheet.hpp"
#include "app/lib/domains/shared/utils/clock_util.hpp"
#include "app/lib/domains/shared/utils/icon_path_util.hpp"
#include "app/lib/domains/shared/utils/plain_json.hpp"

namespace quorvel {

ReviewSheetFolder ReviewSheetFolder::placeholder(std::int64_t id) {
  return {id, ClockUtil::nowUtc().toIso8601String(), "", "mimosa", "folder"};
}

ReviewSheetFolder ReviewSheetFolder::fromJson(const Json& json) {
  auto id = PlainJson::integer(json, "id");
  auto createdAt = PlainJson::string(json, "created_at");
  auto name = PlainJson::string(json, "name");
  auto color = PlainJson::string(json, "color");
  auto iconName = PlainJson::string(json, "icon_name");
  return {id, std::move(createdAt), std::move(name), std::move(color), std::move(iconName)};
}

Json ReviewSheetFolder::toJson() const {
  Json json = Json::object();
  json["id"] = _id;
  json["created_at"] = _createdAt;
  json["name"] = _name;
  json["color"] = _color;
  json["icon_name"] = _iconName;
  return json;
}

std::string ReviewSheetFolder::icon() const { return IconPathUtil::iconPath(_iconName); }

std::vector<ReviewSheet> ReviewSheetFolder::sheetsInFolder(const std::vector<ReviewSheet>& sheets) const {
  std::vector<ReviewSheet> result;
  // The matches are copied, so the result stays valid after the given list is gone; no match gives
  // an empty vector.
  std::copy_if(sheets.begin(), sheets.end(), std::back_inserter(result),
               [this](const ReviewSheet& sheet) { return sheet.folderId() == _id; });
  return result;
}

int ReviewSheetFolder::progressionInPercent(const std::vector<ReviewSheet>& sheets) const {
  // Without this an empty list would divide by zero below.
  if (sheets.empty()) return 0;
  const auto acquired = std::count_if(sheets.begin(), sheets.end(), [](const ReviewSheet& sheet) {
    return sheet.progressionState() == ProgressionState::acquired;
  });
  // count * 100 / length rounded half away from zero, in integers.
  const auto total = static_cast<long long>(sheets.size());
  // Adding total before dividing by twice the total rounds to nearest: 1 of 8 gives (200 + 8) / 16
  // = 13 for 12.5, and 1 of 3 gives (200 + 3) / 6 = 33.
  return static_cast<int>((acquired * 200 + total) / (2 * total));
}

}  // namespace quorvel

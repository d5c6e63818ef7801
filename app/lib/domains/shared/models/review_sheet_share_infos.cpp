/*
 * Reads both names with the typed Caster reads, sheet name first, then moves them into the result.
 */
#include "app/lib/domains/shared/models/review_sheet_share_infos.hpp"

#include "app/lib/domains/shared/managers/analytics_manager.hpp"

namespace quorvel {

ReviewSheetShareInfos ReviewSheetShareInfos::fromJson(const Json& json) {
  auto sheetName = Caster::cast<std::string>(json, "sheet_name");
  auto authorName = Caster::cast<std::string>(json, "author_name");
  return {std::move(sheetName), std::move(authorName)};
}

}  // namespace quorvel

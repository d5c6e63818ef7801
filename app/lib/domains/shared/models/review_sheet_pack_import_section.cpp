/*
 * Reads both texts with PlainJson and moves them into the section; the type is not compared with
 * any known values.
 */
#include "app/lib/domains/shared/models/review_sheet_pack_import_section.hpp"

#include "app/lib/domains/shared/utils/plain_json.hpp"

namespace quorvel {

ReviewSheetPackImportSection ReviewSheetPackImportSection::fromJson(const Json& json) {
  auto title = PlainJson::string(json, "title");
  auto type = PlainJson::string(json, "type");
  return {std::move(title), std::move(type)};
}

}  // namespace quorvel

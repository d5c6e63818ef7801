/*
 * Reads and writes the content type as plain text without checking it, so a type outside the known
 * ones survives a round trip.
 */
#include "app/lib/domains/shared/models/review_sheet_metadata.hpp"

#include "app/lib/domains/shared/utils/plain_json.hpp"

namespace quorvel {

ReviewSheetMetadata ReviewSheetMetadata::fromJson(const Json& json) {
  return ReviewSheetMetadata(PlainJson::optionalString(json, "content_type").value_or("markdown"));
}

Json ReviewSheetMetadata::toJson() const {
  Json json = Json::object();
  json["content_type"] = _contentType;
  return json;
}

}  // namespace quorvel

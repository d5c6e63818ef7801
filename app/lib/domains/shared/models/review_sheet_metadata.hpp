#pragma once

#include <optional>
#include <string>

#include "app/lib/domains/shared/contracts/json_serializable.hpp"
#include "app/lib/domains/shared/enums/review_sheet_metadata_content_type.hpp"

namespace quorvel {

// The `metadata` object of a sheet row: what kind of text the sheet holds.
class ReviewSheetMetadata {
 public:
  explicit ReviewSheetMetadata(std::string contentType = "markdown") : _contentType(std::move(contentType)) {}

  // Plain read: absent or null gives "markdown", any text is kept, anything
  // else fails.
  static ReviewSheetMetadata fromJson(const Json& json);
  [[nodiscard]] Json toJson() const;

  [[nodiscard]] const std::string& contentType() const { return _contentType; }
  // Nothing for a stored type other than "markdown" and "latex" (the system
  // only writes those two).
  [[nodiscard]] std::optional<ReviewSheetMetadataContentType> contentTypeData() const {
    return enumByName<ReviewSheetMetadataContentType>(_contentType);
  }

  [[nodiscard]] std::string toString() const { return "ReviewSheetMetadata(contentType: " + _contentType + ")"; }

 private:
  std::string _contentType;
};

}  // namespace quorvel
